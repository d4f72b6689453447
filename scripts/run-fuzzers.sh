#!/usr/bin/env bash
# Runs every fuzz target of a QUORVALE_FUZZ build for SECONDS seconds each,
# from its seed corpus when it has one, FUZZ_JOBS targets at a time (default:
# the number of cores, at most 4). New corpus entries go to a temporary
# folder, so the tree is not changed; the input of a crash, leak or timeout
# is kept in BUILD_DIR/fuzz-artifacts/TARGET/.
#   run-fuzzers.sh BUILD_DIR SECONDS
# The last line is "fuzz: N targets passed, M failed".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
build=$(cd "$build" && pwd)
seconds=${2:-60}
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < 4 ? cores : 4))}
[[ $jobs -ge 1 ]] || jobs=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mapfile -t targets < <(find "$build" -type f -name 'fuzz_*' -perm -u+x | sort)
[[ ${#targets[@]} -gt 0 ]] || { echo "no fuzz targets in $build" >&2; exit 1; }
[[ $jobs -le ${#targets[@]} ]] || jobs=${#targets[@]}
rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
echo "-- ${#targets[@]} fuzz targets, ${seconds}s each, $jobs at a time (about $((rounds * seconds))s)"

# fuzz TARGET: one libFuzzer run; its output goes to $scratch/NAME.log.
fuzz() {
  local target=$1 name
  name=$(basename "$target")
  local corpus="$scratch/$name" artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  local seeds
  seeds=$(find "$root" -path "*/fuzz/corpus/${name#fuzz_}" -type d -not -path "$root/build*" | head -n 1)
  if [[ -n $seeds ]]; then echo "seeds from ${seeds#$root/}"; else echo "no seed corpus"; fi >"$scratch/$name.log"
  (cd "$scratch" && exec "$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" ${seeds:+"$seeds"} >>"$scratch/$name.log" 2>&1)
}

# report NAME STATUS: the summary of a finished run, or its whole log.
report() {
  local name=$1 status=$2 log="$scratch/$1.log"
  if [[ $status -eq 0 ]]; then
    local runs peak
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    echo "-- $name: ok, ${runs:-?} runs, peak ${peak:-?} MB ($(head -n 1 "$log"))"
    rmdir "$build/fuzz-artifacts/$name" 2>/dev/null || true
  else
    cat "$log"
    echo "-- $name: FAILED (status $status); input kept in ${build#$root/}/fuzz-artifacts/$name/" >&2
  fi
}

declare -A running=()
passed=0
failed=0
# wait_one: waits for any run to end and reports it.
wait_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  report "${running[$pid]}" "$status"
  if [[ $status -eq 0 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  unset "running[$pid]"
}

for target in "${targets[@]}"; do
  while [[ ${#running[@]} -ge $jobs ]]; do wait_one; done
  fuzz "$target" &
  running[$!]=$(basename "$target")
done
while [[ ${#running[@]} -gt 0 ]]; do wait_one; done
rmdir "$build/fuzz-artifacts" 2>/dev/null || true

echo "fuzz: $passed targets passed, $failed failed"
[[ $failed -eq 0 ]]
