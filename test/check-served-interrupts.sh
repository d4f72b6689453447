#!/usr/bin/env bash
# Runs inside testbed.sh: an interrupt that the server serves without an
# error (a request to log memory contexts) is served during a long call of
# each reader that serves interrupts in place, which goes on where it was:
# the same result, in about the same time. (Cancels and timeouts are cases
# of check-cancel.sh.)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/active_query.sh"
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
fail() { echo "$*" >&2; status=1; }
status=0
psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" -f "$(dirname "${BASH_SOURCE[0]}")/wkb_functions.sql" \
     -f "$(dirname "${BASH_SOURCE[0]}")/compressed_rtf_functions.sql" >/dev/null
worker_output=$(mktemp)
trap 'rm -f "$worker_output"' EXIT

# About 290 MB of RTF, built by repeat() and ||, which take a good part of
# each query's time.
document="'{\\rtf1 ' || repeat('{\\b\\i x}\\par ', 24 * 1024 * 1024)"
started=$(now_ms)
psql -At -c "SELECT octet_length($document)" >/dev/null
build_ms=$(( $(now_ms) - started ))
echo "building the document takes ${build_ms} ms"
# The styled rendering writes about four times as much HTML for it: a
# quarter of the document keeps its result within a text value.
styled_document="'{\\rtf1 ' || repeat('{\\b\\i x}\\par ', 6 * 1024 * 1024)"
started=$(now_ms)
psql -At -c "SELECT octet_length($styled_document)" >/dev/null
styled_build_ms=$(( $(now_ms) - started ))
# A raster of three 8192 x 4096 8BUI bands, about 100 MB of WKB, of hex
# digits that repeat only past deflate's window, so that drawing it takes
# a good part of the query's time too.
raster="(SELECT wkb_header(true, 3, 8192, 4096) || '\\x0400'::bytea || p || '\\x0400'::bytea || p || '\\x0400'::bytea || p
  FROM (SELECT textsend(substr(repeat(digits, 8192 * 4096 / length(digits) + 1), 1, 8192 * 4096)) AS p
        FROM (SELECT string_agg(md5(i::text), '') AS digits FROM generate_series(1, 1300) AS i) AS d) s)"
started=$(now_ms)
psql -At -c "SELECT octet_length($raster)" >/dev/null
raster_build_ms=$(( $(now_ms) - started ))
# A compressed body of 1 GB of RTF in 128 MB.
compressed="lzfu_run(15420)"
started=$(now_ms)
psql -At -c "SELECT octet_length($compressed)" >/dev/null
compressed_build_ms=$(( $(now_ms) - started ))

# served_once FUNCTION QUERY [BUILD_MS]: QUERY calls FUNCTION on the document
# (or on one whose building takes BUILD_MS). Returns
# 0 when the requests were served during the call and it went on, 1 on a
# fault, 2 when this run's timing tells nothing (the requests came after the
# call, or the call was slow for want of the machine): the case is then
# measured again.
served_once() {
  local function=$1 query=$2 build_ms=${3:-$build_ms}
  local started expected full_ms
  started=$(now_ms)
  expected=$(psql -At -c "$query")
  full_ms=$(( $(now_ms) - started ))
  echo "$function: the whole query takes ${full_ms} ms"

  local logged_before logged_after worker pid="" served_ms
  logged_before=$(grep -c "logging memory contexts of PID" "$PG_SERVER_LOG" || true)
  started=$(now_ms)
  "$PSQL" -X -At -c "$query" >"$worker_output" 2>&1 &
  worker=$!
  pid=$(active_query_pid "$query")
  [[ -n $pid ]] || { echo "$function: the call did not start" >&2; wait "$worker" || true; return 1; }
  # Past the building of the document, a third into the reading.
  sleep "$(awk -v build="$build_ms" -v ms="$full_ms" 'BEGIN { print (build + (ms - build) / 3) / 1000 }')"
  for _ in 1 2 3; do
    psql -At -c "SELECT pg_log_backend_memory_contexts($pid)" >/dev/null
    sleep 0.05
  done
  wait "$worker" || true
  served_ms=$(( $(now_ms) - started ))
  logged_after=$(grep -c "logging memory contexts of PID" "$PG_SERVER_LOG" || true)
  echo "$function: with three memory-context requests during it the query took ${served_ms} ms"
  if [[ $(cat "$worker_output") != "$expected" ]]; then
    echo "$function: the result with served interrupts differs: $(head -c 300 "$worker_output")" >&2
    return 1
  fi
  if (( logged_after < logged_before + 3 )); then
    echo "$function: the requests were not served during the call"
    return 2
  fi
  if (( served_ms >= full_ms * 3 / 2 + 500 )); then
    echo "$function: the call took over 1.5 times its undisturbed run"
    return 2
  fi
}

check_served() {
  local outcome=0
  served_once "$@" || outcome=$?
  if (( outcome == 2 )); then
    echo "$1: once more"
    outcome=0
    served_once "$@" || outcome=$?
    (( outcome != 2 )) || fail "$1: serving interrupts made the call start over, or the requests were not served"
  fi
  (( outcome == 0 )) || status=1
}

check_served rtf_to_html "SELECT md5(rtf_to_html($document))"
check_served "rtf_to_html styled" "SELECT md5(rtf_to_html($styled_document, true))" "$styled_build_ms"
check_served rtf_to_text "SELECT md5(rtf_to_text($document))"
check_served rtf_info "SELECT rtf_info($document)->>'complete'"
check_served rtf_pictures "SELECT count(*) FROM rtf_pictures($document)"
check_served raster_to_png "SELECT md5(raster_to_png($raster))" "$raster_build_ms"
check_served rtf_decompress "SELECT octet_length(rtf_decompress($compressed))" "$compressed_build_ms"
exit "$status"
