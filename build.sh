#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds, starts Tarvennix
# ./build.sh test  installs what is missing, builds, runs every test, then
#                  builds again with AddressSanitizer and UndefinedBehaviorSanitizer
#                  and runs the headless, window and program tests under them
# ./build.sh bench installs what is missing, builds, runs the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}

packages=(cmake make g++ libsfml-dev libx11-dev libxtst-dev libgl1-mesa-dri)
case "$mode" in
  test) packages+=(libgtest-dev xvfb clang libclang-rt-14-dev pkg-config) ;;
  bench) packages+=(libbenchmark-dev xvfb gnuplot-nox xdotool) ;;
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
  *) echo "usage: ./build.sh run|test|bench" >&2; exit 2 ;;
esac
