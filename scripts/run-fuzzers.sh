#!/usr/bin/env bash
# Runs every fuzz target of a QUORVALE_FUZZ build for a number of seconds,
# from its seed corpus when it has one. New corpus entries go to a temporary
# folder, so the tree is not changed.
#   run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-60}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mapfile -t targets < <(find "$build" -type f -name 'fuzz_*' -perm -u+x | sort)
[[ ${#targets[@]} -gt 0 ]] || { echo "no fuzz targets in $build" >&2; exit 1; }
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  seeds=$(find "$root" -path "*/fuzz/corpus/${name#fuzz_}" -type d -not -path "$root/build*" | head -n 1)
  echo "-- $name (${seconds}s${seeds:+, seeds from ${seeds#$root/}})"
  if (cd "$scratch" && "$target" -max_total_time="$seconds" -print_final_stats=1 \
        "$corpus" ${seeds:+"$seeds"} >"$scratch/$name.log" 2>&1); then
    grep -E "^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)" "$scratch/$name.log" || true
  else
    cat "$scratch/$name.log"
    echo "$name failed" >&2
    exit 1
  fi
done
