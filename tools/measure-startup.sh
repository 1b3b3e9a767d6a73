#!/usr/bin/env bash
# Starts Skyhum several times on the current display and prints how long each
# start took until its window was on screen, then closes it.
#   tools/measure-startup.sh [runs]        (needs DISPLAY, xdotool and wmctrl)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
program=build/bin/skyhum
[[ -n "${DISPLAY:-}" ]] || { echo "measure-startup: DISPLAY is not set" >&2; exit 1; }
[[ -x $program ]] || { echo "measure-startup: build $program first" >&2; exit 1; }

for ((run = 1; run <= runs; run++)); do
  start=$(date +%s%N)
  "$program" >/dev/null 2>&1 &
  pid=$!
  until window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Skyhum$' 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null || { echo "measure-startup: Skyhum ended before showing its window" >&2; exit 1; }
    sleep 0.005
  done
  shown=$(date +%s%N)
  echo "run $run: window shown after $(((shown - start) / 1000000)) ms"
  sleep 1
  wmctrl -i -c "$window"
  wait "$pid"
done
