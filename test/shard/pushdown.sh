#!/usr/bin/env bash
# Runs inside test/shardbed.sh: searches with the extension's functions run
# on the shards that hold the rows (their filters are in every shard's
# remote SQL) and find what the same search finds in a local copy; what
# runs on the coordinator instead, and the patterns that keep select-list
# work on the shards; an error raised on a shard reaches the client; a shard
# without the extension, and the version check the coordinator can make.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
rows=600
hosts=($SHARD_HOSTS)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

psql -f "$here/fixture.sql"
psql -c "INSERT INTO docs (id, body, wkb) SELECT * FROM shard_fixture($rows)" \
     -c "CREATE TABLE docs_local (id bigint, body text, wkb bytea,
                                  body_text text GENERATED ALWAYS AS (rtf_to_text(body)) STORED)" \
     -c "INSERT INTO docs_local (id, body, wkb) SELECT * FROM shard_fixture($rows)" \
     -c "ANALYZE docs_local"

# The rows went through the coordinator to the shards: every shard holds
# some, and together all.
held=0
for k in $(seq 1 "$SHARD_COUNT"); do
  n=$("$PSQL" -X -At -h "${hosts[$((k - 1))]}" -d postgres -c "SELECT count(*) FROM docs_shard$k")
  echo "shard $k holds $n rows"
  (( n > 0 )) || fail "shard $k holds no rows"
  held=$(( held + n ))
done
(( held == rows )) || fail "the shards hold $held rows, not $rows"
# Every server of the bed listens on its Unix socket only.
for host in "$PGHOST" "${hosts[@]}"; do
  [[ -z $("$PSQL" -X -At -h "$host" -d postgres -c "SHOW listen_addresses") ]] \
    || fail "the server at $host listens on TCP"
done

plan() { psql -At -c "EXPLAIN (VERBOSE, COSTS OFF) $1"; }
count_lines() { grep -c -E -- "$1" <<<"$2" || true; }

# The records of a query, sorted, NUL-separated (texts hold line feeds), into
# a file; prints their number.
records() {
  "$PSQL" -X -At -0 -v ON_ERROR_STOP=1 -c "$1" | sort -z >"$2"
  tr -cd '\0' <"$2" | wc -c
}

# A query over {docs} (or {notes}) finds on the sharded table what it finds on the local
# copy, and that is some of the rows but not all of them (so a filter that
# the shards got wrong cannot pass as always or never true).
same_as_local() {
  local label=$1 query=$2 expect_all=${3:-}
  local sharded local_copy
  local on_shards=${query//\{docs\}/docs} locally=${query//\{docs\}/docs_local}
  on_shards=${on_shards//\{notes\}/notes} locally=${locally//\{notes\}/notes_local}
  sharded=$(records "$on_shards" "$work/sharded")
  local_copy=$(records "$locally" "$work/local")
  if ! cmp -s "$work/sharded" "$work/local"; then
    fail "$label: $sharded rows on the shards, $local_copy locally, and they differ"
  elif [[ -z $expect_all ]] && (( sharded == 0 || sharded == rows )); then
    fail "$label: $sharded of $rows rows: the case tells nothing"
  else
    echo "ok: $label: $sharded rows, as in the local copy"
  fi
}

# A filter on FUNCTION runs on every shard: each shard's remote SQL holds it,
# every scan is asynchronous, and the coordinator filters nothing.
on_every_shard() {
  local label=$1 condition=$2 function=$3
  local query="SELECT id FROM {docs} WHERE $condition"
  local p
  p=$(plan "${query//\{docs\}/docs}")
  if [[ $(count_lines "Remote SQL: .* WHERE .*public\.$function\(" "$p") -ne $SHARD_COUNT ]] \
     || [[ $(count_lines "Async Foreign Scan" "$p") -ne $SHARD_COUNT ]] \
     || grep -q "Filter:" <<<"$p"; then
    fail "$label: the filter does not run on every shard:"$'\n'"$p"
  fi
  same_as_local "$label" "$query"
}

on_every_shard "rtf_to_text, a word" "rtf_to_text(body) LIKE '%fox%'" rtf_to_text
on_every_shard "rtf_to_text, a code page" "rtf_to_text(body) LIKE 'Привет%'" rtf_to_text
on_every_shard "rtf_to_text with a limit" "rtf_to_text(body, 4) = 'café ...'" rtf_to_text
on_every_shard "make_raster, unreadable" "make_raster(wkb) IS NULL AND wkb IS NOT NULL" make_raster
on_every_shard "make_raster, a pixel" "get_byte(make_raster(wkb), 62) < 100" make_raster
on_every_shard "rtf_to_html" "rtf_to_html(body) LIKE '%fox%'" rtf_to_html

# Filters the coordinator keeps: convert_rtf1's cstring needs an I/O cast to
# be compared, which postgres_fdw does not ship, so whole documents travel;
# a STABLE function is never shipped, listed extension or not.
on_coordinator() {
  local label=$1 condition=$2 function=$3
  local query="SELECT id FROM {docs} WHERE $condition"
  local p
  p=$(plan "${query//\{docs\}/docs}")
  if [[ $(count_lines "Filter: .*$function\(" "$p") -ne $SHARD_COUNT ]] \
     || [[ $(count_lines "Remote SQL: SELECT id, body FROM public\.docs_shard[0-9]+$" "$p") -ne $SHARD_COUNT ]]; then
    fail "$label: expected the filter on the coordinator and whole documents fetched:"$'\n'"$p"
  fi
  same_as_local "$label" "$query" "${4:-}"
}
on_coordinator "convert_rtf1 cast to text" "convert_rtf1(body)::text LIKE '%fox%'" convert_rtf1
on_coordinator "unc_to_local_path (STABLE)" "unc_to_local_path(body) IS NULL" unc_to_local_path all

# Without the extension listed, the shard gets no filter of it.
psql -c "ALTER SERVER shard1 OPTIONS (DROP extensions)"
p=$(plan "SELECT id FROM docs WHERE rtf_to_text(body) LIKE '%fox%'")
psql -c "ALTER SERVER shard1 OPTIONS (ADD extensions 'quorvale_pg')"
if [[ $(count_lines "Filter: .*rtf_to_text\(" "$p") -ne 1 \
      || $(count_lines "Remote SQL: .* WHERE .*public\.rtf_to_text\(" "$p") -ne $(( SHARD_COUNT - 1 )) ]]; then
  fail "a server without extensions 'quorvale_pg' should filter on the coordinator:"$'\n'"$p"
else
  echo "ok: without extensions 'quorvale_pg' the coordinator filters"
fi

# The select list: a function there runs on the coordinator, on the
# documents fetched whole...
p=$(plan "SELECT id, rtf_to_text(body) FROM docs WHERE id <= 20")
if [[ $(count_lines "Remote SQL: SELECT id, body FROM .* WHERE \(\(id <= 20\)\)$" "$p") -ne $SHARD_COUNT \
      || $(count_lines "Output: .*rtf_to_text\(" "$p") -ne $SHARD_COUNT ]]; then
  fail "expected rtf_to_text of the select list on the coordinator:"$'\n'"$p"
else
  echo "ok: rtf_to_text in the select list runs on the coordinator"
fi
# ...unless the shard computed it when it stored the row...
p=$(plan "SELECT id, body_text FROM docs WHERE body_text LIKE '%fox%'")
if [[ $(count_lines "Remote SQL: SELECT id, body_text FROM .* WHERE \(\(body_text ~~ " "$p") -ne $SHARD_COUNT ]]; then
  fail "expected the generated column read and filtered on the shards:"$'\n'"$p"
fi
same_as_local "the shards' generated column" "SELECT id, body_text FROM {docs} WHERE body_text LIKE '%fox%'"
# ...or the query aggregates by the partition key: each shard then runs the
# whole aggregation, select list included, and sends one row per group.
# (postgres_fdw ships no partial aggregate, so grouping by anything else,
# or not at all, fetches the rows.) Notes: some sixteen per case, sharded
# by case.
bash "$SHARDBED" --table notes "$SHARD_COUNT" case_id "case_id bigint NOT NULL, body text"
psql -c "CREATE TABLE notes_local (case_id bigint NOT NULL, body text)"
for table in notes notes_local; do
  psql -c "INSERT INTO $table SELECT id % 37, body FROM shard_fixture($rows) WHERE body IS NOT NULL"
done
psql -c "ANALYZE notes_local"
per_case="SELECT case_id, count(*) FILTER (WHERE rtf_to_text(body) LIKE '%fox%'), sum(length(rtf_to_text(body))) FROM {notes} GROUP BY case_id"
p=$(psql -At -c "SET enable_partitionwise_aggregate = on" -c "EXPLAIN (VERBOSE, COSTS OFF) ${per_case//\{notes\}/notes}")
if [[ $(count_lines "Remote SQL: SELECT case_id, count\(\*\) FILTER \(WHERE \(public\.rtf_to_text\(body, 0\) ~~ '%fox%'::text\)\), sum\(length\(public\.rtf_to_text\(body, 0\)\)\) FROM public\.notes_shard[0-9]+ GROUP BY 1$" "$p") -ne $SHARD_COUNT ]]; then
  fail "expected the aggregation by case on every shard:"$'\n'"$p"
fi
PGOPTIONS="-c enable_partitionwise_aggregate=on" same_as_local "aggregation by the partition key" "$per_case" all
p=$(psql -At -c "SET enable_partitionwise_aggregate = on" -c "EXPLAIN (VERBOSE, COSTS OFF) SELECT sum(length(rtf_to_text(body))) FROM notes")
if [[ $(count_lines "Remote SQL: SELECT body FROM public\.notes_shard[0-9]+$" "$p") -ne $SHARD_COUNT ]]; then
  fail "expected an aggregation over all cases to fetch the documents:"$'\n'"$p"
else
  echo "ok: an aggregation not grouped by the partition key runs on the coordinator"
fi

# An error raised on a shard reaches the client through the coordinator,
# with its SQLSTATE and the document as its message; the session goes on.
bad_id=$(( rows + 1 ))
psql -c "INSERT INTO docs (id, body) VALUES ($bad_id, '{\\rtf1 100%s done')"
bad_shard=$(psql -At -c "SELECT tableoid::regclass FROM docs WHERE id = $bad_id")
error_query="SELECT count(*) FROM docs WHERE convert_rtf1(body) IS NOT NULL"
p=$(plan "$error_query")
[[ $(count_lines "Remote SQL: .* WHERE .*public\.convert_rtf1\(body, 0\) IS NOT NULL" "$p") -eq $SHARD_COUNT ]] \
  || fail "expected convert_rtf1 IS NOT NULL on every shard:"$'\n'"$p"
output=$("$PSQL" -X -At -c '\set VERBOSITY verbose' -c "$error_query" -c "SELECT 'after: ' || count(*) FROM docs WHERE id <= $rows" 2>&1 || true)
if grep -qxF 'ERROR:  39000: {\rtf1 100%s done' <<<"$output" \
   && grep -qE "^CONTEXT:  remote SQL command: .* FROM public\.$bad_shard WHERE" <<<"$output" \
   && grep -qxF "after: $rows" <<<"$output"; then
  echo "ok: convert_rtf1's error on $bad_shard reached the client: $(head -1 <<<"$output")"
else
  fail "expected the shard's error with SQLSTATE 39000 and the document, then the session going on:"$'\n'"$output"
fi
psql -c "DELETE FROM docs WHERE id = $bad_id"

# A shard whose database lacks the extension: the coordinator ships the call
# all the same (it checks nothing on the shard), and the shard refuses it.
"$PSQL" -X -q -v ON_ERROR_STOP=1 -h "${hosts[0]}" -d postgres -c "CREATE DATABASE bare"
"$PSQL" -X -q -v ON_ERROR_STOP=1 -h "${hosts[0]}" -d bare \
  -c "CREATE TABLE docs_bare (id bigint, body text)" -c "INSERT INTO docs_bare VALUES (1, '{\\rtf1 fox}')"
psql -c "CREATE SERVER bare FOREIGN DATA WRAPPER postgres_fdw
           OPTIONS (host '${hosts[0]}', port '5432', dbname 'bare', extensions 'quorvale_pg')" \
     -c "CREATE USER MAPPING FOR PUBLIC SERVER bare OPTIONS (user 'postgres')" \
     -c "CREATE FOREIGN TABLE docs_bare (id bigint, body text) SERVER bare"
output=$("$PSQL" -X -At -c '\set VERBOSITY verbose' -c "SELECT count(*) FROM docs_bare WHERE rtf_to_text(body) LIKE '%fox%'" 2>&1 || true)
if grep -qxF 'ERROR:  42883: function public.rtf_to_text(text, integer) does not exist' <<<"$output"; then
  echo "ok: a shard without the extension refuses the shipped call"
else
  fail "expected the shard's undefined-function error:"$'\n'"$output"
fi

# What the coordinator can check: the version each server has installed.
for server in $(seq -f 'shard%g' 1 "$SHARD_COUNT") bare; do
  psql -c "CREATE FOREIGN TABLE ${server}_extensions (extname name, extversion text)
             SERVER $server OPTIONS (schema_name 'pg_catalog', table_name 'pg_extension')"
done
versions=$(psql -At -c "SELECT (SELECT extversion FROM pg_extension WHERE extname = 'quorvale_pg')
                               $(for k in $(seq 1 "$SHARD_COUNT"); do
                                   echo ", coalesce((SELECT extversion FROM shard${k}_extensions WHERE extname = 'quorvale_pg'), 'none')"
                                 done)
                               , coalesce((SELECT extversion FROM bare_extensions WHERE extname = 'quorvale_pg'), 'none')")
version=$(cut -d'|' -f1 <<<"$versions")
expected="$version$(printf "|$version%.0s" $(seq 1 "$SHARD_COUNT"))|none"
if [[ $versions == "$expected" ]]; then
  echo "ok: versions (coordinator|shards|bare): $versions"
else
  fail "versions (coordinator|shards|bare): $versions, expected $expected"
fi

# No backend died on any server.
for log in "$PG_SERVER_LOG" $(for dir in $SHARD_DIRS; do echo "$dir/server.log"; done); do
  if grep -E "terminated by signal|server process .* was terminated" "$log"; then
    fail "a backend crashed ($log)"
  fi
done
exit "$status"
