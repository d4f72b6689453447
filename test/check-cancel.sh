#!/usr/bin/env bash
# Runs inside testbed.sh: a conversion of a very large document ends soon
# after a statement timeout or a pg_cancel_backend, with the server's cancel
# error, and repeated cancels leave no memory behind in the backend.
#
# The document (about 640 MB of control words, no braces) is built inside
# each query by repeat(), which serves cancels itself, so that nothing the
# server cannot interrupt (de-toasting a stored value, say) comes before the
# conversion. Timeouts spread over the query's run reach every phase of it.
set -euo pipefail
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
fail() { echo "$*" >&2; status=1; }
status=0

convert_query="SELECT count(convert_rtf1(repeat(repeat('\\b x\\b0 ', 1024), 80 * 1024), 0))"

psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" \
     -c "CREATE FUNCTION backend_rss_kb() RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT substring(pg_read_file('/proc/self/status') FROM 'VmRSS:\s*(\d+)')::bigint \$\$"

started=$(now_ms)
psql -At -c "$convert_query" >/dev/null
full_ms=$(( $(now_ms) - started ))
echo "the whole query takes ${full_ms} ms"

# Five statement timeouts in one backend, at 1/6 to 5/6 of the query's run.
script=$(mktemp)
worker_output=$(mktemp)
trap 'rm -f "$script" "$worker_output"' EXIT
{
  echo "SELECT 'rss ' || backend_rss_kb();"
  for sixth in 1 2 3 4 5; do
    echo "SET statement_timeout = $(( full_ms * sixth / 6 ));"
    echo "SELECT 'started ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
    echo "$convert_query;"
    echo "SELECT 'ended ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
  done
  echo "RESET statement_timeout;"
  echo "SELECT 'rss ' || backend_rss_kb();"
} >"$script"
output=$("$PSQL" -X -At -f "$script" 2>&1 || true)
cancels=$(grep -c "canceling statement due to statement timeout" <<<"$output" || true)
# A run of this machine can be quicker than the one measured: the latest
# timeouts may then find the query done, but most must not.
(( cancels >= 3 )) || fail "expected at least 3 of 5 statement timeouts, got: $output"
mapfile -t starts < <(sed -n 's/^started //p' <<<"$output")
mapfile -t ends < <(sed -n 's/^ended //p' <<<"$output")
for i in "${!starts[@]}"; do
  timeout_ms=$(( full_ms * (i + 1) / 6 ))
  late=$(( ends[i] - starts[i] - timeout_ms ))
  echo "statement timeout at ${timeout_ms} ms: the query ended ${late} ms after it"
  (( late < 1000 )) || fail "the query outlived its timeout by a second or more"
done
mapfile -t rss < <(sed -n 's/^rss //p' <<<"$output")
echo "backend memory: ${rss[0]} kB before, ${rss[1]} kB after the cancelled conversions"
(( rss[1] < rss[0] + 64 * 1024 )) || fail "the cancelled conversions left memory behind"

# pg_cancel_backend from another session, halfway through the query.
"$PSQL" -X -At -c "$convert_query" >"$worker_output" 2>&1 &
worker=$!
pid=""
for _ in $(seq 1 500); do
  pid=$(psql -At -c "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE 'SELECT count(convert_rtf1(%'")
  [[ -n $pid ]] && break
  sleep 0.01
done
[[ -n $pid ]] || { fail "the conversion did not start"; exit "$status"; }
sleep "$(awk -v ms="$full_ms" 'BEGIN { print ms / 2000 }')"
cancelled_at=$(now_ms)
psql -At -c "SELECT pg_cancel_backend($pid)" >/dev/null
wait "$worker" || true
late=$(( $(now_ms) - cancelled_at ))
echo "pg_cancel_backend: the query ended ${late} ms after the cancel"
grep -q "canceling statement due to user request" "$worker_output" \
  || fail "expected the cancel error, got: $(cat "$worker_output")"
(( late < 1000 )) || fail "the query outlived the cancel by a second or more"
exit "$status"
