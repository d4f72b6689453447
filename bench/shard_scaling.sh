#!/usr/bin/env bash
# Runs inside test/shardbed.sh with 4 shards: a search (count(*) of the
# documents whose rtf_to_text matches a pattern) over the same BENCH_ROWS
# rows (default 5000, about 20 KB each) sharded over 1, 2 and 4 servers,
# with the speedup over one shard, beside the same search on a local copy
# with 1, 2 and 4 processes of a parallel query. Then convert_rtf1's filter,
# which runs on the coordinator.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rows=${BENCH_ROWS:-5000}
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
(( SHARD_COUNT >= 4 )) || { echo "shard_scaling.sh: run it in a bed of 4 shards" >&2; exit 2; }
echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg), shared_buffers of each server: $(psql -At -c "SHOW shared_buffers")"

columns="id bigint NOT NULL, body text"
for k in 1 2 4; do
  bash "$SHARDBED" --table "bench_$k" "$k" id "$columns"
done
psql -f "$here/bench_functions.sql"
# Loading goes a hundred rows per round trip; documents are stored
# uncompressed, so that the search measures extraction and not pglz.
psql <<SQL
$(for k in 1 2 3 4; do echo "ALTER SERVER shard$k OPTIONS (ADD batch_size '100');"; done)
CREATE TABLE bench_local ($columns);
ALTER TABLE bench_local ALTER COLUMN body SET STORAGE EXTERNAL;
ALTER TABLE bench_local SET (parallel_workers = 4);
INSERT INTO bench_local
SELECT n, bench_document(n)
FROM generate_series(1, $rows) AS n;
ANALYZE bench_local;
SQL
for k in 1 2 4; do
  for j in $(seq 1 "$k"); do
    "$PSQL" -X -q -v ON_ERROR_STOP=1 -h "$(cut -d' ' -f"$j" <<<"$SHARD_HOSTS")" -d postgres \
      -c "ALTER TABLE bench_${k}_shard$j ALTER COLUMN body SET STORAGE EXTERNAL"
  done
  psql -c "INSERT INTO bench_$k SELECT * FROM bench_local" -c "ANALYZE bench_$k"
done
psql -At -c "SELECT 'documents: ' || count(*) || ' rows, ' || pg_size_pretty(sum(octet_length(body))) FROM bench_local"

search() { echo "SELECT count(*) FROM $1 WHERE $2(body)$3 LIKE '%brûlée “quoted”%'"; }
echo "search: $(search '<table>' rtf_to_text '')"
for table in bench_1 bench_2 bench_4 bench_local; do
  echo "$table finds $(psql -At -c "$(search "$table" rtf_to_text '')")"
done
psql -At -c "EXPLAIN (VERBOSE, COSTS OFF) $(search bench_4 rtf_to_text '')" | sed 's/^/plan, 4 shards: /'

# A warm-up pass, then the figures.
psql -At -c "SELECT bench_best_ms(ARRAY[\$q\$$(search bench_4 rtf_to_text '')\$q\$, \$q\$$(search bench_local rtf_to_text '')\$q\$], 1, ARRAY[0, 0])" >/dev/null
IFS='|' read -r s1 s2 s4 l1 l2 l4 < <(psql -At -c "SELECT array_to_string(bench_best_ms(ARRAY[
    \$q\$$(search bench_1 rtf_to_text '')\$q\$, \$q\$$(search bench_2 rtf_to_text '')\$q\$, \$q\$$(search bench_4 rtf_to_text '')\$q\$,
    \$q\$$(search bench_local rtf_to_text '')\$q\$, \$q\$$(search bench_local rtf_to_text '')\$q\$, \$q\$$(search bench_local rtf_to_text '')\$q\$],
    5, ARRAY[0, 0, 0, 0, 1, 3]), '|')")
printf 'rtf_to_text search, sharded: 1 shard %.0f ms, 2 shards %.0f ms (speedup %s), 4 shards %.0f ms (speedup %s)\n' \
  "$s1" "$s2" "$(ratio "$s1" "$s2")" "$s4" "$(ratio "$s1" "$s4")"
printf 'rtf_to_text search, local:   1 process %.0f ms, 2 processes %.0f ms (speedup %s), 4 processes %.0f ms (speedup %s)\n' \
  "$l1" "$l2" "$(ratio "$l1" "$l2")" "$l4" "$(ratio "$l1" "$l4")"
printf 'one shard against the local serial search: %s\n' "$(ratio "$s1" "$l1")"

# convert_rtf1's result needs a cast to be compared; the cast is not
# shipped, so every document travels to the coordinator and is converted
# there, whatever the number of shards.
echo "search: $(search '<table>' convert_rtf1 '::text')"
IFS='|' read -r c1 c4 cl < <(psql -At -c "SELECT array_to_string(bench_best_ms(ARRAY[
    \$q\$$(search bench_1 convert_rtf1 '::text')\$q\$, \$q\$$(search bench_4 convert_rtf1 '::text')\$q\$,
    \$q\$$(search bench_local convert_rtf1 '::text')\$q\$], 3, ARRAY[0, 0, 0]), '|')")
printf 'convert_rtf1(body)::text search: 1 shard %.0f ms, 4 shards %.0f ms (speedup %s), local serial %.0f ms; 4 shards against rtf_to_text on 4 shards: %s\n' \
  "$c1" "$c4" "$(ratio "$c1" "$c4")" "$cl" "$(ratio "$c4" "$s4")"

echo "rows per shard of bench_4: $(psql -At -c "SELECT string_agg(count::text, ', ' ORDER BY tableoid) FROM (SELECT tableoid, count(*) FROM bench_4 GROUP BY tableoid) AS c")"
cat <<'NOTE'
What limits the speedup:
- Each shard runs its part of the search in one backend: postgres_fdw reads
  through a cursor, which gets no parallel plan, so N shards give at most N
  times one shard, and the search waits for the shard with the most rows
  (hash partitions are not equal).
- The connections cost something: "one shard against the local serial
  search" above is the price of the cursor and of one (empty) row per match
  sent back, a hundred per fetch; the coordinator's own work is that.
- Here every server shares this machine's cores with the others, with the
  coordinator and with whatever else runs (see the load average).
- Memory: each server has its own shared buffers, the local query one pool
  for all its processes. Once the table outgrows that pool (BENCH_ROWS=20000,
  415 MB against 128 MB), local parallel query falls behind the shards for
  a reason that is memory, not CPU.
On one machine both reach a few times one process; shards pay off when they
are separate machines, each with its own cores, memory and disks.
NOTE
