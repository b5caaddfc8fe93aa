#!/usr/bin/env bash
# The deliberate faults, each tried against the tests.
#
# What. Every patch here (NN-name.patch: a first line that says what the
# fault is, then the diff) is one fault put into the program on purpose. For
# each, this builds the tree with that patch alone and runs the unit tests
# and the driver's tests (among them its step cases through every kernel
# path); it reports how many tests the fault fails, on each kernel row where
# the test runs on each, and which faults no test catches. Exit status 1 when
# a fault survives (or a patch does not apply or build), 0 when every fault
# is caught.
#
# How. The tree (tracked files and new ones, as they are now, not only as
# committed) is copied into scratch folders outside it, one per worker, each
# configured and built once, without a compiler cache; the clean copy's tests
# must pass first. Then each worker takes its share of the patches in turn:
# applies one, builds again (only what the patch touches recompiles), runs
# the tests, and takes the patch out again. The working tree is never
# touched.
#
# With --aarch64, the same is done a second time for 64-bit ARM: the copies
# cross-built with tools/arm64/aarch64-linux-gnu.cmake, and each test of the
# unit and driver programs run in a process of its own under qemu-aarch64
# (the driver's tarvennix-sim started by the kernel's binfmt entry for qemu,
# which ./build.sh registers). A patch that touches only one processor's
# layer (wide_neon.h; wide_avx2.h, wide_avx512.h, wide_sse2.h) is tried on that processor
# only, every other patch on both, unless a line "# processors: ..." after
# its first names them (a fault of the second four of a pass, say, which
# only AVX2's pass of eight has). A test that takes over three minutes under
# qemu (the clean tree's slowest, the driver's step cases through every
# kernel path, takes under two) counts as one that crashed.
#
# Why. A test that no fault can fail proves nothing; each of these was once
# made by hand, and kept here so that every change to the tests can be
# checked against all of them again. docs/performance.md's table of faults
# is this script's output.
#
# Usage: tests/mutations/run_mutations.sh [--aarch64] [PATCH...]   (all of them by default)
# TARVENNIX_MUTATION_WORKERS: how many builds run side by side (default: a
# worker for every five processors).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=$(nproc)
workers=${TARVENNIX_MUTATION_WORKERS:-$(((jobs + 4) / 5))}

aarch64=0
if [ "${1:-}" = --aarch64 ]; then
  aarch64=1
  shift
fi
patches=("$@")
[ ${#patches[@]} -gt 0 ] || patches=("$here"/[0-9]*.patch)
for p in "${patches[@]}"; do
  [ -f "$p" ] || { echo "run_mutations: no such patch: $p" >&2; exit 2; }
done

# The processors a patch is tried on: x86-64, aarch64 or both (see above).
processors_of() {
  local f x86=0 arm=0 named
  named=$(sed -n '2s/^# processors: //p' "$1")
  if [ -n "$named" ]; then
    tr ' ' '\n' <<< "$named" | grep -x "x86-64\|aarch64" | { [ "$aarch64" -eq 1 ] && cat || grep -vx aarch64; } || true
    return
  fi
  for f in $(sed -n 's|^+++ b/||p' "$1"); do
    case "$f" in
      *wide_neon.h | *_neon.cpp) arm=1 ;;
      *wide_avx2.h | *wide_avx512.h | *wide_sse2.h | *_avx2.cpp | *_avx512.cpp | *_sse2.cpp) x86=1 ;;
      *) x86=1 arm=1 ;;
    esac
  done
  [ "$x86" -eq 0 ] || echo x86-64
  [ "$arm" -eq 0 ] || [ "$aarch64" -eq 0 ] || echo aarch64
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvennix-mutations-XXXXXX")
pids=()
# Interrupted, the workers this started are ended (by their process ids)
# before their folders go.
trap '[ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2> /dev/null || true; wait; rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
started=$(date +%s)

# The copy of the tree: what git knows of it, new files included, without
# the build folders.
copy_tree() {
  mkdir -p "$1"
  if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$1"
  else
    (cd "$root" && tar --exclude='./build*' --exclude='./dist' -cf - .) | tar -xf - -C "$1"
  fi
}

# What the unit and driver tests run: their programs, the driver, and the
# reduced compiler-fault case (a unit test of its own on x86-64).
build() {
  local targets=(unit_tests driver_tests tarvennix-sim)
  [ "${3:-}" = aarch64 ] || targets+=(gcc_slp_case)
  cmake --build "$1" -j "$per_worker" --target "${targets[@]}" > "$2" 2>&1
}

# One test of a cross-built program under qemu: its name, with "(crash)"
# after it when it ended on a signal or timed out, if it failed.
one_test_under_qemu() {
  local program=$1 name=$2 build=$3 out status=0
  out=$(timeout -s KILL 180 qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/tests/${program}_tests" --gtest_filter="$name" 2>&1) || status=$?
  [ "$status" -eq 0 ] && return
  if grep -qF "[  FAILED  ] $name" <<< "$out"; then
    echo "$program.$name"
  else
    echo "$program.$name (crash)"
  fi
}
export -f one_test_under_qemu

# Runs the tests of a build; writes the names of those that failed, one a
# line, with "(crash)" after a test that ended on a signal or timed out.
run_tests() {
  local build=$1 log=$2 failed=$3
  ctest --test-dir "$build" -R '^(unit|driver)\.' -j "$per_worker" --timeout 300 > "$log" 2>&1 || true
  if ! grep -q 'tests passed' "$log"; then
    echo "(no result)" > "$failed"
    return
  fi
  # The list after "The following tests FAILED:", a test a line: its number,
  # its name (GoogleTest's parameter after it) and how it ended.
  sed -n '/^The following tests FAILED:/,$p' "$log" |
    sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\).* (\([^()]*\))$/\1 \2/p' |
    awk '{ name = $1; $1 = ""; sub(/^ /, ""); print name ($0 == "Failed" ? "" : " (crash)") }' > "$failed"
}

# The same for a cross-built copy: each test (as GoogleTest lists them) in a
# process of its own under qemu, as CTest runs the native ones.
run_tests_under_qemu() {
  local build=$1 log=$2 failed=$3 program
  : > "$log.list"
  for program in unit driver; do
    if ! timeout -s KILL 120 qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/tests/${program}_tests" --gtest_list_tests > "$log.$program" 2> "$log"; then
      echo "(no result)" > "$failed"
      return
    fi
    awk -v program="$program" -v build="$build" '/^[^ ]/ { suite = $1; next } /^  [^ ]/ { print program, suite $1, build }' \
      "$log.$program" >> "$log.list"
  done
  if [ ! -s "$log.list" ]; then
    echo "(no result)" > "$failed"
    return
  fi
  xargs -P "$per_worker" -L 1 bash -c 'one_test_under_qemu "$@"' _ < "$log.list" | sort > "$failed"
  echo "$(wc -l < "$log.list") tests passed or failed" > "$log"
}

# One worker: its copy of the tree, the clean build's tests, then its patches.
worker() {
  local processor=$1 w=$2
  shift 2
  local dir="$scratch/$processor-w$w"
  local src="$dir/src" build="$dir/build" results="$scratch/results/$processor"
  local options=() tests=run_tests
  if [ "$processor" = aarch64 ]; then
    options=(-DCMAKE_TOOLCHAIN_FILE="$src/tools/arm64/aarch64-linux-gnu.cmake")
    tests=run_tests_under_qemu
  fi
  mkdir -p "$dir"
  copy_tree "$src"
  if ! cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER= "${options[@]}" \
    > "$dir/configure.log" 2>&1 || ! build "$build" "$dir/build.log" "$processor"; then
    echo "the clean tree did not build for $processor: $dir/build.log" > "$results/clean-$w"
    tail -n 20 "$dir/build.log" >> "$results/clean-$w"
    return
  fi
  "$tests" "$build" "$dir/clean-tests.log" "$dir/clean-failed"
  if [ -s "$dir/clean-failed" ]; then
    { echo "the clean tree fails tests on $processor:"; cat "$dir/clean-failed"; } > "$results/clean-$w"
    return
  fi
  local patch name
  for patch in "$@"; do
    name=$(basename "$patch" .patch)
    if ! patch -d "$src" -p1 --forward --quiet < "$patch" > "$results/$name.apply" 2>&1; then
      echo "does not apply" > "$results/$name.error"
      continue
    fi
    if build "$build" "$results/$name.build" "$processor"; then
      "$tests" "$build" "$results/$name.tests" "$results/$name.failed"
    else
      echo "does not build" > "$results/$name.error"
    fi
    patch -d "$src" -p1 -R --quiet < "$patch" > /dev/null 2>&1 ||
      { echo "could not be taken out again" >> "$results/$name.error"; return; }
  done
}

# Each processor in turn: its patches shared among the workers.
for processor in x86-64 aarch64; do
  [ "$processor" = x86-64 ] || [ "$aarch64" -eq 1 ] || continue
  mine=()
  for p in "${patches[@]}"; do
    [[ $(processors_of "$p") == *"$processor"* ]] && mine+=("$p")
  done
  [ ${#mine[@]} -gt 0 ] || continue
  n=$workers
  [ "$n" -le ${#mine[@]} ] || n=${#mine[@]}
  per_worker=$(((jobs + n - 1) / n))
  mkdir -p "$scratch/results/$processor"
  echo "Faults to try on $processor: ${#mine[@]}, in $n builds side by side ($per_worker jobs each)"
  for ((w = 0; w < n; ++w)); do
    share=()
    for ((i = w; i < ${#mine[@]}; i += n)); do share+=("${mine[i]}"); done
    worker "$processor" "$w" "${share[@]}" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  pids=()
  status=0
  for clean in "$scratch/results/$processor"/clean-*; do
    [ -e "$clean" ] || continue
    cat "$clean" >&2
    status=1
  done
  [ "$status" -eq 0 ] || exit 1
done

# The kernel rows of each processor, as the tests' names end for each.
x86_rows=(Baseline Sse2 Sse2NoOwnBlock Avx2 Avx2ByConversion Avx2NoOwnBlock Avx512 Avx512ByConversion Avx512NoOwnBlock)
x86_row_names=(baseline sse2 sse2-no-own-block avx2 avx2-by-conversion avx2-no-own-block avx512 avx512-by-conversion
  avx512-no-own-block)
arm_rows=(Baseline Neon NeonNoOwnBlock)
arm_row_names=(baseline neon neon-no-own-block)
survivors=()
tried=0

# What a patch failed on one processor, printed, and its cell of the table
# in cell; a fault that no test catches there is added to survivors.
report() {
  local name=$1 processor=$2 results="$scratch/results/$2"
  local rows row_names
  if [ "$processor" = aarch64 ]; then
    rows=("${arm_rows[@]}") row_names=("${arm_row_names[@]}")
  else
    rows=("${x86_rows[@]}") row_names=("${x86_row_names[@]}")
  fi
  # A test of none of the rows: its name does not end in one of them.
  local row_ending
  row_ending="/\\($(IFS='|'; echo "${rows[*]}" | sed 's/|/\\|/g')\\)\\( \\|\$\\)"
  tried=$((tried + 1))
  local label=""
  [ "$aarch64" -eq 0 ] || label="$processor: "
  if [ -e "$results/$name.error" ]; then
    echo "   ${label}$(cat "$results/$name.error")"
    survivors+=("$name on $processor ($(head -n 1 "$results/$name.error"))")
    cell=$(head -n 1 "$results/$name.error")
    return
  fi
  local failed="$results/$name.failed"
  if [ ! -e "$failed" ]; then
    echo "   ${label}not tried: its worker stopped before it"
    survivors+=("$name on $processor (not tried)")
    cell="not tried"
    return
  fi
  if grep -qx '(no result)' "$failed"; then
    echo "   ${label}the tests gave no result; the end of their log:"
    tail -n 15 "$results/$name.tests" | sed 's/^/   /'
    survivors+=("$name on $processor (no result)")
    cell="no result"
    return
  fi
  local total
  total=$(wc -l < "$failed")
  if [ "$total" -eq 0 ]; then
    echo "   ${label}SURVIVES: no test fails"
    survivors+=("$name on $processor")
    cell="none: survives"
    return
  fi
  # Per kernel row, then the rest of the unit tests and the driver's.
  local counts=() crashes=() r i c other driver line
  for r in "${rows[@]}"; do
    counts+=("$(grep -c "^unit\.[^ ]*/$r\( \|$\)" "$failed" || true)")
    crashes+=("$(grep -c "^unit\.[^ ]*/$r (crash)" "$failed" || true)")
  done
  other=$(grep '^unit\.' "$failed" | grep -vc "$row_ending" || true)
  driver=$(grep -c '^driver\.' "$failed" || true)
  line="   ${label}$total failing:"
  cell=""
  for i in "${!rows[@]}"; do
    line+=" ${row_names[i]} ${counts[i]}"
    [ "${crashes[i]}" -eq 0 ] || line+=" (${crashes[i]} crashed)"
    [ "$i" -eq $((${#rows[@]} - 1)) ] || line+=","
    c=${counts[i]}
    if [ "${crashes[i]}" -eq "${counts[i]}" ] && [ "${counts[i]}" -gt 0 ]; then
      c="${counts[i]}, all crashed"
    elif [ "${crashes[i]}" -gt 0 ]; then
      c="${counts[i]}, ${crashes[i]} crashed"
    fi
    cell+="${cell:+ / }$c"
  done
  line+="; other unit tests $other; driver $driver"
  echo "$line"
  sed 's/^/     /' "$failed"
  if [ "$other" -gt 0 ]; then
    cell+=", and $other other unit test$([ "$other" -eq 1 ] || echo s) ($(grep '^unit\.' "$failed" |
      grep -v "$row_ending" | sed 's/^unit\.//; s/ (crash)/@crashed/' |
      paste -sd ' ' | sed 's/ /, /g; s/@crashed/ (crashed)/g'))"
  fi
  if [ "$driver" -gt 0 ]; then
    cell+=", and the driver's ($(grep '^driver\.' "$failed" | sed 's/^driver\.//; s/ (crash)/@crashed/' | paste -sd ' ' |
      sed 's/ /, /g; s/@crashed/ (crashed)/g'))"
  fi
}

table=()
echo
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  what=$(sed -n '1s/^# *//p' "$patch")
  echo "== $name: $what"
  row="| $what |"
  for processor in x86-64 aarch64; do
    [ "$processor" = x86-64 ] || [ "$aarch64" -eq 1 ] || continue
    cell="(not this processor's)"
    if [[ $(processors_of "$patch") == *"$processor"* ]]; then
      report "$name" "$processor"
    fi
    row+=" $cell |"
  done
  table+=("$row")
done

elapsed=$(($(date +%s) - started))
echo
echo "The table (failing unit tests on the rows $(IFS=/; echo "${x86_row_names[*]}" | sed 's|/| / |g')$(
  [ "$aarch64" -eq 0 ] || echo "; on aarch64 $(IFS=/; echo "${arm_row_names[*]}" | sed 's|/| / |g')")):"
echo
if [ "$aarch64" -eq 1 ]; then
  echo "| fault | x86-64 | aarch64 (under qemu) |"
  echo "|---|---|---|"
else
  echo "| fault | failing tests |"
  echo "|---|---|"
fi
printf '%s\n' "${table[@]}"
echo
echo "Faults tried: ${#patches[@]} ($tried patch and processor pairs), caught: $((tried - ${#survivors[@]})) of the pairs, in $((elapsed / 60)) min $((elapsed % 60)) s"
if [ ${#survivors[@]} -gt 0 ]; then
  echo "Not caught by any test:"
  printf '  %s\n' "${survivors[@]}"
  exit 1
fi
