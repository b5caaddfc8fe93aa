#!/usr/bin/env bash
# The X server goes away during the three-second pause, before the window is
# put up: the program says so in one line on standard error and ends with
# status 1, having written its questions and the pause, nothing more.
#   tests/run/display_lost_test.sh PROGRAM
# It starts an X server of its own (a free display, found by Xvfb itself),
# so that it can stop it. Every wait is bounded.
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'kill -9 "${server:-}" "${pid:-}" 2> /dev/null || true; rm -rf "$dir"' EXIT
fail() { echo "display lost in the pause: $*" >&2; exit 1; }

: > "$dir/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
server=$!
display=
for _ in $(seq 1 400); do
  read -r display < "$dir/display" 2> /dev/null && break
  sleep 0.05
done
[ -n "$display" ] || fail "Xvfb gave no display"

printf '5 100 0 1 1\n' > "$dir/in"
DISPLAY=":$display" "$program" < "$dir/in" > "$dir/out" 2> "$dir/err" &
pid=$!
pause="Ai 3 secunde sa minimalizezi consola."
for _ in $(seq 1 400); do
  grep -qF "$pause" "$dir/out" && break
  sleep 0.05
done
grep -qF "$pause" "$dir/out" || fail "no pause within 20 s: $(cat "$dir/out")"
kill "$server"
wait "$server" 2> /dev/null || true

status=0
for _ in $(seq 1 600); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2> /dev/null && fail "the program did not end within 30 s of the pause"
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1; standard error: $(cat "$dir/err")"
[ "$(wc -l < "$dir/err")" -eq 1 ] || fail "standard error is not one line: $(cat "$dir/err")"
grep -q "display" "$dir/err" || fail "standard error does not speak of the display: $(cat "$dir/err")"
tail -c ${#pause} "$dir/out" | grep -qxF "$pause" || fail "more was written after the pause: $(cat "$dir/out")"
echo "display lost in the pause: status 1, $(cat "$dir/err")"
