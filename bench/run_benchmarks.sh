#!/usr/bin/env bash
# Runs the benchmarks of build folder $1 (default: build) under a private Xvfb,
# so that the drawing benchmark has a real window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift || true
exec "$here/../tests/support/with_xvfb.sh" "$build/bench/tarvennix_bench" "$@"
