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
# Why. A test that no fault can fail proves nothing; each of these was once
# made by hand, and kept here so that every change to the tests can be
# checked against all of them again. docs/performance.md's table of faults
# is this script's output.
#
# Usage: tests/mutations/run_mutations.sh [PATCH...]   (all of them by default)
# TARVENNIX_MUTATION_WORKERS: how many builds run side by side (default: a
# worker for every five processors).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=$(nproc)
workers=${TARVENNIX_MUTATION_WORKERS:-$(((jobs + 4) / 5))}

patches=("$@")
[ ${#patches[@]} -gt 0 ] || patches=("$here"/[0-9]*.patch)
for p in "${patches[@]}"; do
  [ -f "$p" ] || { echo "run_mutations: no such patch: $p" >&2; exit 2; }
done
[ "$workers" -le ${#patches[@]} ] || workers=${#patches[@]}
[ "$workers" -ge 1 ] || workers=1
per_worker=$(((jobs + workers - 1) / workers))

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

build() {
  cmake --build "$1" -j "$per_worker" --target unit_tests driver_tests tarvennix-sim > "$2" 2>&1
}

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

# One worker: its copy of the tree, the clean build's tests, then its patches.
worker() {
  local w=$1
  shift
  local src="$scratch/w$w/src" build="$scratch/w$w/build" results="$scratch/results"
  copy_tree "$src"
  if ! cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER= \
    > "$scratch/w$w/configure.log" 2>&1 || ! build "$build" "$scratch/w$w/build.log"; then
    echo "the clean tree did not build: $scratch/w$w/build.log" > "$results/clean-$w"
    tail -n 20 "$scratch/w$w/build.log" >> "$results/clean-$w"
    return
  fi
  run_tests "$build" "$scratch/w$w/clean-tests.log" "$scratch/w$w/clean-failed"
  if [ -s "$scratch/w$w/clean-failed" ]; then
    { echo "the clean tree fails tests:"; cat "$scratch/w$w/clean-failed"; } > "$results/clean-$w"
    return
  fi
  local patch name
  for patch in "$@"; do
    name=$(basename "$patch" .patch)
    if ! patch -d "$src" -p1 --forward --quiet < "$patch" > "$results/$name.apply" 2>&1; then
      echo "does not apply" > "$results/$name.error"
      continue
    fi
    if build "$build" "$results/$name.build"; then
      run_tests "$build" "$results/$name.tests" "$results/$name.failed"
    else
      echo "does not build" > "$results/$name.error"
    fi
    patch -d "$src" -p1 -R --quiet < "$patch" > /dev/null 2>&1 ||
      { echo "could not be taken out again" >> "$results/$name.error"; return; }
  done
}

mkdir -p "$scratch/results"
echo "Faults to try: ${#patches[@]}, in $workers builds side by side ($per_worker jobs each)"
for ((w = 0; w < workers; ++w)); do
  share=()
  for ((i = w; i < ${#patches[@]}; i += workers)); do share+=("${patches[i]}"); done
  worker "$w" "${share[@]}" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
pids=()

status=0
for clean in "$scratch"/results/clean-*; do
  [ -e "$clean" ] || continue
  cat "$clean" >&2
  status=1
done
[ "$status" -eq 0 ] || exit 1

# The kernel rows, as the tests' names end for each.
rows=(Baseline Sse2 Sse2NoOwnBlock Avx2 Avx2ByConversion Avx2NoOwnBlock)
row_names=(baseline sse2 sse2-no-own-block avx2 avx2-by-conversion avx2-no-own-block)
# A test of none of the rows: its name does not end in one of them.
row_ending="/\\($(IFS='|'; echo "${rows[*]}" | sed 's/|/\\|/g')\\)\\( \\|\$\\)"
survivors=()
table=()
echo
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  what=$(sed -n '1s/^# *//p' "$patch")
  echo "== $name: $what"
  if [ -e "$scratch/results/$name.error" ]; then
    echo "   $(cat "$scratch/results/$name.error")"
    survivors+=("$name ($(head -n 1 "$scratch/results/$name.error"))")
    table+=("| $what | $(head -n 1 "$scratch/results/$name.error") |")
    continue
  fi
  failed="$scratch/results/$name.failed"
  if [ ! -e "$failed" ]; then
    echo "   not tried: its worker stopped before it"
    survivors+=("$name (not tried)")
    table+=("| $what | not tried |")
    continue
  fi
  if grep -qx '(no result)' "$failed"; then
    echo "   the tests gave no result; the end of their log:"
    tail -n 15 "$scratch/results/$name.tests" | sed 's/^/   /'
    survivors+=("$name (no result)")
    table+=("| $what | no result |")
    continue
  fi
  total=$(wc -l < "$failed")
  if [ "$total" -eq 0 ]; then
    echo "   SURVIVES: no test fails"
    survivors+=("$name")
    table+=("| $what | none: survives |")
    continue
  fi
  # Per kernel row, then the rest of the unit tests and the driver's.
  counts=()
  crashes=()
  for r in "${rows[@]}"; do
    counts+=("$(grep -c "^unit\.[^ ]*/$r\( \|$\)" "$failed" || true)")
    crashes+=("$(grep -c "^unit\.[^ ]*/$r (crash)" "$failed" || true)")
  done
  other=$(grep '^unit\.' "$failed" | grep -vc "$row_ending" || true)
  driver=$(grep -c '^driver\.' "$failed" || true)
  line="   $total failing:"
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
      grep -v "$row_ending" | sed 's/^unit\.//; s/ (crash)/, crashed/' |
      paste -sd ' ' | sed 's/ /, /g'))"
  fi
  if [ "$driver" -gt 0 ]; then
    cell+=", and the driver's ($(grep '^driver\.' "$failed" | sed 's/^driver\.//; s/ (crash)/, crashed/' | paste -sd ' ' | sed 's/ /, /g'))"
  fi
  table+=("| $what | $cell |")
done

elapsed=$(($(date +%s) - started))
echo
echo "The table (failing unit tests on the rows $(IFS=/; echo "${row_names[*]}" | sed 's|/| / |g')):"
echo
echo "| fault | failing tests |"
echo "|---|---|"
printf '%s\n' "${table[@]}"
echo
echo "Faults tried: ${#patches[@]}, caught: $((${#patches[@]} - ${#survivors[@]})), in $((elapsed / 60)) min $((elapsed % 60)) s"
if [ ${#survivors[@]} -gt 0 ]; then
  echo "Not caught by any test:"
  printf '  %s\n' "${survivors[@]}"
  exit 1
fi
