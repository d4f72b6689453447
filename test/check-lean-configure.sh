#!/usr/bin/env bash
# A configure with BUILD_TESTING=OFF needs neither GoogleTest nor Google
# Benchmark, and generates the library without any test target. The packages
# are hidden from CMake; that they are hidden indeed is shown by the same
# view failing with BUILD_TESTING=ON.
#   check-lean-configure.sh SOURCE_DIR SCRATCH_DIR [CMAKE_ARGS...]
set -euo pipefail
source_dir=${1:?usage: check-lean-configure.sh SOURCE_DIR SCRATCH_DIR [CMAKE_ARGS...]}
scratch=${2:?}
shift 2
rm -rf "$scratch" && mkdir -p "$scratch"
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

if ! cmake -S "$source_dir" -B "$scratch/lean" -G Ninja -DBUILD_TESTING=OFF "${hidden[@]}" "$@" \
     >"$scratch/lean.log" 2>&1; then
  cat "$scratch/lean.log"
  echo "check-lean-configure: the configure with BUILD_TESTING=OFF failed" >&2
  exit 1
fi
targets=$(ninja -C "$scratch/lean" -t targets all | sed 's/:.*//')
status=0
grep -qx quorvale_pg.so <<<"$targets" || { echo "check-lean-configure: no quorvale_pg.so target" >&2; status=1; }
if grep -E '(^|/)(fuzz_|bench_)[^/]*$|_test$|gtest' <<<"$targets"; then
  echo "check-lean-configure: test targets in a BUILD_TESTING=OFF build (above)" >&2
  status=1
fi
grep -q 'installcheck' <<<"$targets" || { echo "check-lean-configure: no installcheck target" >&2; status=1; }

if cmake -S "$source_dir" -B "$scratch/full" -G Ninja -DBUILD_TESTING=ON "${hidden[@]}" "$@" \
     >"$scratch/full.log" 2>&1; then
  echo "check-lean-configure: GoogleTest was not hidden: BUILD_TESTING=ON configured without it" >&2
  status=1
fi
rm -rf "$scratch"
exit "$status"
