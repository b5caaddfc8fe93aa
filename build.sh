#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds, starts Tarvennix
# ./build.sh test  installs what is missing, builds, runs every test
# ./build.sh bench installs what is missing, builds, runs the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}

packages=(cmake make g++ libsfml-dev libx11-dev libxtst-dev libgl1-mesa-dri)
case "$mode" in
  test) packages+=(libgtest-dev xvfb) ;;
  bench) packages+=(libbenchmark-dev xvfb) ;;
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
options=(-DCMAKE_BUILD_TYPE=Release)
[ "$mode" = bench ] && options+=(-DTARVENNIX_BENCH=ON)
cmake -S . -B build "${options[@]}" > /dev/null
cmake --build build -j "$jobs" > /dev/null

case "$mode" in
  run) exec ./build/tarvennix ;;
  test) ctest --test-dir build --output-on-failure -j "$jobs" ;;
  bench) ./bench/run_benchmarks.sh build ;;
  *) echo "usage: ./build.sh run|test|bench" >&2; exit 2 ;;
esac
