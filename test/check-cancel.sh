#!/usr/bin/env bash
# Runs inside testbed.sh: a conversion of a very large document ends soon
# after a statement timeout or a pg_cancel_backend, with the server's cancel
# error, and repeated cancels leave no memory behind in the backend.
set -euo pipefail
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# About 600 MB of control words, which convert far slower than the timeouts below.
psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" \
     -c "CREATE TABLE huge AS SELECT '{\rtf1 ' || repeat('\b x\b0 ', 100 * 1024 * 1024) || '}' AS doc" \
     -c "CREATE FUNCTION backend_rss_kb() RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT substring(pg_read_file('/proc/self/status') FROM 'VmRSS:\s*(\d+)')::bigint \$\$"
query="SELECT length(convert_rtf1(doc, 0)::text) FROM huge"
status=0

# Statement timeout, several times in one backend, watching its memory.
timeout_ms=1500
script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "SELECT 'rss ' || backend_rss_kb();"
  echo "SET statement_timeout = $timeout_ms;"
  for _ in 1 2 3 4 5; do
    echo "SELECT 'started ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
    echo "$query;"
    echo "SELECT 'ended ' || (extract(epoch FROM clock_timestamp()) * 1000)::bigint;"
  done
  echo "RESET statement_timeout;"
  echo "SELECT 'rss ' || backend_rss_kb();"
} >"$script"
output=$("$PSQL" -X -At -f "$script" 2>&1 || true)
cancels=$(grep -c "canceling statement due to statement timeout" <<<"$output" || true)
if [[ $cancels -ne 5 ]]; then
  echo "expected 5 statement timeouts, got:" >&2
  echo "$output" >&2
  status=1
fi
# Each conversion ends at most a second after its timeout.
mapfile -t starts < <(sed -n 's/^started //p' <<<"$output")
mapfile -t ends < <(sed -n 's/^ended //p' <<<"$output")
for i in "${!starts[@]}"; do
  elapsed=$(( ends[i] - starts[i] ))
  echo "statement timeout $((i + 1)): ended after ${elapsed} ms (timeout ${timeout_ms} ms)"
  if (( elapsed > timeout_ms + 1000 )); then
    echo "the conversion outlived its timeout by more than a second" >&2
    status=1
  fi
done
mapfile -t rss < <(sed -n 's/^rss //p' <<<"$output")
echo "backend memory: ${rss[0]} kB before, ${rss[1]} kB after five cancelled conversions"
if (( rss[1] > rss[0] + 64 * 1024 )); then
  echo "the cancelled conversions left memory behind" >&2
  status=1
fi

# pg_cancel_backend from another session.
"$PSQL" -X -At -c "$query" >/tmp/cancel.$$ 2>&1 &
worker=$!
for _ in $(seq 1 100); do
  pid=$(psql -At -c "SELECT pid FROM pg_stat_activity WHERE query = '$query' AND state = 'active'")
  [[ -n $pid ]] && break
  sleep 0.05
done
sleep 0.5
cancelled_at=$(now_ms)
psql -At -c "SELECT pg_cancel_backend($pid)" >/dev/null
wait "$worker" || true
elapsed=$(( $(now_ms) - cancelled_at ))
worker_output=$(cat /tmp/cancel.$$)
rm -f /tmp/cancel.$$
echo "pg_cancel_backend: the conversion ended ${elapsed} ms after the cancel"
if [[ $worker_output != *"canceling statement due to user request"* ]] || (( elapsed > 1000 )); then
  echo "expected the cancel within a second, got: $worker_output" >&2
  status=1
fi
exit "$status"
