#!/usr/bin/env bash
# Frames per second of the real program under a private Xvfb (Mesa's software
# OpenGL), with its discs drawn in one call and, with the driver made to deny
# glMultiDrawArrays, one by one, in three views: as the window opens, zoomed
# in 20 notches, and zoomed out 30 notches from there (every disc in view):
#   bench/measure_fps.sh PROGRAM [SEED] [SECONDS] [ROUNDS]
# The program is run as it is, with bench/frame_counter.c preloaded to count
# its presentations, fix its clock seed (so that every run starts from one
# layout) and, for the runs one by one, hide the function. The two ways take
# turns, ROUNDS (default 3) runs of each, the first way of each round
# alternating; the medians are printed last. It answers 1000 planets, G
# 1000, initial speed 20, radius 1, scale 2.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${TARVENNIX_UNDER_XVFB:-}" ]; then
  TARVENNIX_UNDER_XVFB=1 exec "$here/../tests/support/with_xvfb.sh" "$0" "$@"
fi
program=$(realpath "$1")
seed=${2:-7}
seconds=${3:-3}
rounds=${4:-3}
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2> /dev/null || true; rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/frame_counter.so" "$here/frame_counter.c" -ldl
log="$work/frames"

# Frames presented in the next $seconds seconds, per second.
rate() {
  local start
  start=$(tail -n 1 "$log" | cut -d' ' -f1)
  sleep "$seconds"
  awk -v from="$start" '$1 >= from { if (!n++) { t0 = $1; f0 = $2 } t1 = $1; f1 = $2 }
                        END { printf "%.0f", (f1 - f0) / ((t1 - t0) / 1000) }' "$log"
}

# One run of the program: "opened zoomed-in zoomed-out" frames per second.
# $1: one-call or one-by-one.
measure() {
  : > "$log"
  local hide=()
  [ "$1" = one-call ] || hide=(TARVENNIX_NO_MULTIDRAW=1)
  printf '1000\n1000\n20\n1\n2\n' | env TARVENNIX_FRAME_LOG="$log" TARVENNIX_SEED="$seed" "${hide[@]}" \
    LD_PRELOAD="$work/frame_counter.so" "$program" > /dev/null 2>&1 &
  pid=$!
  local _
  for _ in $(seq 1 100); do [ -s "$log" ] && break; sleep 0.1; done  # 3 s pause, then the window
  [ -s "$log" ] || { echo "measure_fps: no frame was presented" >&2; exit 1; }
  local window opened zoomedIn zoomedOut
  window=$(xdotool search --sync --name '^Tarvennix$' | head -n 1)
  xdotool mousemove --window "$window" 300 300
  sleep 1
  opened=$(rate)
  xdotool click --repeat 20 --delay 5 4  # forward: 1.1 each, 300 / 6.7 units across half the view
  sleep 0.5
  zoomedIn=$(rate)
  xdotool click --repeat 30 --delay 5 5  # back: 0.9 each, the view 1.1^20 * 0.9^30 = 0.29 times as large
  sleep 0.5
  zoomedOut=$(rate)
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  pid=""
  echo "$opened $zoomedIn $zoomedOut"
}

for round in $(seq 1 "$rounds"); do
  ways=(one-call one-by-one)
  [ $((round % 2)) -eq 1 ] || ways=(one-by-one one-call)
  for way in "${ways[@]}"; do
    echo "$way $(measure "$way")" | tee -a "$work/runs"
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "frames per second, medians of $rounds runs each: as opened, zoomed in 20 notches, zoomed out with every disc in view"
for way in one-call one-by-one; do
  printf '%-11s' "$way"
  for column in 2 3 4; do
    printf ' %6s' "$(awk -v w="$way" -v c="$column" '$1 == w { print $c }' "$work/runs" | median)"
  done
  echo
done
