#!/usr/bin/env bash
# The framework as an installed library: `cmake --install` into a prefix of
# the test's own, then every example game built out of the tree against it
# (configured and built from nothing, its program answering --help and
# --version from its build folder, its data tree beside it), and a one-file
# program built with pkg-config alone. Needs no display: nothing here opens
# a window.
#
# Usage: package_check.sh BUILD_DIR SOURCE_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
build=$1; source=$2; cc=$3; cxx=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/shrew-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# The layout a game builds on: one include path, prefixed libraries, the
# common data, the package and the pkg-config file; no media-layer insides.
for f in include/shrew/media/media.h include/shrew/frame/game_info.h include/shrew/shell/command_line.h \
         include/shrew/scores/score_file.h lib/libshrew-media.a lib/libshrew-shell.a \
         share/shrew-framework/Common/icons.png lib/cmake/ShrewFramework/ShrewFrameworkConfig.cmake \
         lib/cmake/ShrewFramework/ShrewFrameworkConfigVersion.cmake lib/pkgconfig/shrew-framework.pc; do
  [ -f "$prefix/$f" ] || fail "the install lacks $f"
done
for f in media/media_internal.h media/audio_internal.h media/gl_loader.h; do
  [ ! -e "$prefix/include/shrew/$f" ] || fail "the install holds the media layer's own $f"
done

# Every example, out of the tree, against the install alone.
examples=0
for dir in "$source"/examples/*/; do
  [ -f "$dir/CMakeLists.txt" ] || continue
  name=$(basename "$dir")
  out=$work/$name
  start=$(date +%s)
  cmake -S "$dir" -B "$out" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_CXX_COMPILER="$cxx" >"$work/$name-configure.log" 2>&1 \
    || { cat "$work/$name-configure.log"; fail "$name does not configure against the install"; }
  cmake --build "$out" -j 2 >"$work/$name-build.log" 2>&1 \
    || { cat "$work/$name-build.log"; fail "$name does not build against the install"; }
  echo "$name: configured and built against the install in $(( $(date +%s) - start )) s"
  [ -x "$out/$name" ] || fail "$name's program is not $out/$name"
  [ -f "$out/Files/Common/icons.png" ] || fail "$name's data tree lacks the common data"
  games=$(find "$out/Files" -mindepth 1 -maxdepth 1 -type d ! -name Common | wc -l)
  [ "$games" -eq 1 ] || fail "$name's data tree has $games game folders, not one"
  (cd "$out" && "./$name" --help) | grep -q "^Usage: $name " || fail "$name --help does not name $name"
  (cd "$out" && "./$name" --version) | grep -q "^$name " || fail "$name --version does not name $name"
  examples=$((examples + 1))
done
[ "$examples" -gt 0 ] || fail "no example under $source/examples"

# A one-file game with pkg-config alone.
cat >"$work/tiny.cpp" <<'CPP'
#include "frame/game_info.h"
#include "media/media.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
    GameInfo.WeekNumber = 7;
    GameInfo.ProgramName = "tiny";
    GameInfo.HelpLine = "A tiny game: " + Str(6 * 7);
    return RunFromCommandLine(argc, argv);
}
CPP
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046
"$cxx" $(pkg-config --cflags shrew-framework) "$work/tiny.cpp" -o "$work/tiny" \
  $(pkg-config --static --libs shrew-framework) || fail "the pkg-config consumer does not build"
"$work/tiny" --help | grep -q "^A tiny game: 42$" || fail "the pkg-config consumer does not run"
echo "pkg-config consumer: built and ran"
