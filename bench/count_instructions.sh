#!/usr/bin/env bash
# Counts the instructions a frame of the physics executes on each processor
# and kernel path, under qemu with its instruction-count plugin, and prints
# them as a table with each column's ratio to x86-64's AVX2 path:
#   bench/count_instructions.sh [--twice]
# It installs what is missing (qemu-user, glib's headers, the aarch64 cross
# build's needs through ./build.sh arm64), builds the native and the aarch64
# tarvennix-sim, and builds the plugin once from Debian's source of the
# installed qemu (bench/build_qemu_plugins.sh). The native build runs under
# qemu-x86_64 -cpu max, which has AVX2 and FMA, the aarch64 build under
# qemu-aarch64; each runs every kernel path its driver names
# (tarvennix-sim kernels) and the plain pair loops (step --plain).
#
# The tables, as bench/physics_bench.cpp has them:
# - the real run: the program's own scatter of 1000 planets asked, G 1000,
#   speed 20, radius 1, scale 2, from seeds 3 and 7 (glibc's rand on both
#   processors: the two drivers' scatters must be the same bytes), frames of
#   3 ms;
# - 1000 planets on the bench's grid (FillGrid: 32 a row, 20 units apart,
#   radius 1, at rest), frames of 0 s, so that every frame is the same.
# Start-up (loading, reading the table, the first frame, in which a real
# run's stacked twins merge, and writing the table) is taken off by
# counting each table over two frame counts, 1 and 301 (the grid: 1 and 4)
# and dividing the difference by the frames between. Every path must end on
# the same bytes. Counts under the plugin do not depend on the machine's
# load; --twice counts every run again and fails if any count differs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
twice=""
case "${1:-}" in
  --twice) twice=yes ;;
  "") ;;
  *) echo "usage: bench/count_instructions.sh [--twice]" >&2; exit 2 ;;
esac
say() { echo "count_instructions: $*" >&2; }

. tools/packages.sh
install_packages instruction-counts
./build.sh arm64 > /dev/null
cmake --preset release > /dev/null
cmake --build build -j "$(nproc)" --target tarvennix-sim > /dev/null
plugins=$(bench/build_qemu_plugins.sh)

work=$(mktemp -d "${TMPDIR:-/tmp}/count-instructions-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A program of either build under qemu with the plugin, in a fixed
# environment and without address randomisation, so that every run of the
# same input executes the same instructions. Prints its count.
run_counted() {
  local target=$1 log=$2
  shift 2
  local emulator=(qemu-x86_64 -cpu max) sim=build/tarvennix-sim
  if [ "$target" = aarch64 ]; then
    emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    sim=build-arm64/tarvennix-sim
  fi
  env -i PATH=/usr/bin:/bin setarch -R "${emulator[@]}" -plugin "$plugins/libinsn.so,inline=on" \
    -d plugin -D "$log" "$sim" "$@"
}
# The same without the plugin.
run_plain() {
  if [ "$1" = aarch64 ]; then
    qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/tarvennix-sim "${@:2}"
  else
    build/tarvennix-sim "${@:2}"
  fi
}

# The real run's tables, from each build's own scatter; then step's input.
tables=()
for seed in 3 7; do
  for target in x86-64 aarch64; do
    run_plain "$target" scatter "$seed" 1000 20 1 2 > "$work/scatter-$seed.$target"
  done
  cmp -s "$work/scatter-$seed.x86-64" "$work/scatter-$seed.aarch64" ||
    { say "seed $seed: the two builds' scatters differ"; exit 1; }
  awk 'NR == 1 { n = $1; print n, 1000, 2 } NR > 1 && NR <= n + 1 { print $1, $2, $3, $4, $5, $6 }' \
    "$work/scatter-$seed.x86-64" > "$work/real-$seed.table"
  tables+=("real-$seed")
done
say "the real run's tables, seeds 3 and 7, are the same bytes from both builds"
# The bench's FillGrid(1000), each value rounded to float as the bench's
# float arithmetic rounds it.
/usr/bin/python3 - > "$work/grid-1000.table" << 'EOF'
import struct
f = lambda v: struct.unpack("f", struct.pack("f", v))[0]
print(1000, 1000, 2)
for i in range(1000):
    x = f(f(float(i % 32) * 20.0) + f(f(0.37) * float(i % 7)))
    y = f(f(float(i // 32) * 20.0) + f(f(0.11) * float(i % 5)))
    print(x.hex(), y.hex(), 0, 0, 1, 1)
EOF
tables+=("grid-1000")

# Each table over two frame counts.
frames_of() { case "$1" in real-*) echo "1 301" ;; *) echo "1 4" ;; esac; }
frame_time_of() { case "$1" in real-*) echo 0.003 ;; *) echo 0 ;; esac; }
for table in "${tables[@]}"; do
  for n in $(frames_of "$table"); do
    {
      cat "$work/$table.table"
      for ((i = 0; i < n; ++i)); do frame_time_of "$table"; done
    } > "$work/$table.$n.in"
  done
done

# The columns: target and path, x86-64's AVX2 path first.
columns=()
for target in x86-64 aarch64; do
  mapfile -t names < <(run_counted "$target" "$work/kernels-$target.log" kernels)
  [ "${names[0]:-}" = baseline ] || { say "the $target driver names no kernel paths"; exit 1; }
  for name in "${names[@]}"; do columns+=("$target:$name"); done
  columns+=("$target:plain")
done
[[ " ${columns[*]} " == *" x86-64:avx2 "* ]] ||
  { say "qemu-x86_64 -cpu max does not run the AVX2 path"; exit 1; }

# Every run, in parallel: one qemu a core.
passes=(1)
[ -n "$twice" ] && passes+=(2)
jobs=$(nproc)
running=0
for pass in "${passes[@]}"; do
  for column in "${columns[@]}"; do
    target=${column%%:*}
    name=${column#*:}
    args=(step "--kernels=$name")
    [ "$name" = plain ] && args=(step --plain)
    for table in "${tables[@]}"; do
      for n in $(frames_of "$table"); do
        out="$work/$pass.$target.$name.$table.$n"
        (run_counted "$target" "$out.log" "${args[@]}" < "$work/$table.$n.in" > "$out.out" 2> "$out.err" ||
          echo "failed" >> "$out.log") &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
          wait -n
          running=$((running - 1))
        fi
      done
    done
  done
done
wait

count_of() {
  local log=$1
  grep -q '^failed' "$log" && { say "a run failed: ${log%.log}; its errors:"; cat "${log%.log}.err" >&2; exit 1; }
  awk '/^insns: / { print $2 }' "$log"
}
# Every path ends each table on the same bytes, and a second pass counts the
# same.
for table in "${tables[@]}"; do
  for n in $(frames_of "$table"); do
    for column in "${columns[@]}"; do
      target=${column%%:*}
      name=${column#*:}
      for pass in "${passes[@]}"; do
        count_of "$work/$pass.$target.$name.$table.$n.log" > /dev/null
        cmp -s "$work/1.x86-64.avx2.$table.$n.out" "$work/$pass.$target.$name.$table.$n.out" ||
          { say "$table, $n frames: $target $name ends on other bytes than x86-64 avx2"; exit 1; }
      done
      if [ -n "$twice" ] && [ "$(count_of "$work/1.$target.$name.$table.$n.log")" != \
        "$(count_of "$work/2.$target.$name.$table.$n.log")" ]; then
        say "$table, $n frames, $target $name: the two passes counted differently"
        exit 1
      fi
    done
  done
done
[ -n "$twice" ] && say "every count the same in both passes"

# The counts, one line a table and column, for the table below.
for table in "${tables[@]}"; do
  read -r first last <<< "$(frames_of "$table")"
  planets=$(head -n 1 "$work/1.x86-64.avx2.$table.$first.out"),$(head -n 1 "$work/1.x86-64.avx2.$table.$last.out")
  for column in "${columns[@]}"; do
    target=${column%%:*}
    name=${column#*:}
    echo "$table $planets $first $last $column $(count_of "$work/1.$target.$name.$table.$first.log")" \
      "$(count_of "$work/1.$target.$name.$table.$last.log")"
  done
done > "$work/counts"

/usr/bin/python3 - "$work/counts" << 'EOF'
import sys
rows, columns, per_frame = [], [], {}
for line in open(sys.argv[1]):
    table, planets, first, last, column, c_first, c_last = line.split()
    if table not in rows:
        rows.append(table)
    if column not in columns:
        columns.append(column)
    per_frame[table, column] = (int(c_last) - int(c_first)) / (int(last) - int(first))
    per_frame[table, "planets"] = planets.split(",")
    per_frame[table, "frames"] = f"frames {int(first) + 1} to {last}"
    per_frame[table, "last"] = last

def title(column):
    target, name = column.split(":")
    return f"{target} {'plain loops' if name == 'plain' else name}"

def row_title(table):
    kind, n = table.split("-")
    if kind == "real":
        after_first, after_last = per_frame[table, "planets"]
        return (f"real run, seed {n} ({after_first} planets after the first frame, "
                f"{after_last} after frame {per_frame[table, 'last']})")
    return f"{n} planets on the bench's grid"

def mega(v):
    m = v / 1e6
    return f"{m:.3g} M" if m < 100 else f"{m:.0f} M"

# x86-64's AVX2 and baseline paths, then aarch64's, then the rest.
def rank(column):
    target, name = column.split(":")
    if target == "x86-64" and name in ("avx2", "baseline"):
        return (0, ("avx2", "baseline").index(name))
    if target == "aarch64":
        return (1, name == "plain")
    return (2, name == "plain")
columns.sort(key=rank)
for caption, cell in (
    ("instructions a frame", lambda t, c: mega(per_frame[t, c])),
    ("ratio to x86-64 avx2", lambda t, c: f"{per_frame[t, c] / per_frame[t, 'x86-64:avx2']:.2f}"),
):
    print(f"| {caption} | " + " | ".join(title(c) for c in columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    for t in rows:
        print(f"| {row_title(t)} | " + " | ".join(cell(t, c) for c in columns) + " |")
    print()
print("exact instructions a frame (" + "; ".join(f"{t}: {per_frame[t, 'frames']}" for t in rows) + "):")
for t in rows:
    print(f"  {t}: " + ", ".join(f"{title(c)} {per_frame[t, c]:.1f}" for c in columns))
EOF
