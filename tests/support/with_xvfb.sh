#!/usr/bin/env bash
# Runs a command against a private Xvfb server (1024 x 768, 24-bit), which
# picks a free display number itself, so any number of these can run at once.
# -noreset: a server that resets when its last client leaves refuses the
# connections that come meanwhile, which breaks a test that follows another.
set -euo pipefail
dir=$(mktemp -d)
: > "$dir/display"
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
display=
for _ in $(seq 1 200); do
  # Xvfb writes the number, with a line end, once it accepts connections.
  if read -r display < "$dir/display" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then cat "$dir/log" >&2; exit 1; fi
  sleep 0.05
done
[ -n "$display" ] || { echo "with_xvfb: Xvfb gave no display" >&2; cat "$dir/log" >&2; exit 1; }
DISPLAY=":$display" "$@"
