#!/usr/bin/env bash
# Runs every test of the normal build, then builds and runs them once more with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
build=${1:-build}; asan=${2:-build-asan}; jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)

export LIBGL_ALWAYS_SOFTWARE=1
bash "$here/with-display.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs"

cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DSHREW_SANITIZE=ON -DSHREW_BENCH=OFF >/dev/null
cmake --build "$asan" -j "$jobs"
# Mesa's and SDL's own allocations are not ours to answer for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash "$here/with-display.sh" ctest --test-dir "$asan" --output-on-failure -j "$jobs"
