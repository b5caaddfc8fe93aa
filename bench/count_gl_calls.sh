#!/usr/bin/env bash
# OpenGL calls a frame of the real program makes, its discs drawn in one call
# and one by one (the driver made to deny glMultiDrawArrays, as
# bench/measure_fps.sh does), counted from a trace that Debian's apitrace
# records under a private Xvfb:
#   bench/count_gl_calls.sh PROGRAM [SEED] [SECONDS]
# It answers 1000 planets, G 1000, initial speed 20, radius 1, scale 2, in
# the view as the window opens, and prints for each way the median over the
# frames of the calls a frame and of the draw calls a frame.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${TARVENNIX_UNDER_XVFB:-}" ]; then
  TARVENNIX_UNDER_XVFB=1 exec "$here/../tests/support/with_xvfb.sh" "$0" "$@"
fi
command -v apitrace > /dev/null || { echo "count_gl_calls: apitrace is not installed (apt-get install apitrace)" >&2; exit 1; }
program=$(realpath "$1")
seed=${2:-7}
seconds=${3:-6}
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2> /dev/null || true; rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/frame_counter.so" "$here/frame_counter.c" -ldl

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for way in one-call one-by-one; do
  hide=()
  [ "$way" = one-call ] || hide=(TARVENNIX_NO_MULTIDRAW=1)
  # The answers, then an open console until the trace is long enough.
  { printf '1000\n1000\n20\n1\n2\n'; sleep $((seconds + 5)); } |
    env TARVENNIX_SEED="$seed" "${hide[@]}" LD_PRELOAD="$work/frame_counter.so" \
      apitrace trace -o "$work/$way.trace" "$program" > /dev/null 2>&1 &
  tracer=$!
  # The traced program is the tracer's one child. It is ended by its own
  # process id: any other process with the same command line, another
  # user's or another job's, is left alone.
  for _ in $(seq 1 100); do
    pid=$(ps -o pid= --ppid "$tracer" | head -n 1 | tr -d ' ')
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "count_gl_calls: apitrace started no program ($way)" >&2; exit 1; }
  sleep $((seconds + 3))  # the 3 s pause, then the frames
  kill "$pid" 2> /dev/null || true
  # A traced program can stay stuck in the tracer's signal handler: killed.
  for _ in $(seq 1 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2> /dev/null || true
  wait 2> /dev/null || true
  pid=""
  apitrace dump --color=never "$work/$way.trace" 2> /dev/null |
    awk '/glXSwapBuffers/ { if (frames++ > 2) print calls, draws; calls = 0; draws = 0; next }
         / gl[A-Za-z]*\(/ { calls++ } / gl(Multi)?DrawArrays\(/ { draws++ }' > "$work/$way.frames"
  [ -s "$work/$way.frames" ] || { echo "count_gl_calls: no frame was traced ($way)" >&2; exit 1; }
  printf '%-11s %5d frames; a frame: %s OpenGL calls, %s draw calls\n' "$way" "$(wc -l < "$work/$way.frames")" \
    "$(cut -d' ' -f1 "$work/$way.frames" | median)" "$(cut -d' ' -f2 "$work/$way.frames" | median)"
done
