#!/usr/bin/env bash
# Runs inside testbed.sh: an interrupt that the server serves without an
# error (a request to log memory contexts) is served during rtf_to_html,
# which goes on where it was: the same result, in about the same time.
# (Its cancels and timeouts are a case of check-cancel.sh.)
set -euo pipefail
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
fail() { echo "$*" >&2; status=1; }
status=0

# About 270 MB of RTF built by repeat(), which serves cancels itself.
render_query="SELECT md5(rtf_to_html('{\\rtf1 ' || repeat('{\\b x} y ', 30 * 1024 * 1024)))"
psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg"

started=$(now_ms)
expected=$(psql -At -c "$render_query")
full_ms=$(( $(now_ms) - started ))
echo "the whole query takes ${full_ms} ms"

worker_output=$(mktemp)
trap 'rm -f "$worker_output"' EXIT
logged_before=$(grep -c "logging memory contexts of PID" "$PG_SERVER_LOG" || true)
started=$(now_ms)
"$PSQL" -X -At -c "$render_query" >"$worker_output" 2>&1 &
worker=$!
pid=""
for _ in $(seq 1 500); do
  pid=$(psql -At -c "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE 'SELECT md5(rtf_to_html(%'")
  [[ -n $pid ]] && break
  sleep 0.01
done
[[ -n $pid ]] || { echo "the rendering did not start" >&2; exit 1; }
# Past the building of the document, into the rendering.
sleep "$(awk -v ms="$full_ms" 'BEGIN { print ms / 3000 }')"
for _ in 1 2 3; do
  psql -At -c "SELECT pg_log_backend_memory_contexts($pid)" >/dev/null
  sleep 0.05
done
wait "$worker" || true
served_ms=$(( $(now_ms) - started ))
logged_after=$(grep -c "logging memory contexts of PID" "$PG_SERVER_LOG" || true)
echo "with three memory-context requests during it the query took ${served_ms} ms"
[[ $(cat "$worker_output") == "$expected" ]] || fail "the rendering with served interrupts differs: $(head -c 300 "$worker_output")"
(( logged_after >= logged_before + 3 )) || fail "the requests were not served during the call"
(( served_ms < full_ms * 3 / 2 + 500 )) || fail "serving interrupts made the rendering start over"
exit "$status"
