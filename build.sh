#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds, starts Tarvennix
# ./build.sh test  installs what is missing, builds, runs every test, then
#                  builds again with AddressSanitizer and UndefinedBehaviorSanitizer
#                  and runs the headless, window and program tests under them
# ./build.sh bench installs what is missing, builds, runs the benchmarks
# ./build.sh windows       installs what is missing, builds (once, cached
#                          outside the clone) FreeType, SFML and GoogleTest for
#                          Win64, and cross-builds build-windows/tarvennix.exe
#                          and build-windows/tarvennix-sim.exe, both static
# ./build.sh test-windows  the same, then runs the Windows build's tests under
#                          Wine on a private Xvfb
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
case "$mode" in
  run | test | bench | windows | test-windows) ;;
  *) echo "usage: ./build.sh run|test|bench|windows|test-windows" >&2; exit 2 ;;
esac

packages=(cmake make g++ libsfml-dev libx11-dev libxtst-dev libgl1-mesa-dri)
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 dpkg-dev googletest)
case "$mode" in
  test) packages+=(libgtest-dev xvfb clang libclang-rt-14-dev pkg-config) ;;
  bench) packages+=(libbenchmark-dev xvfb gnuplot-nox xdotool) ;;
  windows) packages+=("${windows_packages[@]}") ;;
  test-windows) packages+=("${windows_packages[@]}" libgtest-dev xvfb wine wine64) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" > /dev/null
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
  for exe in build-windows/tarvennix.exe build-windows/tarvennix-sim.exe build-windows/tests/unit_tests.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }'); do
      case "${dll,,}" in
        kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | opengl32.dll | winmm.dll | msvcrt.dll) ;;
        *) echo "build.sh windows: $exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
      esac
    done
  done
}
case "$mode" in
  windows)
    build_windows
    echo "Built build-windows/tarvennix.exe and build-windows/tarvennix-sim.exe"
    exit 0
    ;;
  test-windows) build_windows ;;
esac

options=()
[ "$mode" = bench ] && options+=(-DTARVENNIX_BENCH=ON)
cmake --preset release "${options[@]}" > /dev/null
cmake --build build -j "$jobs" > /dev/null

case "$mode" in
  run) exec ./build/tarvennix ;;
  test)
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
esac
