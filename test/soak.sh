#!/usr/bin/env bash
# Runs inside testbed.sh: concurrent connections call the functions on valid
# and malformed inputs for a bounded time, then one backend's memory is
# watched over many calls.
#   SOAK_SECONDS (default 30), SOAK_CLIENTS (default 8), SOAK_LEAK_CALLS (default 100000)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/server_log.sh"
seconds=${SOAK_SECONDS:-30}
clients=${SOAK_CLIENTS:-8}
leak_calls=${SOAK_LEAK_CALLS:-100000}
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }

psql -f "$here/soak/setup.sql" >/dev/null
psql -At -c "SELECT kind, count(*), count(*) FILTER (WHERE failed) AS failing FROM soak_rtf GROUP BY kind ORDER BY kind" \
  | sed 's/^/rtf inputs: /'
psql -At -c "SELECT kind, count(*), count(expected) AS non_null FROM soak_wkb GROUP BY kind ORDER BY kind" \
  | sed 's/^/raster inputs: /'
started=$(psql -At -c "SELECT pg_postmaster_start_time()")

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
echo "soak: $clients connections for ${seconds}s"
pids=()
for client in $(seq 1 "$clients"); do
  psql -At -c "SELECT soak_worker($seconds)" >"$results/$client.out" 2>&1 &
  pids+=($!)
done
status=0
for index in "${!pids[@]}"; do
  if ! wait "${pids[$index]}"; then
    echo "connection $((index + 1)) failed: $(cat "$results/$((index + 1)).out")" >&2
    status=1
  fi
done
total=$(cat "$results"/*.out | awk '/^[0-9]+$/ { sum += $1 } END { print sum + 0 }')
echo "soak: $total calls checked"

if [[ $(psql -At -c "SELECT pg_postmaster_start_time()") != "$started" ]]; then
  echo "the server restarted during the soak" >&2
  status=1
fi
if show_backend_crashes; then
  echo "a backend crashed during the soak" >&2
  status=1
fi

# One backend: resident memory after a warm-up of 1,000 calls against after
# $leak_calls, half of the conversions on the error path.
rss=($(psql -At -c "SELECT soak_calls(1000)" -c "SELECT backend_rss_kb()" \
             -c "SELECT soak_calls($leak_calls)" -c "SELECT backend_rss_kb()" | grep -E '^[0-9]+$'))
rss_warm=${rss[0]:?no memory reading}
rss_after=${rss[1]:?no memory reading}
echo "memory: ${rss_warm} kB after 1,000 calls, ${rss_after} kB after $leak_calls"
if (( rss_after * 10 > rss_warm * 11 )); then
  echo "resident memory grew by more than 10%" >&2
  status=1
fi
exit "$status"
