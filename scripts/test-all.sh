#!/usr/bin/env bash
# Every test: the unit tests and the SQL tests against a throwaway
# PostgreSQL 18 server (g++ build), then the unit tests again under
# AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer, and
# each fuzz target for FUZZ_SECONDS (default 60) seconds (clang build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sanitize_build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

echo "== build and test (g++)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
CC=clang CXX=clang++ cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVALE_BUILD_EXTENSION=OFF -DQUORVALE_FUZZ=ON
cmake --build "$sanitize_build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$sanitize_build" --output-on-failure -j "$jobs" -L unit

echo "== fuzz targets, ${fuzz_seconds}s each"
bash "$root/scripts/run-fuzzers.sh" "$sanitize_build" "$fuzz_seconds"
