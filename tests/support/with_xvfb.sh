#!/usr/bin/env bash
# Runs a command against a private Xvfb server (1024 x 768, 24-bit), which
# picks a free display number itself, so any number of these can run at once.
set -euo pipefail
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 1 200); do
  if grep -q . "$dir/display" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then cat "$dir/log" >&2; exit 1; fi
  sleep 0.05
done
display=$(head -n1 "$dir/display")
[ -n "$display" ] || { echo "with_xvfb: Xvfb gave no display" >&2; cat "$dir/log" >&2; exit 1; }
DISPLAY=":$display" "$@"
