# Sourced by the runners of another build's tests (tools/windows/
# test_under_wine.sh, tools/arm64/test_under_qemu.sh): runs GoogleTest
# programs one after another, each within a time limit, and adds up their
# results.
#   suite NAME SECONDS COMMAND...   runs one, shows its output
#   suites_end LABEL                prints "LABEL: N passed, N failed", fails on any failure
# SUITE_LOGS (a folder) keeps each program's log there; SUITE_FILTER (a
# GoogleTest filter) runs only the matching tests of each program. Every
# process a suite starts is killed with SIGKILL at its limit: an emulated
# process may ignore a gentler signal.
suite_passed=0
suite_failed=0
suite_logs=${SUITE_LOGS:-$(mktemp -d)}
mkdir -p "$suite_logs"

suite() {
  local name=$1 limit=$2
  shift 2
  echo "== $name"
  local status=0 log="$suite_logs/$name.log"
  local filter=()
  [ -z "${SUITE_FILTER:-}" ] || filter=("--gtest_filter=$SUITE_FILTER")
  timeout -s KILL "$limit" "$@" "${filter[@]}" > "$log" 2>&1 || status=$?
  cat "$log"
  local ok bad
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$log" | tail -n 1)
  suite_passed=$((suite_passed + ${ok:-0}))
  suite_failed=$((suite_failed + ${bad:-0}))
  if [ "$status" -eq 137 ]; then
    echo "$name did not finish within $limit s" >&2
    suite_failed=$((suite_failed + 1))
  elif [ "$status" -ne 0 ] && [ -z "$bad" ]; then
    echo "$name ended with status $status" >&2
    suite_failed=$((suite_failed + 1))
  fi
}

suites_end() {
  [ -n "${SUITE_LOGS:-}" ] || rm -rf "$suite_logs"
  echo "$1: $suite_passed passed, $suite_failed failed"
  [ "$suite_failed" -eq 0 ]
}
