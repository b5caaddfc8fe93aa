#!/usr/bin/env bash
# Runs the aarch64 build's tests under qemu, on the X server of $DISPLAY (a
# private Xvfb: tests/support/with_xvfb.sh starts it):
#   tools/arm64/test_under_qemu.sh ARM64_BUILD NATIVE_BUILD
# - the unit, drawing and driver tests built for aarch64;
# - the native driver tests against the aarch64 tarvennix-sim, including the
#   same step cases (and 300 generated tables) through both builds, compared
#   byte for byte;
# - the end-to-end program test of the aarch64 tarvennix (dialogue, window
#   with discs, a wheel notch, close, "n", status 0).
# The kernel starts qemu for every aarch64 program (binfmt_misc: build.sh
# registers it). Mesa's llvmpipe gets no GL context under qemu; softpipe
# does. Ends with one line "arm64: N passed, N failed". Every wait is bounded,
# and every process is killed with SIGKILL at its limit.
# To rerun one test by hand and keep the logs:
#   SUITE_FILTER='CrossBuild.*' SUITE_LOGS=/tmp/arm64-logs \
#     tests/support/with_xvfb.sh tools/arm64/test_under_qemu.sh build-arm64 build
set -euo pipefail
arm64=$(realpath "$1")
native=$(realpath "$2")
say() { echo "build.sh test-arm64: $*" >&2; }
[ -n "${DISPLAY:-}" ] || { say "no X server (run under tests/support/with_xvfb.sh)"; exit 1; }

export GALLIUM_DRIVER=softpipe
. "$(dirname "$0")/../../tests/support/suites.sh"

suite unit_tests.arm64 900 "$arm64/tests/unit_tests" --gtest_brief=1
suite draw_tests.arm64 900 "$arm64/tests/draw_tests" --gtest_brief=1
# Its kernel paths (the baseline, NEON and NEON's test-only row) step the
# same tables to the same bytes, as on x86-64.
suite driver_tests.arm64 900 "$arm64/tests/driver_tests" --gtest_brief=1
TARVENNIX_SIM_EXE="$arm64/tarvennix-sim" suite driver_tests 900 "$native/tests/driver_tests" --gtest_brief=1
TARVENNIX_PROGRAM_EXE="$arm64/tarvennix" suite program_tests 900 "$native/tests/program_tests" --gtest_brief=1 \
  --gtest_filter='ProgramTest.TwoRunsAsAUserMeetsThem:ProgramTest.EndOfInput*:ProgramWithoutDisplay.*:CameraProgramTest.EachWheelNotch*'

suites_end arm64
