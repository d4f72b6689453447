#!/usr/bin/env bash
# Runs inside test/shardbed.sh with three shards or more: shard 2 stops
# while a client searches again and again and while a longer search runs on
# it. Both fail with errors that name that shard, the coordinator and the
# other shards stay up and keep answering for their rows, and once shard 2
# is back the client's same search, in the same session, succeeds with the
# same result.
set -euo pipefail
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
(( SHARD_COUNT >= 3 )) || { echo "fault.sh: needs three shards or more" >&2; exit 2; }
hosts=($SHARD_HOSTS)
work=$(mktemp -d)
client_pid=""
long_pid=""
stop_own() {
  for pid in $client_pid $long_pid; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_own EXIT

# Waits up to 60 s for a shell condition.
wait_for() {
  local what=$1 condition=$2
  for _ in $(seq 1 600); do
    eval "$condition" && return 0
    sleep 0.1
  done
  fail "gave up waiting for $what"
  exit 1
}
count_in() { grep -c -E -- "$1" "$2" || true; }
start_time() { "$PSQL" -X -At -h "$1" -d postgres -c "SELECT pg_postmaster_start_time()"; }

psql -c "INSERT INTO docs (id, body) SELECT n, '{\\rtf1 The quick brown fox ' || n || ' jumps}' FROM generate_series(1, 3000) AS n"
search="SELECT 'result ' || count(*) FROM docs WHERE rtf_to_text(body) LIKE '%fox 1%'"
expected=$(psql -At -c "$search")
echo "the search gives: $expected"
coordinator_started=$(start_time "$PGHOST")
declare -A shard_started
for k in $(seq 1 "$SHARD_COUNT"); do
  [[ $k -eq 2 ]] || shard_started[$k]=$(start_time "${hosts[$((k - 1))]}")
done

# The client: one session, the search every 50 ms, errors and all, for
# longer than the test takes on a slow machine (it is stopped at the end).
for _ in $(seq 1 6000); do
  echo "$search;"
  echo "SELECT FROM pg_sleep(0.05);"
done >"$work/client.sql"
"$PSQL" -X -At -f "$work/client.sql" >"$work/client.out" 2>&1 &
client_pid=$!
wait_for "three results" '(( $(count_in "^result " "$work/client.out") >= 3 ))'

# A search that takes seconds on every shard, running on shard 2 when it stops.
long_search="SELECT count(*) FROM docs WHERE rtf_to_text('{\\rtf1 ' || repeat(body, 40000) || '}') LIKE '%zzz%'"
"$PSQL" -X -At -c "$long_search" >"$work/long.out" 2>&1 &
long_pid=$!
wait_for "the long search on shard 2" \
  '[[ $("$PSQL" -X -At -h "${hosts[1]}" -d postgres -c "SELECT count(*) FROM pg_stat_activity WHERE state = '"'active'"' AND query LIKE '"'FETCH%'"'") -ge 1 ]]'

client_lines=$(wc -l <"$work/client.out")
bash "$SHARDBED" --shard 2 stop
echo "shard 2 stopped"
wait "$long_pid" && fail "the long search succeeded without shard 2: $(cat "$work/long.out")"
long_pid=""
if grep -q "^ERROR: " "$work/long.out" && grep -qE "^CONTEXT:  remote SQL command: .* FROM public\.docs_shard2 WHERE" "$work/long.out"; then
  echo "ok: the search running on shard 2 failed: $(grep "^ERROR: " "$work/long.out" | head -1), from docs_shard2"
else
  fail "expected the running search's error to name docs_shard2:"$'\n'"$(cat "$work/long.out")"
fi
# The shards that stay up are not left working on the failed search.
for k in $(seq 1 "$SHARD_COUNT"); do
  [[ $k -eq 2 ]] && continue
  wait_for "shard $k to drop the failed search" \
    '[[ $("$PSQL" -X -At -h "${hosts[$((k - 1))]}" -d postgres -c "SELECT count(*) FROM pg_stat_activity WHERE state = '"'active'"' AND query LIKE '"'FETCH%'"'") -eq 0 ]]'
done

wait_for "two failed searches of the client" \
  '(( $(tail -n +"$((client_lines + 1))" "$work/client.out" | count_in "ERROR:  could not connect to server \"shard2\"" -) >= 2 ))'
echo "ok: the client's searches fail: $(grep -m1 'could not connect to server "shard2"' "$work/client.out" | sed 's/^psql:[^ ]* //')"

# While shard 2 is down: the coordinator and the other shards answer, none
# of them restarted, and the other shards' rows can be searched.
[[ $(start_time "$PGHOST") == "$coordinator_started" ]] || fail "the coordinator restarted"
up_rows=0
for k in "${!shard_started[@]}"; do
  [[ $(start_time "${hosts[$((k - 1))]}") == "${shard_started[$k]}" ]] || fail "shard $k restarted"
  n=$(psql -At -c "SELECT count(*) FROM docs_shard$k WHERE rtf_to_text(body) LIKE '%fox%'")
  up_rows=$(( up_rows + n ))
done
(( up_rows > 0 )) && echo "ok: the shards that are up answer for their $up_rows rows" || fail "the shards that are up found nothing"
# A filter on the partition key that leaves shard 2 out does not need it.
id_on_shard1=$(psql -At -c "SELECT min(id) FROM docs_shard1")
[[ $(psql -At -c "SELECT count(*) FROM docs WHERE id = $id_on_shard1 AND rtf_to_text(body) LIKE '%fox%'") == 1 ]] \
  && echo "ok: a search pruned to shard 1 finds its row" || fail "a search pruned to shard 1 failed"

restart_lines=$(wc -l <"$work/client.out")
bash "$SHARDBED" --shard 2 start
echo "shard 2 started again"
wait_for "a result of the client after the restart" \
  '(( $(tail -n +"$((restart_lines + 1))" "$work/client.out" | count_in "^result " -) >= 2 ))'
kill "$client_pid"
wait "$client_pid" 2>/dev/null || true
client_pid=""

# Every result the client got is the same, and every error it got names
# shard 2 (in the server's name or in the shard's table of the remote SQL).
if [[ $(grep "^result " "$work/client.out" | sort -u) == "$expected" ]]; then
  echo "ok: the client's session found $expected again after the restart, as before the fault"
else
  fail "the client's results differ:"$'\n'"$(grep "^result " "$work/client.out" | sort | uniq -c)"
fi
errors=$(grep -c "ERROR: " "$work/client.out" || true)
named=$(grep "ERROR: " "$work/client.out" | grep -c 'server "shard2"' || true)
lost=$(grep -A8 "ERROR: " "$work/client.out" | grep -c "remote SQL command: .*public\.docs_shard2 " || true)
(( errors == named + lost )) || fail "$errors errors, $named naming shard2 and $lost from docs_shard2:"$'\n'"$(cat "$work/client.out")"
grep -qE 'shard(1|[3-9])' "$work/client.out" && fail "an error names another shard:"$'\n'"$(cat "$work/client.out")"
echo "ok: the client got $errors errors while shard 2 was down, all naming it:"
grep "ERROR: " "$work/client.out" | sed 's/^psql:[^ ]* //' | sort | uniq -c
[[ $(psql -At -c "$search") == "$expected" ]] || fail "a new session's search differs after the restart"

if grep -E "terminated by signal|server process .* was terminated" "$PG_SERVER_LOG"; then
  fail "a coordinator backend crashed"
fi
exit "$status"
