#!/usr/bin/env bash
# Frames per second of the real program under a private Xvfb (Mesa's software
# OpenGL), in the view as the window opens and zoomed in until the view is
# empty: bench/measure_fps.sh PROGRAM [SEED] [SECONDS]. The program is run as
# it is, with bench/frame_counter.c preloaded to count its presentations and
# fix its clock seed, so that two builds can be compared on one layout.
# It answers 1000 planets, G 1000, initial speed 20, radius 1, scale 2.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${TARVENNIX_UNDER_XVFB:-}" ]; then
  TARVENNIX_UNDER_XVFB=1 exec "$here/../tests/support/with_xvfb.sh" "$0" "$@"
fi
program=$(realpath "$1")
seed=${2:-7}
seconds=${3:-4}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/frame_counter.so" "$here/frame_counter.c" -ldl

log="$work/frames"
: > "$log"
printf '1000\n1000\n20\n1\n2\n' | TARVENNIX_FRAME_LOG="$log" TARVENNIX_SEED="$seed" \
  LD_PRELOAD="$work/frame_counter.so" "$program" > /dev/null 2>&1 &
pid=$!

# Frames presented in the last $seconds seconds, per second.
rate() {
  local start
  start=$(tail -n 1 "$log" | cut -d' ' -f1)
  sleep "$seconds"
  awk -v from="$start" '$1 >= from { if (!n++) { t0 = $1; f0 = $2 } t1 = $1; f1 = $2 }
                        END { printf "%.0f", (f1 - f0) / ((t1 - t0) / 1000) }' "$log"
}

for _ in $(seq 1 100); do [ -s "$log" ] && break; sleep 0.1; done  # 3 s pause, then the window
[ -s "$log" ] || { echo "measure_fps: no frame was presented" >&2; exit 1; }
sleep 1
opened=$(rate)
window=$(xdotool search --sync --name '^Tarvennix$' | head -n 1)
xdotool mousemove --window "$window" 300 300
xdotool click --repeat 60 --delay 5 4  # 60 notches forward: 300 / 1.1^60, about one unit across
sleep 1
zoomed=$(rate)
echo "as opened: $opened frames per second; zoomed in, view empty: $zoomed frames per second"
