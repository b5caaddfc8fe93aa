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
mode=${1:-run}
case "$mode" in
  test)
    # Every part in a process of its own, each installing what it needs.
    for part in test-linux test-windows test-arm64 test-package test-web; do
      echo "== ./build.sh $part"
      "./build.sh" "$part"
    done
    exit 0
    ;;
  run | test-linux | bench | mutations | windows | test-windows | arm64 | test-arm64 | package | test-package | web | test-web) ;;
  *)
    echo "usage: ./build.sh run|test|test-linux|bench|mutations|windows|test-windows|arm64|test-arm64|package|test-package|web|test-web" >&2
    exit 2
    ;;
esac

packages=(cmake make g++ libsfml-dev libx11-dev libxtst-dev libgl1-mesa-dri)
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 dpkg-dev googletest python3)
arm64_packages=(g++-aarch64-linux-gnu libsfml-dev:arm64 libgtest-dev:arm64 libx11-dev:arm64 libxtst-dev:arm64
  libgl1-mesa-dri:arm64)
# What the portable builds link SFML's static libraries against, for both
# processors.
portable_packages=("${arm64_packages[@]}" libx11-dev libxrandr-dev libudev-dev libgl-dev libfreetype-dev
  libxrandr-dev:arm64 libudev-dev:arm64 libgl-dev:arm64 libfreetype-dev:arm64 dpkg-dev)
case "$mode" in
  test-linux) packages+=(libgtest-dev xvfb clang libclang-rt-14-dev pkg-config) ;;
  bench) packages+=(libbenchmark-dev xvfb gnuplot-nox xdotool apitrace procps) ;;
  mutations)
    packages+=(libgtest-dev patch "${arm64_packages[@]}" qemu-user qemu-user-binfmt emscripten binaryen nodejs zip
      unzip python3 googletest chromium chromium-driver python3-selenium python3-pil python3-numpy python3-websocket)
    ;;
  windows) packages+=("${windows_packages[@]}") ;;
  test-windows) packages+=("${windows_packages[@]}" libgtest-dev xvfb wine wine64) ;;
  arm64) packages+=("${arm64_packages[@]}") ;;
  package) packages+=("${windows_packages[@]}" "${portable_packages[@]}" python3 zip) ;;
  test-package)
    packages+=("${windows_packages[@]}" "${portable_packages[@]}" python3 zip unzip libgtest-dev xvfb wine wine64
      lintian desktop-file-utils man-db mmdebstrap qemu-user qemu-user-binfmt)
    ;;
  test-arm64) packages+=("${arm64_packages[@]}" libgtest-dev xvfb qemu-user qemu-user-binfmt) ;;
  web) packages+=(emscripten binaryen nodejs zip python3) ;;
  test-web) packages+=(emscripten binaryen nodejs zip python3 unzip googletest libgtest-dev chromium chromium-driver
    python3-selenium python3-pil python3-numpy python3-websocket webkit2gtk-driver firefox-esr xvfb) ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Every apt-get waits a while for the package manager's lock: on a desktop
# the system's own updates often hold it.
apt=(apt-get -o DPkg::Lock::Timeout=300)
# Debian's arm64 libraries install beside the amd64 ones (multiarch).
case "$mode" in
  arm64 | test-arm64 | package | test-package | mutations)
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      echo "Adding the arm64 architecture to dpkg"
      $sudo dpkg --add-architecture arm64
      $sudo "${apt[@]}" update -qq
    fi
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo "${apt[@]}" update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${missing[@]}" > /dev/null
fi

jobs=$(nproc)

# The Windows build: its libraries, then the cross-build, then a check that
# each .exe needs no DLL beyond those every Windows has.
build_windows() {
  local prefix
  prefix=$(tools/windows/build_deps.sh)
  export TARVENNIX_WINDOWS_PREFIX="$prefix"
  if ! { cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64.cmake \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release && cmake --build build-windows -j "$jobs"; } \
    > build-windows.log 2>&1; then
    echo "build.sh windows: the cross-build failed; the end of build-windows.log:" >&2
    tail -n 25 build-windows.log >&2
    exit 1
  fi
  local exe dll
  for exe in build-windows/tarvennix.exe build-windows/tarvennix-sim.exe build-windows/tests/unit_tests.exe \
    build-windows/tests/draw_tests.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }'); do
      case "${dll,,}" in
        kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | opengl32.dll | winmm.dll | msvcrt.dll) ;;
        *) echo "build.sh windows: $exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
      esac
    done
  done
}
# The aarch64 build, cross-compiled against Debian's arm64 libraries.
build_arm64() {
  if ! { cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=tools/arm64/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=Release && cmake --build build-arm64 -j "$jobs"; } > build-arm64.log 2>&1; then
    echo "build.sh arm64: the cross-build failed; see build-arm64.log, which ends:" >&2
    tail -n 25 build-arm64.log >&2
    exit 1
  fi
}
# Lets the kernel start qemu for aarch64 programs, as the driver and program
# tests start them directly. Nothing keeps the registration from one boot (or
# container) to the next, so it is made every time; then one small aarch64
# program must run (when one is given).
register_qemu() {
  local probe=${1:-}
  local conf=/usr/lib/binfmt.d/qemu-aarch64.conf entry=/proc/sys/fs/binfmt_misc/qemu-aarch64
  [ -f "$conf" ] || { echo "build.sh test-arm64: qemu's binfmt entry is missing ($conf): qemu-user-binfmt is not installed" >&2; exit 1; }
  if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
    $sudo mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2> /dev/null ||
      { echo "build.sh test-arm64: cannot mount binfmt_misc, so the kernel cannot start qemu" >&2; exit 1; }
  fi
  if [ ! -e "$entry" ]; then
    grep -v '^#' "$conf" | $sudo tee /proc/sys/fs/binfmt_misc/register > /dev/null ||
      { echo "build.sh test-arm64: the kernel refused qemu's binfmt entry" >&2; exit 1; }
  fi
  if [ -n "$probe" ] && ! timeout -s KILL 60 "$probe" scatter 1 1 0 1 1 > /dev/null 2>&1; then
    echo "build.sh test-arm64: qemu does not run the aarch64 build ($probe within 60 s)" >&2
    exit 1
  fi
}

# The browser's edition twice, with WebAssembly's SIMD and without (for
# browsers before it), then its page and its zip; for test-web, each with
# its unit tests for node (tests/unit_tests.js). emcc's optimizer runs
# under node and needs acorn, which Debian keeps where the machine's node
# may not look.
build_web() {
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  local dir simd tests=OFF
  [ "$mode" != test-web ] || tests=ON
  for dir in build-web build-web-plain; do
    simd=ON
    [ "$dir" = build-web ] || simd=OFF
    if ! { emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTARVENNIX_TESTS=$tests -DTARVENNIX_WEB_SIMD=$simd &&
      cmake --build "$dir" -j "$jobs"; } > "$dir.log" 2>&1; then
      echo "build.sh web: the build failed; the end of $dir.log:" >&2
      tail -n 25 "$dir.log" >&2
      exit 1
    fi
  done
  packaging/make_web_package.sh build-web build-web-plain
}

case "$mode" in
  mutations)
    # The driver's tests start the aarch64 tarvennix-sim as a program.
    register_qemu
    exec tests/mutations/run_mutations.sh --aarch64 --web
    ;;
  web)
    build_web
    echo "Built build-web/ and build-web-plain/ (tarvennix.js, tarvennix-sim.js: with SIMD and without)"
    exit 0
    ;;
  test-web) build_web ;;
  arm64)
    build_arm64
    echo "Built build-arm64/tarvennix and build-arm64/tarvennix-sim"
    exit 0
    ;;
  test-arm64)
    # The native build is the one the aarch64 build is compared with.
    cmake --preset release > /dev/null
    cmake --build build -j "$jobs" > /dev/null
    build_arm64
    register_qemu build-arm64/tarvennix-sim
    exec tests/support/with_xvfb.sh tools/arm64/test_under_qemu.sh build-arm64 build
    ;;
  windows)
    build_windows
    echo "Built build-windows/tarvennix.exe and build-windows/tarvennix-sim.exe"
    exit 0
    ;;
  test-windows) build_windows ;;
  package | test-package)
    build_windows
    packaging/make_packages.sh build-windows "$TARVENNIX_WINDOWS_PREFIX"
    [ "$mode" = package ] && exit 0
    register_qemu build-portable-arm64/tarvennix-sim
    ;;
esac

options=()
[ "$mode" = bench ] && options+=(-DTARVENNIX_BENCH=ON)
cmake --preset release "${options[@]}" > /dev/null
cmake --build build -j "$jobs" > /dev/null

case "$mode" in
  run) exec ./build/tarvennix ;;
  test-linux)
    ctest --test-dir build --output-on-failure -j "$jobs"
    cmake --preset sanitize > /dev/null
    cmake --build build-sanitize -j "$jobs" > /dev/null
    # The fuzzer is sanitized already; the camera and twenty-run tests measure
    # pictures and memory, which the sanitizers' own cost would only blur.
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -E 'fuzz|CameraProgramTest|TwentyRuns'
    ;;
  bench)
    ./bench/run_benchmarks.sh build --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true
    ;;
  test-windows) tests/support/with_xvfb.sh tools/windows/test_under_wine.sh build-windows build ;;
  test-package) exec packaging/test_packages.sh build ;;
  test-web) exec tests/web/test_web.sh build-web build-web-plain build ;;
esac
