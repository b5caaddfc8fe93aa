#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds, starts Tarvennix
# ./build.sh test  installs what is missing, builds, runs every test: those of
#                  test-linux, test-windows, test-arm64, test-package and
#                  test-web, in turn, each part stopping the whole at its
#                  first failure
# ./build.sh test-linux    installs what is missing, builds, runs the Linux
#                  build's tests, then builds again with AddressSanitizer and
#                  UndefinedBehaviorSanitizer and runs the headless, window
#                  and program tests under them
# ./build.sh bench installs what is missing, builds, runs the benchmarks
# ./build.sh mutations     installs what is missing, then puts each of the
#                  deliberate faults of tests/mutations into a scratch copy
#                  of the tree alone, builds it and runs the unit and driver
#                  tests; then the same for aarch64, cross-built and run
#                  under qemu (the faults of its NEON layer among them),
#                  and for the browser's edition under node (the faults of
#                  its wasm layer, and of the page, whose page tests run in
#                  Chromium); reports what each fault fails and fails
#                  itself if a fault survives (not a part of test)
# ./build.sh windows       installs what is missing, builds (once, cached
#                          outside the clone) FreeType, SFML and GoogleTest for
#                          Win64, and cross-builds build-windows/tarvennix.exe
#                          and build-windows/tarvennix-sim.exe, both static
# ./build.sh test-windows  the same, then runs the Windows build's tests under
#                          Wine on a private Xvfb
# ./build.sh arm64         installs what is missing (the aarch64 cross
#                          compiler, Debian's arm64 libraries beside the
#                          amd64 ones), cross-builds build-arm64/tarvennix and
#                          build-arm64/tarvennix-sim for 64-bit ARM Linux
# ./build.sh test-arm64    the same, plus qemu; registers qemu with the kernel
#                          and runs the aarch64 build's tests under it on a
#                          private Xvfb, against the native build
# ./build.sh package       installs what is missing, builds the Windows build
#                          and the portable Linux builds for x86-64 and
#                          aarch64 (SFML linked in), and makes in dist/ the
#                          Windows zip, tarvennix_VERSION_amd64.deb and
#                          _arm64.deb, tarvennix-VERSION-linux-x86_64.tar.gz
#                          and -aarch64.tar.gz, and SHA256SUMS
# ./build.sh test-package  the same, then checks the packages where their
#                          users run them (packaging/test_packages.sh): the
#                          binaries' libraries and symbol versions, lintian,
#                          the .deb files installed, run end to end (arm64
#                          under qemu) and purged, the tarballs' programs
#                          run in place, in a Debian 13 root without SFML
#                          too, the loader's message in a Debian 11 root,
#                          the zip's .exe end to end under Wine
# ./build.sh web           installs what is missing (emscripten), builds the
#                          browser's edition into build-web/ (and without
#                          WebAssembly's SIMD into build-web-plain/) and
#                          makes dist/tarvennix-VERSION.html (the one page),
#                          dist/tarvennix-VERSION-web.zip (a static site) and
#                          SHA256SUMS anew; build-web/tarvennix-sim.js is the
#                          headless driver for node
# ./build.sh test-web      the same, then tries the unpacked zip served on
#                          127.0.0.1 in Chromium, WebKit (WebKitGTK) and
#                          Firefox ESR (tests/web), and the node driver
#                          against the native one
set -euo pipefail
cd "$(dirname "$0")"
. tools/packages.sh

# The modes, one a line: the mode | the package lists it needs
# (tools/packages.sh) | the CMake presets it configures and builds, in
# order (CMakePresets.json; "-" for none) | the step that then runs (a
# function below).
modes='
run          | base                                              | release               | run_program
test-linux   | base tests linux-tests qemu                       | release sanitize      | test_linux
bench        | base bench                                        | bench                 | run_bench
mutations    | base tests mutations arm64 qemu web web-tests     | -                     | run_mutations
windows      | base windows                                      | windows               | built
test-windows | base windows tests wine                           | windows release       | test_windows
arm64        | base arm64                                        | arm64                 | built
test-arm64   | base arm64 tests qemu                             | release arm64         | test_arm64
package      | base windows arm64 portable                       | windows               | make_packages
test-package | base windows arm64 portable tests wine package-tests qemu | windows release | test_package
web          | base web                                          | web web-plain         | make_web
test-web     | base web web-tests                                | web web-plain release | test_web
'

mode=${1:-run}
if [ "$mode" = test ]; then
  # Every part in a process of its own, each installing what it needs.
  for part in test-linux test-windows test-arm64 test-package test-web; do
    echo "== ./build.sh $part"
    "./build.sh" "$part"
  done
  exit 0
fi
row=$(awk -F '|' -v mode="$mode" '{ m = $1; gsub(/ /, "", m) } m == mode' <<< "$modes")
if [ -z "$row" ]; then
  echo "usage: ./build.sh test|$(awk -F '|' 'NF { gsub(/ /, "", $1); print $1 }' <<< "$modes" | paste -sd '|')" >&2
  exit 2
fi
jobs=$(nproc)

# A preset's folder: build for release and bench, build-PRESET for the rest
# (CMakePresets.json), its log beside it.
folder_of() {
  case "$1" in
    release | bench) echo build ;;
    *) echo "build-$1" ;;
  esac
}

# Configures and builds one preset, with what it needs first and its checks
# after; a failure shows the end of the log.
build_preset() {
  local preset=$1 folder options=()
  folder=$(folder_of "$preset")
  case "$preset" in
    windows)
      # FreeType, SFML and GoogleTest for Win64, built once and cached
      # outside the clone.
      TARVENNIX_WINDOWS_PREFIX=$(tools/windows/build_deps.sh)
      export TARVENNIX_WINDOWS_PREFIX
      ;;
    web | web-plain)
      # emcc's optimizer runs under node and needs acorn, which Debian keeps
      # where the machine's node may not look. The unit tests for node
      # (tests/web/unit_tests.cmake) are built for test-web only.
      export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
      [ "$mode" != test-web ] || options+=(-DTARVENNIX_TESTS=ON)
      ;;
  esac
  if ! { cmake --preset "$preset" "${options[@]}" && cmake --build "$folder" -j "$jobs"; } > "$folder.log" 2>&1; then
    echo "build.sh $mode: the $preset build failed; the end of $folder.log:" >&2
    tail -n 25 "$folder.log" >&2
    exit 1
  fi
  [ "$preset" != windows ] || check_windows_libraries
}

# Each Windows .exe needs no DLL beyond those every Windows has.
check_windows_libraries() {
  local exe dll
  for exe in build-windows/tarvennix.exe build-windows/tarvennix-sim.exe build-windows/tests/unit_tests.exe \
    build-windows/tests/draw_tests.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }'); do
      case "${dll,,}" in
        kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | opengl32.dll | winmm.dll | msvcrt.dll) ;;
        *) echo "build.sh $mode: $exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
      esac
    done
  done
}

# Lets the kernel start qemu for aarch64 programs, as the driver and program
# tests start them directly. Nothing keeps the registration from one boot (or
# container) to the next, so it is made every time; then one small aarch64
# program must run (when one is given).
register_qemu() {
  local probe=${1:-} sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local conf=/usr/lib/binfmt.d/qemu-aarch64.conf entry=/proc/sys/fs/binfmt_misc/qemu-aarch64
  [ -f "$conf" ] || { echo "build.sh $mode: qemu's binfmt entry is missing ($conf): qemu-user-binfmt is not installed" >&2; exit 1; }
  if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
    $sudo mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2> /dev/null ||
      { echo "build.sh $mode: cannot mount binfmt_misc, so the kernel cannot start qemu" >&2; exit 1; }
  fi
  if [ ! -e "$entry" ]; then
    grep -v '^#' "$conf" | $sudo tee /proc/sys/fs/binfmt_misc/register > /dev/null ||
      { echo "build.sh $mode: the kernel refused qemu's binfmt entry" >&2; exit 1; }
  fi
  if [ -n "$probe" ] && ! timeout -s KILL 60 "$probe" scatter 1 1 0 1 1 > /dev/null 2>&1; then
    echo "build.sh $mode: qemu does not run the aarch64 build ($probe within 60 s)" >&2
    exit 1
  fi
}

# The steps after the builds.
run_program() { exec ./build/tarvennix; }
test_linux() {
  ctest --preset release -j "$jobs"
  ctest --preset sanitize -j "$jobs"
}
run_bench() {
  ./bench/run_benchmarks.sh build --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
}
run_mutations() {
  # The driver's tests start the aarch64 tarvennix-sim as a program.
  register_qemu
  exec tests/mutations/run_mutations.sh --aarch64 --web
}
built() {
  case "$mode" in
    windows) echo "Built build-windows/tarvennix.exe and build-windows/tarvennix-sim.exe" ;;
    arm64) echo "Built build-arm64/tarvennix and build-arm64/tarvennix-sim" ;;
  esac
}
test_windows() { exec tests/support/with_xvfb.sh tools/windows/test_under_wine.sh build-windows build; }
test_arm64() {
  # The native build is the one the aarch64 build is compared with.
  register_qemu build-arm64/tarvennix-sim
  exec tests/support/with_xvfb.sh tools/arm64/test_under_qemu.sh build-arm64 build
}
make_packages() { packaging/make_packages.sh build-windows "$TARVENNIX_WINDOWS_PREFIX"; }
test_package() {
  make_packages
  register_qemu build-portable-arm64/tarvennix-sim
  exec packaging/test_packages.sh build
}
make_web() {
  packaging/make_web_package.sh build-web build-web-plain
  echo "Built build-web/ and build-web-plain/ (tarvennix.js, tarvennix-sim.js: with SIMD and without)"
}
test_web() {
  packaging/make_web_package.sh build-web build-web-plain
  exec tests/web/test_web.sh build-web build-web-plain build
}

IFS='|' read -r _ lists presets step <<< "$row"
# shellcheck disable=SC2086 # the table's cells are words
install_packages $lists
for preset in $presets; do
  [ "$preset" = - ] || build_preset "$preset"
done
$step
