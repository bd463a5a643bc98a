#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ for a given time each, from its seed
# corpus, and keeps what it finds. Each target's grown corpus lives in
# <build>/fuzz-corpus/<target>/ (kept from run to run; the seeds in
# fuzz/corpus/ stay as they are) and what crashed, leaked or hung in
# <build>/fuzz-findings/<target>/. Prints executions, new inputs and findings
# per target; fails when any target found something.
set -uo pipefail
build=${1:-build}; seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

targets=()
for source in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done

# Built with clang, coverage and the sanitizers, in a build folder of their own.
for target in "${targets[@]}"; do
  cmake --build "$build" --target "$target" >/dev/null || { echo "could not build $target"; exit 1; }
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
summary=()
found=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  seeds="fuzz/corpus/${target%_fuzz}"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz-findings/$target.log"
  before=$(find "$corpus" -type f | wc -l)
  # Built in place when the build's compiler is clang, else in fuzz-clang/.
  binary="$build/fuzz/$target"
  [ -x "$binary" ] || binary="$build/fuzz-clang/fuzz/$target"
  echo "== $target: $seconds s from $seeds"
  "$binary" "$corpus" "$seeds" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  status=$?
  after=$(find "$corpus" -type f | wc -l)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  artifacts=$(find "$findings" -type f | wc -l)
  [ "$status" -ne 0 ] || [ "$artifacts" -gt 0 ] && found=1
  summary+=("$(printf '%-12s %10s executions  %5d new inputs (%d in corpus)  %d findings  exit %d' \
    "$target" "${runs:-?}" $((after - before)) "$after" "$artifacts" "$status")")
  tail -n 3 "$log"
done

echo
echo "Fuzzing, $seconds s per target (logs and findings in $build/fuzz-findings/):"
printf '  %s\n' "${summary[@]}"
exit $found
