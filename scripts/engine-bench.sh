#!/usr/bin/env bash
# The real program's engine test in a real window (run under a display by
# `make bench`): the sprite budget it logs ("Main sprites") and whether it
# fell back to the slow-system settings, with images drawn as their cells'
# outlines and as whole cells (SHREW_WHOLE_CELLS=1), taken in turns, at
# 800x600 in a window and full screen at the display's own size.
#   usage: engine-bench.sh BUILD_DIR [ROUNDS]
set -uo pipefail
build=${1:?usage: engine-bench.sh BUILD_DIR [ROUNDS]}
rounds=${2:-2}
if [ -z "${DISPLAY:-}" ]; then echo "engine-bench needs a display"; exit 1; fi
screen=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }')
screen_w=${screen%x*}
screen_h=${screen#*x}

# One start of the program on a tree of its own; prints the budget and "slow"
# when the log tells of the fallback.
run_once() {
  local width=$1 height=$2 fullscreen=$3 whole=$4
  local root
  root=$(mktemp -d /tmp/shrew-engine-XXXXXX)
  mkdir -p "$root/Files"
  cp "$build/nimble-shrew" "$root/"
  for folder in Common 266; do
    cp -rs "$(realpath "$build/Files/$folder")" "$root/Files/"
    rm -f "$root/Files/$folder/"{Setup.ini,Debug.txt,nuscores.dat,crash.dat}
  done
  printf '[Graphics]\r\nFullscreen = %s\r\nGFX Engine = OpenGL\r\nWidth=%s\r\nHeight=%s\r\n' \
    "$fullscreen" "$width" "$height" > "$root/Files/Setup.ini"
  if [ "$whole" = 1 ]; then
    SHREW_WHOLE_CELLS=1 "$root/nimble-shrew" >/dev/null 2>&1 &
  else
    "$root/nimble-shrew" >/dev/null 2>&1 &
  fi
  local child=$!
  for _ in $(seq 1 600); do
    grep -q "Finished Loading" "$root/Files/Debug.txt" 2>/dev/null && break
    sleep 0.2
  done
  kill -TERM "$child" 2>/dev/null
  wait "$child" 2>/dev/null
  local main slow=""
  main=$(grep -a "Main sprites" "$root/Files/Debug.txt" | head -1 | tr -dc '0-9')
  grep -aq "Settings Overwritten" "$root/Files/Debug.txt" && slow=" slow"
  [ -n "${KEEP_TREES:-}" ] && echo "$root" >&2 || rm -rf "$root"
  echo "${main:-?}$slow"
}

echo "Engine test of the real program (OpenGL): Main sprites per start, outlines / whole cells"
for size in "800 600 False" "$screen_w $screen_h True"; do
  set -- $size
  line_trimmed=""
  line_whole=""
  for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then
      line_trimmed+=" $(run_once "$1" "$2" "$3" 0)"
      line_whole+=" $(run_once "$1" "$2" "$3" 1)"
    else
      line_whole+=" $(run_once "$1" "$2" "$3" 1)"
      line_trimmed+=" $(run_once "$1" "$2" "$3" 0)"
    fi
  done
  kind=$([ "$3" = True ] && echo "full screen" || echo "window")
  printf '  %sx%s %-11s outlines:%s   whole cells:%s\n' "$1" "$2" "$kind" "$line_trimmed" "$line_whole"
done
