#!/usr/bin/env bash
# Measures one frame's physics at 100 .. 1000 planets, plain and fast, and
# plots the median frame time against planet count into docs/frame_time.png
# (gnuplot).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
csv=$(mktemp)
"$build/bench/tarvennix_bench" --benchmark_filter="^frame/" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$csv.raw" --benchmark_out_format=csv > /dev/null 2>&1
# The median of five repetitions of each point.
awk -F, '/^"frame\/.*_median"/{ gsub(/"/, "", $1); sub(/_median$/, "", $1); split($1, p, "/"); print p[2], p[3], $3 / 1000 }' \
  "$csv.raw" > "$csv"
grep plain "$csv" | sort -k2n | awk '{print $2, $3}' > "$csv.plain"
awk '$1 == "fast"' "$csv" | sort -k2n | awk '{print $2, $3}' > "$csv.fast"
awk '$1 == "fast_baseline"' "$csv" | sort -k2n | awk '{print $2, $3}' > "$csv.x86"
gnuplot <<PLOT
set terminal pngcairo size 720,420 font ",11"
set output "$here/../docs/frame_time.png"
set title "One frame's physics (merge, gravity, move), nothing merging"
set xlabel "planets"
set ylabel "milliseconds per frame"
set key top left
set grid
plot "$csv.plain" using 1:2 with linespoints lw 2 title "plain pair loops", \
     "$csv.x86" using 1:2 with linespoints lw 2 title "program's passes, baseline kernels", \
     "$csv.fast" using 1:2 with linespoints lw 2 title "program's passes, AVX2 kernels"
PLOT
cat "$csv.plain" "$csv.x86" "$csv.fast"
rm -f "$csv" "$csv.raw" "$csv.plain" "$csv.fast" "$csv.x86"
