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
# only, every other patch on both (and on web as below), unless a line
# "# processors: ..." after
# its first names them (a fault of the second four of a pass, say, which
# only AVX2's pass of eight has). A test that takes over three minutes under
# qemu (the clean tree's slowest, the driver's step cases through every
# kernel path, takes under two) counts as one that crashed.
#
# With --web, a third time for the browser's edition: the copies configured
# as ./build.sh test-web configures its build with SIMD (emscripten, the
# unit tests on), each unit test run in a node process of its own, and the
# driver's tests that test-web runs against the node driver (the native
# driver they compare it with built once from the clean tree); its rows are
# the wasm and portable ones. A patch that touches only the wasm layer
# (wide_wasm.h, *_wasm.cpp), the browser's edition (src/editions/web: its
# window, frame, platform and page) or the page's packaging (packaging/web) is
# tried on web only, and one of the last two also runs the page tests
# there, in Chromium alone, on the copy packaged by
# packaging/make_web_package.sh (the build without SIMD beside it, built
# for that), unzipped, the one page copied apart, as test-web has them; a
# line "# processors: web" (or a list with web in it) sends any patch there.
# The other patches are not tried on web: the driver's step cases through
# the node driver's five paths take two and a half minutes a patch there
# (the unit tests four seconds), which for the forty-odd patches of every
# processor would add some forty minutes to the run on 15 cores.
#
# Why. A test that no fault can fail proves nothing; each of these was once
# made by hand, and kept here so that every change to the tests can be
# checked against all of them again. docs/performance.md's table of faults
# is this script's output.
#
# Usage: tests/mutations/run_mutations.sh [--aarch64] [--web] [--no-x86-64] [PATCH...]
# (all the patches by default; --no-x86-64 leaves the native processor out,
# to try the other two alone).
# TARVENNIX_MUTATION_WORKERS: how many builds run side by side (default: a
# worker for every five processors); TARVENNIX_MUTATION_JOBS: the
# processors they share (default: all of them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${TARVENNIX_MUTATION_JOBS:-$(nproc)}
workers=${TARVENNIX_MUTATION_WORKERS:-$(((jobs + 4) / 5))}

aarch64=0 web=0 x86=1
while [ $# -gt 0 ]; do
  case "$1" in
    --aarch64) aarch64=1 ;;
    --web) web=1 ;;
    --no-x86-64) x86=0 ;;
    *) break ;;
  esac
  shift
done
patches=("$@")
[ ${#patches[@]} -gt 0 ] || patches=("$here"/[0-9]*.patch)
for p in "${patches[@]}"; do
  [ -f "$p" ] || { echo "run_mutations: no such patch: $p" >&2; exit 2; }
done

# The processors this run tries: x86-64 (unless --no-x86-64), aarch64 with
# --aarch64, web with --web.
enabled() {
  case "$1" in
    x86-64) [ "$x86" -eq 1 ] ;;
    aarch64) [ "$aarch64" -eq 1 ] ;;
    web) [ "$web" -eq 1 ] ;;
    *) return 1 ;;
  esac
}
# The processors a patch is tried on, of those this run tries (see above).
processors_of() {
  local f on_x86=0 on_arm=0 on_web=0 named p
  named=$(sed -n '2s/^# processors: //p' "$1")
  if [ -n "$named" ]; then
    for p in $named; do
      ! enabled "$p" || echo "$p"
    done
    return
  fi
  for f in $(sed -n 's|^+++ b/||p' "$1"); do
    case "$f" in
      *wide_neon.h | *_neon.cpp) on_arm=1 ;;
      *wide_avx2.h | *wide_avx512.h | *wide_sse2.h | *_avx2.cpp | *_avx512.cpp | *_sse2.cpp) on_x86=1 ;;
      *wide_wasm.h | *_wasm.cpp | src/editions/web/* | packaging/web/*) on_web=1 ;;
      *) on_x86=1 on_arm=1 ;;
    esac
  done
  [ "$on_x86" -eq 0 ] || ! enabled x86-64 || echo x86-64
  [ "$on_arm" -eq 0 ] || ! enabled aarch64 || echo aarch64
  [ "$on_web" -eq 0 ] || ! enabled web || echo web
}
# Whether a patch tried on web runs the page tests there too: it touches
# the browser's edition (src/editions/web: its window, frame, platform and
# page) or what puts the page together (packaging/web), which only the page
# tests reach.
page_patch() {
  sed -n 's|^+++ b/||p' "$1" | grep -q '^\(src/editions/web/\|packaging/web/\)'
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
# On web: the unit tests for node and the node driver, and for a page patch
# the program for the page in both builds (with SIMD in $1, without in
# $1/../plain), which the page holds.
build() {
  local targets=(unit_tests driver_tests tarvennix-sim)
  case "${3:-}" in
    aarch64) ;;
    web)
      targets=(unit_tests tarvennix-sim)
      if [ "${4:-}" = page ]; then
        targets+=(tarvennix)
        cmake --build "$1/../plain" -j "$per_worker" --target tarvennix > "$2" 2>&1 || return 1
      fi
      ;;
    *) targets+=(gcc_slp_case) ;;
  esac
  cmake --build "$1" -j "$per_worker" --target "${targets[@]}" >> "$2" 2>&1
}

# How one test run in a process of its own ended (its program, name, exit
# status and output): nothing when it passed, else its name, with "(crash)"
# after it when it ended on a signal or timed out.
one_result() {
  local program=$1 name=$2 status=$3 out=$4
  [ "$status" -eq 0 ] && return
  if grep -qF "[  FAILED  ] $name" <<< "$out"; then
    echo "$program.$name"
  else
    echo "$program.$name (crash)"
  fi
}
export -f one_result

# One test of a cross-built program under qemu, as one_result reports it.
one_test_under_qemu() {
  local program=$1 name=$2 build=$3 out status=0
  out=$(timeout -s KILL 180 qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/tests/${program}_tests" --gtest_filter="$name" 2>&1) || status=$?
  one_result "$program" "$name" "$status" "$out"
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

# One test of the browser's edition, as one_test_under_qemu: a unit test
# under node, or a test of the native driver's (the clean tree's build,
# $native) against the node driver, as test-web runs them.
one_web_test() {
  local program=$1 name=$2 build=$3 native=$4 out status=0
  if [ "$program" = unit ]; then
    out=$(timeout -s KILL 300 node "$build/tests/unit_tests.js" --gtest_filter="$name" 2>&1) || status=$?
  else
    out=$(TARVENNIX_SIM_EXE="node $build/tarvennix-sim.js" timeout -s KILL 900 "$native/tests/driver_tests" \
      --gtest_filter="$name" 2>&1) || status=$?
  fi
  one_result "$program" "$name" "$status" "$out"
}
export -f one_web_test
# The driver's tests that test-web runs against the node driver.
web_driver_tests='CrossBuild.TheOther*:SimDriver.StepsFrames*:SimDriver.EveryNan*:SimDriver.ReadsValues*:SimDriver.BadInput*:LongRun.*'

# The page tests in Chromium (one engine): the builds packaged as
# ./build.sh web packages them, into the copy's dist/, the zip unpacked and
# the one page copied alone into a folder, as test-web has them. Writes the
# names of those that failed, "page.WebPage.Chromium.Name" a line.
run_page_tests() {
  local dir=$1 log=$2 version site
  version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' "$dir/src/CMakeLists.txt")
  rm -rf "$dir/page" "$dir/src/dist"
  mkdir -p "$dir/page/download"
  if ! (cd "$dir/src" && packaging/make_web_package.sh "$dir/build" "$dir/plain") > "$log.package" 2>&1 ||
    ! unzip -q "$dir/src/dist/tarvennix-$version-web.zip" -d "$dir/page"; then
    echo "page.(not packaged) (crash)"
    return
  fi
  site="$dir/page/tarvennix-$version-web"
  cp "$dir/src/dist/tarvennix-$version.html" "$dir/page/download/"
  timeout -s KILL 900 /usr/bin/python3 "$dir/src/tests/web/page_test.py" "$site" \
    "$dir/page/download/tarvennix-$version.html" --engines=chromium > "$log.page" 2>&1 || true
  if ! grep -q '^\[==========\] [0-9]* tests ran' "$log.page"; then
    echo "page.(no result) (crash)"
    return
  fi
  sed -n '/^\[  FAILED  \] [0-9]* tests, listed below:/,$s/^\[  FAILED  \] \(WebPage\.[^ ]*\)$/page.\1/p' "$log.page"
}

# The tests of a web build ($1; its clean native build beside it, in
# ../native): each unit test and each of the driver's in a process of its
# own, side by side; with a fourth argument "page", the page tests after.
run_tests_web() {
  local build=$1 log=$2 failed=$3 page=${4:-} dir native
  dir=$(dirname "$build")
  native="$dir/native"
  : > "$log.list"
  if ! timeout -s KILL 120 node "$build/tests/unit_tests.js" --gtest_list_tests > "$log.unit" 2> "$log" ||
    ! "$native/tests/driver_tests" --gtest_list_tests --gtest_filter="$web_driver_tests" > "$log.driver" 2>> "$log"; then
    echo "(no result)" > "$failed"
    return
  fi
  for program in unit driver; do
    awk -v program="$program" -v build="$build" -v native="$native" \
      '/^[^ ]/ { suite = $1; next } /^  [^ ]/ { print program, suite $1, build, native }' "$log.$program" >> "$log.list"
  done
  if ! grep -q '^unit ' "$log.list" || ! grep -q '^driver ' "$log.list"; then
    echo "(no result)" > "$failed"
    return
  fi
  xargs -P "$per_worker" -L 1 bash -c 'one_web_test "$@"' _ < "$log.list" | sort > "$failed"
  [ "$page" != page ] || run_page_tests "$dir" "$log" >> "$failed"
  echo "$(wc -l < "$log.list") tests passed or failed" > "$log"
}

# One worker: its copy of the tree, the clean build's tests, then its patches.
worker() {
  local processor=$1 w=$2
  shift 2
  local dir="$scratch/$processor-w$w"
  local src="$dir/src" build="$dir/build" results="$scratch/results/$processor"
  # Each copy is configured by its build's preset (CMakePresets.json) in a
  # folder of its own, without a compiler cache.
  local preset=release options=() tests=run_tests pages="" patch
  if [ "$processor" = aarch64 ]; then
    preset=arm64
    tests=run_tests_under_qemu
  fi
  mkdir -p "$dir"
  copy_tree "$src"
  if [ "$processor" = web ]; then
    # As ./build.sh test-web builds it (emcc's optimizer runs under node and
    # needs Debian's acorn): the build with SIMD and its tests, the build
    # without for the page only when a patch of the share needs the page;
    # and the native driver the node driver is compared with, built once
    # from the clean tree and never again.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    preset=web
    options=(-DTARVENNIX_TESTS=ON)
    tests=run_tests_web
    for patch in "$@"; do
      ! page_patch "$patch" || pages=page
    done
    if ! { cmake -S "$src" --preset release -B "$dir/native" -DCMAKE_CXX_COMPILER_LAUNCHER= &&
      cmake --build "$dir/native" -j "$per_worker" --target driver_tests tarvennix-sim; } > "$dir/native.log" 2>&1 ||
      { [ -n "$pages" ] && ! cmake -S "$src" --preset web-plain -B "$dir/plain" \
        -DCMAKE_CXX_COMPILER_LAUNCHER= >> "$dir/native.log" 2>&1; }; then
      echo "the clean tree's native driver or web build without SIMD did not build: $dir/native.log" > "$results/clean-$w"
      tail -n 20 "$dir/native.log" >> "$results/clean-$w"
      return
    fi
  fi
  if ! cmake -S "$src" --preset "$preset" -B "$build" -DCMAKE_CXX_COMPILER_LAUNCHER= "${options[@]}" \
    > "$dir/configure.log" 2>&1 || ! build "$build" "$dir/build.log" "$processor" "$pages"; then
    echo "the clean tree did not build for $processor: $dir/build.log" > "$results/clean-$w"
    tail -n 20 "$dir/build.log" >> "$results/clean-$w"
    return
  fi
  "$tests" "$build" "$dir/clean-tests.log" "$dir/clean-failed" "$pages"
  if [ -s "$dir/clean-failed" ]; then
    { echo "the clean tree fails tests on $processor:"; cat "$dir/clean-failed"; } > "$results/clean-$w"
    return
  fi
  local name page
  for patch in "$@"; do
    name=$(basename "$patch" .patch)
    page=""
    if [ "$processor" = web ] && page_patch "$patch"; then
      page=page
      touch "$results/$name.page"
    fi
    if ! patch -d "$src" -p1 --forward --quiet < "$patch" > "$results/$name.apply" 2>&1; then
      echo "does not apply" > "$results/$name.error"
      continue
    fi
    if build "$build" "$results/$name.build" "$processor" "$page"; then
      "$tests" "$build" "$results/$name.tests" "$results/$name.failed" "$page"
    else
      echo "does not build" > "$results/$name.error"
    fi
    patch -d "$src" -p1 -R --quiet < "$patch" > /dev/null 2>&1 ||
      { echo "could not be taken out again" >> "$results/$name.error"; return; }
  done
}

# Each processor in turn: its patches shared among the workers.
for processor in x86-64 aarch64 web; do
  enabled "$processor" || continue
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
web_rows=(Portable PortableNoOwnBlock Wasm WasmNoOwnBlock)
web_row_names=(portable portable-no-own-block wasm wasm-no-own-block)
# More than one processor: each report line names its own.
processors=0
for p in x86-64 aarch64 web; do
  ! enabled "$p" || processors=$((processors + 1))
done
survivors=()
tried=0

# What a patch failed on one processor, printed, and its cell of the table
# in cell; a fault that no test catches there is added to survivors.
report() {
  local name=$1 processor=$2 results="$scratch/results/$2"
  local rows row_names
  if [ "$processor" = aarch64 ]; then
    rows=("${arm_rows[@]}") row_names=("${arm_row_names[@]}")
  elif [ "$processor" = web ]; then
    rows=("${web_rows[@]}") row_names=("${web_row_names[@]}")
  else
    rows=("${x86_rows[@]}") row_names=("${x86_row_names[@]}")
  fi
  # A test of none of the rows: its name does not end in one of them.
  local row_ending
  row_ending="/\\($(IFS='|'; echo "${rows[*]}" | sed 's/|/\\|/g')\\)\\( \\|\$\\)"
  tried=$((tried + 1))
  local label=""
  [ "$processors" -eq 1 ] || label="$processor: "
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
  # Per kernel row, then the rest of the unit tests, the driver's and, on
  # web for a page patch, the page tests.
  local counts=() crashes=() r i c other driver page=-1 line
  for r in "${rows[@]}"; do
    counts+=("$(grep -c "^unit\.[^ ]*/$r\( \|$\)" "$failed" || true)")
    crashes+=("$(grep -c "^unit\.[^ ]*/$r (crash)" "$failed" || true)")
  done
  other=$(grep '^unit\.' "$failed" | grep -vc "$row_ending" || true)
  driver=$(grep -c '^driver\.' "$failed" || true)
  [ ! -e "$results/$name.page" ] || page=$(grep -c '^page\.' "$failed" || true)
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
  [ "$page" -lt 0 ] || cell+=" / page $page"
  line+="; other unit tests $other; driver $driver"
  [ "$page" -lt 0 ] || line+="; page $page"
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
  if [ "$page" -gt 0 ]; then
    cell+=", and the page tests' ($(grep '^page\.' "$failed" | sed 's/^page\.//; s/ (crash)//' | paste -sd ' ' |
      sed 's/ /, /g'))"
  fi
}

table=()
echo
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  what=$(sed -n '1s/^# *//p' "$patch")
  echo "== $name: $what"
  row="| $what |"
  for processor in x86-64 aarch64 web; do
    enabled "$processor" || continue
    cell="(not this processor's)"
    [ "$processor" != web ] || cell="(not tried on web)"
    if [[ $(processors_of "$patch") == *"$processor"* ]]; then
      report "$name" "$processor"
    fi
    row+=" $cell |"
  done
  table+=("$row")
done

elapsed=$(($(date +%s) - started))
echo
rows_of() { local IFS=/; echo "$*" | sed 's|/| / |g'; }
words=() heads=()
if enabled x86-64; then
  words+=("$( [ "$processors" -eq 1 ] || echo "on x86-64 ")$(rows_of "${x86_row_names[@]}")")
  heads+=("x86-64")
fi
if enabled aarch64; then
  words+=("on aarch64 $(rows_of "${arm_row_names[@]}")")
  heads+=("aarch64 (under qemu)")
fi
if enabled web; then
  words+=("on web $(rows_of "${web_row_names[@]}"), then the page tests in Chromium where a page patch ran them")
  heads+=("web (under node; the page in Chromium)")
fi
echo "The table (failing unit tests on the rows $(IFS=';'; echo "${words[*]}" | sed 's/;/; /g')):"
echo
if [ "$processors" -gt 1 ]; then
  echo "| fault | $(IFS='|'; echo "${heads[*]}" | sed 's/|/ | /g') |"
  echo "|---$(printf '|---%.0s' "${heads[@]}")|"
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
