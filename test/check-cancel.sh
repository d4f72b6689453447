#!/usr/bin/env bash
# Runs inside testbed.sh: every function whose run time grows with its input
# ends soon after a statement timeout or a pg_cancel_backend, with the
# server's cancel error; repeated cancels leave no memory behind in the
# backend; and interrupts that the server serves without an error (a
# configuration reload, a barrier) let a long conversion finish.
#
# Each case's input is built inside its query (repeat() serves cancels
# itself), so that nothing the server cannot interrupt (de-toasting a stored
# value, say) comes before the function; where a prefix is needed it is
# joined once (the server's || copies its operands without a check, a few
# hundred ms for these sizes). Timeouts spread over the query's run reach
# every phase of it. raster_to_wkb's case makes its raster once (OFFSET 0
# keeps the subquery from being pulled up) and writes it four times, so that
# most of the run is in raster_to_wkb.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/active_query.sh"
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
status=0

# name | query. Each query yields one row.
cases=(
  "convert_rtf1 control words|SELECT count(convert_rtf1(repeat(repeat('\\b x\\b0 ', 1024), 80 * 1024), 0))"
  "convert_rtf1 one giant control word|SELECT count(convert_rtf1('\\' || repeat('w', 500000000), 0))"
  "rtf_info control words and fields|SELECT count(rtf_info('{\\rtf1 ' || repeat(repeat('\\b x\\b0 {\\field{\\*\\fldinst PAGE}}', 256), 16 * 1024)))"
  "rtf_to_text accented text|SELECT count(rtf_to_text('{\\rtf1\\ansi ' || repeat(repeat('caf\\''e9 \\b x\\b0 ', 1024), 32 * 1024), 0))"
  "rtf_to_html marks and text|SELECT count(rtf_to_html('{\\rtf1 ' || repeat('{\\b x} y ', 30 * 1024 * 1024)))"
  "make_raster big-endian 64BF|SELECT count(make_raster(wkb_header(false, 1, 16384, 2048) || '\\x0b3f71111111111111'::bytea || textsend(repeat(E'\\x3F\\x71\\x11\\x11\\x11\\x11\\x11\\x11', 16384 * 2048))))"
  "raster_info big-endian 64BF|SELECT count(raster_info(wkb_header(false, 1, 16384, 2048) || '\\x0b3f71111111111111'::bytea || textsend(repeat(E'\\x3F\\x71\\x11\\x11\\x11\\x11\\x11\\x11', 16384 * 2048))))"
  "raster_to_wkb in both byte orders|SELECT count(raster_to_wkb(r, little_endian)) FROM (SELECT make_raster(wkb_header(false, 1, 16384, 2048) || '\\x0b3f71111111111111'::bytea || textsend(repeat(E'\\x3F\\x71\\x11\\x11\\x11\\x11\\x11\\x11', 16384 * 2048))) AS r OFFSET 0) s, (VALUES (true), (false), (true), (false)) v(little_endian)"
  "rtf_pictures one large hex picture|SELECT count(*) FROM rtf_pictures('{\\rtf1{\\pict\\pngblip ' || repeat('0123456789abcdef', 12 * 1024 * 1024) || '}}')"
  "rtf_pictures many pictures|SELECT count(*) FROM rtf_pictures('{\\rtf1 ' || repeat('{\\pict\\pngblip 0123456789abcdef}', 1024 * 1024) || '}')"
  "raster_to_png three 8BUI bands|SELECT count(raster_to_png(wkb_header(true, 3, 8192, 4096) || '\\x0400'::bytea || p || '\\x0400'::bytea || p || '\\x0400'::bytea || p)) FROM (SELECT textsend(substr(repeat('0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY', 550100), 1, 8192 * 4096)) AS p) s"
)

psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" \
     -c "CREATE OR REPLACE FUNCTION backend_rss_kb() RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT substring(pg_read_file('/proc/self/status') FROM 'VmRSS:\s*(\d+)')::bigint \$\$" \
     -f "$here/wkb_functions.sql" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case_fault() {
  echo "FAIL [$1]: $2" >&2
  status=1
}

run_case() {
  local name=$1 query=$2 started full_ms
  echo "== $name"
  started=$(now_ms)
  if ! psql -At -c "$query" >/dev/null; then
    case_fault "$name" "the query failed on its own"
    return
  fi
  full_ms=$(( $(now_ms) - started ))
  echo "the whole query takes ${full_ms} ms"

  # Five statement timeouts in one backend, at 1/6 to 5/6 of the query's run.
  local script=$scratch/script.sql
  {
    echo "SELECT 'rss ' || backend_rss_kb();"
    for sixth in 1 2 3 4 5; do
      echo "SET statement_timeout = $(( full_ms * sixth / 6 ));"
      echo "SELECT 'started ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
      echo "$query;"
      echo "SELECT 'ended ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
    done
    echo "RESET statement_timeout;"
    echo "SELECT 'rss ' || backend_rss_kb();"
  } >"$script"
  local output cancels starts ends rss i timeout_ms late
  output=$("$PSQL" -X -At -f "$script" 2>&1 || true)
  cancels=$(grep -c "canceling statement due to statement timeout" <<<"$output" || true)
  # A run of this machine can be quicker than the one measured: the latest
  # timeouts may then find the query done, but most must not.
  (( cancels >= 3 )) || case_fault "$name" "expected at least 3 of 5 statement timeouts, got $cancels"
  mapfile -t starts < <(sed -n 's/^started //p' <<<"$output")
  mapfile -t ends < <(sed -n 's/^ended //p' <<<"$output")
  for i in "${!starts[@]}"; do
    timeout_ms=$(( full_ms * (i + 1) / 6 ))
    late=$(( ends[i] - starts[i] - timeout_ms ))
    echo "statement timeout at ${timeout_ms} ms: the query ended ${late} ms after it"
    (( late < 1000 )) || case_fault "$name" "the query outlived its timeout by ${late} ms"
  done
  mapfile -t rss < <(sed -n 's/^rss //p' <<<"$output")
  echo "backend memory: ${rss[0]} kB before, ${rss[1]} kB after the cancelled calls"
  (( rss[1] < rss[0] + 64 * 1024 )) || case_fault "$name" "the cancelled calls left memory behind"

  # pg_cancel_backend from another session, halfway through the query.
  local worker_output=$scratch/worker.out worker pid="" cancelled_at
  "$PSQL" -X -At -c "/* cancel case */ $query" >"$worker_output" 2>&1 &
  worker=$!
  pid=$(active_query_pid "/* cancel case */")
  if [[ -z $pid ]]; then
    wait "$worker" || true
    case_fault "$name" "the query to cancel did not start"
    return
  fi
  sleep "$(awk -v ms="$full_ms" 'BEGIN { print ms / 2000 }')"
  cancelled_at=$(now_ms)
  psql -At -c "SELECT pg_cancel_backend($pid)" >/dev/null
  wait "$worker" || true
  late=$(( $(now_ms) - cancelled_at ))
  echo "pg_cancel_backend: the query ended ${late} ms after the cancel"
  grep -q "canceling statement due to user request" "$worker_output" \
    || case_fault "$name" "expected the cancel error, got: $(head -c 300 "$worker_output")"
  (( late < 1000 )) || case_fault "$name" "the query outlived the cancel by ${late} ms"
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name query <<<"$entry"
  run_case "$name" "$query"
done

# Interrupts served without an error: a reload and a barrier (dropping a
# database makes every backend absorb one) every 100 ms from another
# session. The conversion takes over a second; it must finish with the
# text an undisturbed one gives, well within its timeout.
echo "== convert_rtf1 while other sessions reload the configuration and drop databases"
served_query="SET statement_timeout = '20s'; SELECT octet_length(t), md5(t) = md5(repeat('x', 20000000)) FROM (SELECT convert_rtf1(repeat('\\b x\\b0 ', 20000000))::text AS t) s"
stop_file=$scratch/stop
(
  while [[ ! -e $stop_file ]]; do
    psql -c "SELECT pg_reload_conf()" -c "CREATE DATABASE quorvale_barrier" -c "DROP DATABASE quorvale_barrier" \
      >/dev/null 2>&1 || true
    sleep 0.1
  done
) &
disturber=$!
started=$(now_ms)
served=$(psql -At -c "$served_query" 2>&1 || true)
served_ms=$(( $(now_ms) - started ))
touch "$stop_file"
wait "$disturber" || true
echo "the conversion gave '$served' in ${served_ms} ms"
[[ $served == "20000000|t" ]] || { echo "FAIL: served interrupts changed or stopped the conversion: $served" >&2; status=1; }
exit "$status"
