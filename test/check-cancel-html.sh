#!/usr/bin/env bash
# Runs inside testbed.sh: rtf_to_html of a large document ends soon after a
# statement timeout or a pg_cancel_backend, with the server's cancel error,
# leaving no memory behind; an interrupt the server serves without an error
# (a request to log memory contexts) is served during the call, which goes
# on where it was and gives the same result.
set -euo pipefail
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
fail() { echo "$*" >&2; status=1; }
status=0

# About 270 MB of RTF built by repeat(), which serves cancels itself.
render_query="SELECT md5(rtf_to_html('{\\rtf1 ' || repeat('{\\b x} y ', 30 * 1024 * 1024)))"

psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" \
     -c "CREATE OR REPLACE FUNCTION backend_rss_kb() RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT substring(pg_read_file('/proc/self/status') FROM 'VmRSS:\s*(\d+)')::bigint \$\$"

started=$(now_ms)
expected=$(psql -At -c "$render_query")
full_ms=$(( $(now_ms) - started ))
echo "the whole query takes ${full_ms} ms"

# Three statement timeouts in one backend, at 1/4 to 3/4 of the query's run.
script=$(mktemp)
worker_output=$(mktemp)
trap 'rm -f "$script" "$worker_output"' EXIT
{
  echo "SELECT 'rss ' || backend_rss_kb();"
  for quarter in 1 2 3; do
    echo "SET statement_timeout = $(( full_ms * quarter / 4 ));"
    echo "SELECT 'started ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
    echo "$render_query;"
    echo "SELECT 'ended ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
  done
  echo "RESET statement_timeout;"
  echo "SELECT 'rss ' || backend_rss_kb();"
} >"$script"
output=$("$PSQL" -X -At -f "$script" 2>&1 || true)
cancels=$(grep -c "canceling statement due to statement timeout" <<<"$output" || true)
(( cancels >= 2 )) || fail "expected at least 2 of 3 statement timeouts, got: $output"
mapfile -t starts < <(sed -n 's/^started //p' <<<"$output")
mapfile -t ends < <(sed -n 's/^ended //p' <<<"$output")
for i in "${!starts[@]}"; do
  timeout_ms=$(( full_ms * (i + 1) / 4 ))
  late=$(( ends[i] - starts[i] - timeout_ms ))
  echo "statement timeout at ${timeout_ms} ms: the query ended ${late} ms after it"
  (( late < 1000 )) || fail "the query outlived its timeout by a second or more"
done
mapfile -t rss < <(sed -n 's/^rss //p' <<<"$output")
echo "backend memory: ${rss[0]} kB before, ${rss[1]} kB after the cancelled renderings"
(( rss[1] < rss[0] + 64 * 1024 )) || fail "the cancelled renderings left memory behind"

# While another session asks the backend to log its memory contexts, and
# then cancels it: the first requests are served during the rendering, the
# cancel ends it.
run_with_requests() {
  "$PSQL" -X -At -c "$render_query" >"$worker_output" 2>&1 &
  worker=$!
  pid=""
  for _ in $(seq 1 500); do
    pid=$(psql -At -c "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE 'SELECT md5(rtf_to_html(%'")
    [[ -n $pid ]] && break
    sleep 0.01
  done
  [[ -n $pid ]] || { fail "the rendering did not start"; return; }
  sleep "$(awk -v ms="$full_ms" 'BEGIN { print ms / 4000 }')"
  for _ in 1 2 3; do
    psql -At -c "SELECT pg_log_backend_memory_contexts($pid)" >/dev/null
    sleep 0.05
  done
  if [[ $1 == cancel ]]; then
    cancelled_at=$(now_ms)
    psql -At -c "SELECT pg_cancel_backend($pid)" >/dev/null
  fi
  wait "$worker" || true
  if [[ $1 == cancel ]]; then
    late=$(( $(now_ms) - cancelled_at ))
    echo "pg_cancel_backend: the query ended ${late} ms after the cancel"
    grep -q "canceling statement due to user request" "$worker_output" \
      || fail "expected the cancel error, got: $(cat "$worker_output")"
    (( late < 1000 )) || fail "the query outlived the cancel by a second or more"
  fi
}
logged_before=$(grep -c "logging memory contexts of PID" "$PG_SERVER_LOG" || true)
started=$(now_ms)
run_with_requests serve
served_ms=$(( $(now_ms) - started ))
logged_after=$(grep -c "logging memory contexts of PID" "$PG_SERVER_LOG" || true)
[[ $(cat "$worker_output") == "$expected" ]] || fail "the rendering with served interrupts differs: $(cat "$worker_output")"
(( logged_after >= logged_before + 3 )) || fail "the memory-context requests were not served during the call"
echo "with three interrupts served during it the query took ${served_ms} ms (alone: ${full_ms} ms)"
(( served_ms < full_ms * 2 + 1000 )) || fail "serving interrupts made the rendering start over"
run_with_requests cancel
exit "$status"
