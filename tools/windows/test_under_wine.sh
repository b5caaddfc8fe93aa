#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, on the X server of $DISPLAY (a
# private Xvfb: tests/support/with_xvfb.sh starts it):
#   tools/windows/test_under_wine.sh WINDOWS_BUILD LINUX_BUILD [PROGRAM_EXE]
# With PROGRAM_EXE (a tarvennix.exe from elsewhere, such as the zip's), only
# the end-to-end tests run, against that program.
# To rerun one test by hand and keep the logs:
#   SUITE_FILTER='ProgramTest.AnyAnswer*' SUITE_LOGS=/tmp/wine-logs \
#     tests/support/with_xvfb.sh tools/windows/test_under_wine.sh build-windows build
# - the headless unit tests built for Windows, under Wine;
# - the drawing tests built for Windows, in a real window under Wine;
# - the driver tests (Linux-side) against tarvennix-sim.exe, and the same
#   step cases through both builds, compared to the bit;
# - the end-to-end tests (Linux-side, through the X server) of tarvennix.exe.
# Ends with one line "windows: N passed, N failed". Every wait is bounded.
set -euo pipefail
windows=$(realpath "$1")
linux=$(realpath "$2")
program=$(realpath "${3:-$windows/tarvennix.exe}")
say() { echo "build.sh test-windows: $*" >&2; }
[ -n "${DISPLAY:-}" ] || { say "no X server (run under tests/support/with_xvfb.sh)"; exit 1; }
command -v wine > /dev/null && command -v wineserver > /dev/null || { say "Wine is not installed"; exit 1; }

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'timeout 20 wineserver -k > /dev/null 2>&1 || true; rm -rf "$work"' EXIT

# A fresh prefix. With no window manager, Wine draws its own frames
# ("Managed" N); otherwise every close waits for a manager that is not there.
if ! timeout 180 wineboot --init > "$work/wineboot.log" 2>&1; then
  say "Wine does not start (wineboot failed or took over 180 s): $(tail -n 1 "$work/wineboot.log")"
  exit 1
fi
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1 ||
  { say "Wine runs no program (reg add failed or took over 60 s)"; exit 1; }
timeout 60 wineserver -w || true
# One server for all the tests, on this display, so that each program start
# does not pay for a new one.
wineserver -p

. "$(dirname "$0")/../../tests/support/suites.sh"

if [ -z "${3:-}" ]; then
  suite unit_tests.exe 900 wine "$windows/tests/unit_tests.exe" --gtest_brief=1
  suite draw_tests.exe 900 wine "$windows/tests/draw_tests.exe" --gtest_brief=1
  TARVENNIX_SIM_EXE="$windows/tarvennix-sim.exe" suite driver_tests 900 "$linux/tests/driver_tests" --gtest_brief=1
fi
TARVENNIX_PROGRAM_EXE="$program" suite program_tests 900 "$linux/tests/program_tests" --gtest_brief=1

suites_end windows
