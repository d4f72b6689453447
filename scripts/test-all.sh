#!/usr/bin/env bash
# Every test, in stages:
#   format       the C++ sources laid out as .clang-format says
#                (scripts/check-format.sh)
#   build        the g++ build, warnings as errors
#   unit         its unit tests (every ctest test not labelled sql or build)
#   rules        checks of the build's own rules: install with DESTDIR and
#                --prefix, a BUILD_TESTING=OFF configure without GoogleTest,
#                released scripts unchanged, the header fetch (label build)
#   sql          the SQL tests against a throwaway PostgreSQL 18 (label sql)
#   installcheck the installcheck target, against a throwaway server standing
#                in for a user's
#   sanitizer    a clang build with AddressSanitizer (leak detection on) and
#                UndefinedBehaviorSanitizer, and the unit tests in it
#   fuzz         each fuzz target for FUZZ_SECONDS (default 60) seconds,
#                FUZZ_JOBS at a time (scripts/run-fuzzers.sh)
# A stage whose build failed is not run; the others run whatever failed
# before. Ends with a summary of the stages and one verdict line,
#   test-all: N passed, M failed in TIME (STAGES...)
# and exits 0 only when every stage passed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sanitize_build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

bash "$root/scripts/install-deps.sh"

summary=()
passed=()
failed=()
not_run=()
detail=""

# stage NAME COMMAND...: runs one stage and records its outcome; COMMAND
# may set `detail` to a few words for the summary.
stage() {
  local name=$1 start=$SECONDS result
  shift
  echo "== $name"
  detail=""
  if "$@"; then
    result=ok
    passed+=("$name")
  else
    result=FAILED
    failed+=("$name")
  fi
  summary+=("$(printf '%-13s %-7s %5ss  %s' "$name" "$result" $((SECONDS - start)) "$detail")")
}

skip() {
  not_run+=("$1")
  summary+=("$(printf '%-13s %-7s %5s   %s' "$1" "not run" "" "$2")")
}

# ctest_stage LOG CTEST_ARGS...: ctest with its output shown and kept; the
# detail is the number of tests, and of those skipped, whose reasons it
# prints. A label without tests is a failure.
ctest_stage() {
  local log="$logs/$1" status=0
  shift
  ctest --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log" || status=$?
  detail="$(sed -n -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2 tests, \1 failed/p' "$log" | tail -n 1)"
  local skipped
  skipped=$(grep -c ' (Skipped)$' "$log" || true)
  if (( skipped > 0 )); then
    detail+=", $skipped skipped"
    # ctest shows no output of a skipped test: the reasons, from its record
    # of the run (CTEST_ARGS start with --test-dir DIR).
    echo "why tests were skipped:"
    awk '!/SKIPPED|skipped:|^testbed:   / { keep = 0 } /SKIPPED|skipped:/ { keep = 1 } keep && !seen[$0]++ { print "  " $0 }' \
      "$2/Testing/Temporary/LastTest.log"
  fi
  return "$status"
}

build_gcc() {
  detail="g++, warnings as errors"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALE_WERROR=ON || return
  cmake --build "$build" -j "$jobs"
}

check_format() {
  local status=0
  bash "$root/scripts/check-format.sh" 2>&1 | tee "$logs/format" || status=$?
  detail="$(tail -n 1 "$logs/format")"
  return "$status"
}

installcheck() {
  detail="against a throwaway server"
  bash "$root/test/testbed.sh" --build-dir "$build" -- cmake --build "$build" --target installcheck
}

sanitizer() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVALE_BUILD_EXTENSION=OFF -DQUORVALE_FUZZ=ON -DQUORVALE_WERROR=ON \
    && cmake --build "$sanitize_build" -j "$jobs" || { sanitizer_built=no; return 1; }
  ctest_stage sanitizer --test-dir "$sanitize_build" -j "$jobs" -LE "$not_unit"
}

fuzz() {
  local status=0
  bash "$root/scripts/run-fuzzers.sh" "$sanitize_build" "$fuzz_seconds" 2>&1 | tee "$logs/fuzz" || status=$?
  detail="$(sed -n 's/^fuzz: \([0-9]*\) targets passed, \([0-9]*\) failed$/\1 targets passed, \2 failed/p' "$logs/fuzz"), ${fuzz_seconds}s each"
  return "$status"
}

# Every test that is neither an SQL test nor a check of the build's rules
# counts as a unit test, labelled or not.
not_unit='^(sql|build)$'
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

stage format check_format
stage build build_gcc
if [[ ${failed[*]:-} != *build* ]]; then
  stage unit ctest_stage unit --test-dir "$build" -j "$jobs" -LE "$not_unit"
  stage rules ctest_stage rules --test-dir "$build" -j "$jobs" -L build
  stage sql ctest_stage sql --test-dir "$build" -j "$jobs" -L sql
  stage installcheck installcheck
else
  for name in unit rules sql installcheck; do skip "$name" "the g++ build failed"; done
fi

sanitizer_built=yes
stage sanitizer sanitizer
if [[ $sanitizer_built == yes ]]; then
  stage fuzz fuzz
else
  skip fuzz "the clang build failed"
fi

elapsed=$(printf '%dm%02ds' $((SECONDS / 60)) $((SECONDS % 60)))
echo "== summary"
printf '%s\n' "${summary[@]}"
verdict="test-all: ${#passed[@]} passed, ${#failed[@]} failed"
[[ ${#not_run[@]} -eq 0 ]] || verdict+=", ${#not_run[@]} not run"
verdict+=" in $elapsed (passed: ${passed[*]:-none}"
[[ ${#failed[@]} -eq 0 ]] || verdict+="; failed: ${failed[*]}"
[[ ${#not_run[@]} -eq 0 ]] || verdict+="; not run: ${not_run[*]}"
echo "$verdict)"
[[ ${#failed[@]} -eq 0 && ${#not_run[@]} -eq 0 ]]
