#!/usr/bin/env bash
# Runs the browser edition's tests (./build.sh test-web):
#   tests/web/test_web.sh WEB_BUILD PLAIN_WEB_BUILD NATIVE_BUILD
# - the one page and the zip in dist/ against SHA256SUMS, the zip unpacked
#   as a user unpacks it, the page copied alone into a folder as a
#   download is;
# - the page tests (tests/web/page_test.py): that folder served on
#   127.0.0.1 and the one page opened as a file, in each engine users have,
#   one after another, each named with its version: headless Chromium with
#   WebGL on SwiftShader, WebKit (WebKitGTK's MiniBrowser) and Firefox ESR,
#   these two headed on a private Xvfb display of their own with WebGL on
#   llvmpipe (tests/web/engines.py);
# - the unit tests built for the web (WEB_BUILD/tests/unit_tests.js and
#   PLAIN_WEB_BUILD's), under node: the desktop's unit tests with the web's
#   C and C++ libraries, the kernel tests on each build's kernel paths;
# - the native build's driver tests against the node driver
#   (WEB_BUILD/tarvennix-sim.js): the step cases and 300 generated tables
#   through both, compared byte for byte, the hex floats, the refusals, and
#   the long run; then the step cases and tables through the driver of the
#   build without SIMD (PLAIN_WEB_BUILD), which the page runs where a
#   browser lacks SIMD. The scatter draws from the web C library's
#   generator, as Windows' draws from its own, so the scatter comparison is
#   left out.
# Ends with one line "web: N passed, N failed". Every wait is bounded.
# To rerun one test by hand and keep the logs:
#   SUITE_FILTER='WebPage.ADrag*' SUITE_LOGS=/tmp/web-logs tests/web/test_web.sh build-web build-web-plain build
set -euo pipefail
web=$(realpath "$1")
plain=$(realpath "$2")
native=$(realpath "$3")
cd "$(dirname "$0")/../.."
say() { echo "build.sh test-web: $*" >&2; }
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
zip="dist/tarvennix-$version-web.zip"
one_file="dist/tarvennix-$version.html"
for f in "$zip" "$one_file"; do
  [ -f "$f" ] || { say "$f is missing (./build.sh web makes it)"; exit 1; }
  (cd dist && grep " ${f#dist/}\$" SHA256SUMS | sha256sum -c --quiet -) ||
    { say "SHA256SUMS does not cover $f as it is"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
site="$work/tarvennix-$version-web"
for f in index.html manifest.webmanifest service-worker.js icon-192.png icon-512.png README LICENSE THIRD-PARTY-NOTICES; do
  [ -s "$site/$f" ] || { say "the zip has no $f in tarvennix-$version-web/"; exit 1; }
done

. tests/support/suites.sh
# The page as downloaded: a copy in a folder of its own, nothing beside it.
mkdir "$work/download"
cp "$one_file" "$work/download/"
for engine in chromium webkit firefox; do
  suite "page_tests_$engine" 900 /usr/bin/python3 tests/web/page_test.py "$site" "$work/download/${one_file#dist/}" \
    --engines="$engine"
done
# The unit tests built for the web, under node, in both builds. The desktop's
# other test programs need what node has not:
echo "web unit tests: no draw_tests (the discs drawn in an SFML window through OpenGL; the page tests draw the web's)"
echo "web unit tests: no window_tests (the desktop's window, its events and pictures on an X server; the web's window is the page's)"
echo "web unit tests: no program_tests (the desktop program driven through its X window; the page tests drive the web's)"
echo "web unit tests: no gcc_slp_case (GCC 12's fault for x86-64; emscripten's compiler is clang)"
suite unit_tests.js 900 node "$web/tests/unit_tests.js" --gtest_brief=1
suite unit_tests_without_simd.js 900 node "$plain/tests/unit_tests.js" --gtest_brief=1
TARVENNIX_SIM_EXE="node $web/tarvennix-sim.js" suite driver_tests 900 "$native/tests/driver_tests" --gtest_brief=1 \
  --gtest_filter='CrossBuild.TheOther*:SimDriver.StepsFrames*:SimDriver.EveryNan*:SimDriver.ReadsValues*:SimDriver.BadInput*:LongRun.*'
TARVENNIX_SIM_EXE="node $plain/tarvennix-sim.js" suite driver_tests_without_simd 900 "$native/tests/driver_tests" \
  --gtest_brief=1 --gtest_filter='CrossBuild.TheOther*'
suites_end web
