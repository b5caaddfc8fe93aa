#!/usr/bin/env bash
# Builds the dialogue fuzzer with clang's libFuzzer and runs it for a bounded
# time from a copy of the committed corpus. Usage: SOURCE_DIR BUILD_DIR SECONDS
set -euo pipefail
source_dir=$1 build_dir=$2 seconds=$3
clang=$(command -v clang++-14 || command -v clang++)
mkdir -p "$build_dir/fuzz"
"$clang" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -ffp-contract=off -I"$source_dir/src" -I"$source_dir/tests" \
  "$source_dir/tests/fuzz/dialogue_fuzz.cpp" "$source_dir/src/run/dialogue.cpp" "$source_dir/src/geometry/planet_disc.cpp" \
  -o "$build_dir/fuzz/dialogue_fuzz"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$source_dir/tests/fuzz/corpus/"* "$corpus/"
# A crash leaves its input in the build folder, never in the working one.
"$build_dir/fuzz/dialogue_fuzz" -max_total_time="$seconds" -timeout=5 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$build_dir/fuzz/" "$corpus"
