#!/usr/bin/env bash
# Runs inside test/testbed.sh: the SQL functions over whole tables against a
# built-in function that reads every byte and builds a value of the same
# size, serially and with parallel workers. BENCH_ROWS rows (default 20000).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rows=${BENCH_ROWS:-20000}
tile_rows=${BENCH_TILE_ROWS:-$(( rows * 10 ))}
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
cores=$(nproc)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "loading $rows documents, $rows rasters and $tile_rows 16x16 tiles"
psql -v rows="$rows" -v tile_rows="$tile_rows" -f "$here/sql_throughput_setup.sql"
psql -At -c "SELECT 'documents: ' || pg_size_pretty(sum(octet_length(doc))) || ', rasters: ' || pg_size_pretty(sum(octet_length(wkb)))
             FROM bench_docs JOIN bench_rasters USING (n)"

# count() evaluates its argument for every row, and adds nothing that
# depends on the result's type.
convert_query="SELECT count(convert_rtf1(doc, 0)) FROM bench_docs"
replace_query="SELECT count(replace(doc, '{', '(')) FROM bench_docs"
raster_query="SELECT count(make_raster(wkb)) FROM bench_rasters"
copy_query="SELECT count(wkb || '\\x'::bytea) FROM bench_rasters"
tile_query="SELECT count(make_raster(wkb)) FROM bench_tiles"
tile_copy_query="SELECT count(wkb || '\\x'::bytea) FROM bench_tiles"
# The cstring result cast to text, as a query that uses it as text would.
convert_as_text_query="SELECT count(convert_rtf1(doc, 0)::text) FROM bench_docs"

# One session, so that every figure comes from the same warm backend.
run() {
  local workers=$1
  psql -At <<SQL
SET max_parallel_workers_per_gather = $workers;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
-- A warm-up pass, so that no figure includes the first reading of the tables.
SELECT bench_best_ms(ARRAY[\$q\$$replace_query\$q\$, \$q\$$copy_query\$q\$], 5) IS NOT NULL AS warm \\gset
SELECT array_to_string(bench_best_ms(ARRAY[\$q\$$convert_query\$q\$, \$q\$$replace_query\$q\$], 5)
                       || bench_best_ms(ARRAY[\$q\$$raster_query\$q\$, \$q\$$copy_query\$q\$], 5), '|');
SQL
}

IFS='|' read -r convert_ms replace_ms raster_ms copy_ms < <(run 0)
as_text_ms=$(psql -At -c "SELECT round((bench_best_ms(ARRAY[\$q\$$convert_as_text_query\$q\$, 'SELECT 1'], 5))[1]::numeric, 1)")
printf 'serial: convert_rtf1 %s ms, replace() %s ms: ratio %s (target <= 1.5)\n' \
  "$convert_ms" "$replace_ms" "$(ratio "$convert_ms" "$replace_ms")"
printf 'serial: convert_rtf1(doc)::text %s ms: ratio %s to replace() (the cast to text is the server'"'"'s own coercion)\n' \
  "$as_text_ms" "$(ratio "$as_text_ms" "$replace_ms")"
printf 'serial: make_raster %s ms, bytea copy %s ms: ratio %s (target <= 2)\n' \
  "$raster_ms" "$copy_ms" "$(ratio "$raster_ms" "$copy_ms")"
# The small tiles in the same session as a warm-up pass over them.
IFS='|' read -r tile_ms tile_copy_ms < <(psql -At <<SQL
SET max_parallel_workers_per_gather = 0;
SELECT bench_best_ms(ARRAY[\$q\$$tile_query\$q\$, \$q\$$tile_copy_query\$q\$], 5) IS NOT NULL AS warm \\gset
SELECT array_to_string(bench_best_ms(ARRAY[\$q\$$tile_query\$q\$, \$q\$$tile_copy_query\$q\$], 5), '|');
SQL
)
printf 'serial: make_raster on %d 16x16 8BUI tiles %s ms (%s us a row), bytea copy %s ms (%s us a row): ratio %s (target <= 3)\n' \
  "$tile_rows" "$tile_ms" "$(awk -v t="$tile_ms" -v n="$tile_rows" 'BEGIN { printf "%.3f", t * 1000 / n }')" \
  "$tile_copy_ms" "$(awk -v t="$tile_copy_ms" -v n="$tile_rows" 'BEGIN { printf "%.3f", t * 1000 / n }')" \
  "$(ratio "$tile_ms" "$tile_copy_ms")"

echo "cores: $cores"
if (( cores < 4 )); then
  echo "parallel runs skipped: fewer than 4 cores"
  exit 0
fi
psql -c "SET max_parallel_workers_per_gather = 4; SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0;
         EXPLAIN (COSTS OFF) $convert_query" | sed 's/^/plan: /'
for workers in 2 4; do
  IFS='|' read -r p_convert p_replace p_raster p_copy < <(run "$workers")
  printf '%d workers: convert_rtf1 %s ms (speedup %s), make_raster %s ms (speedup %s), replace() speedup %s, copy speedup %s\n' \
    "$workers" "$p_convert" "$(ratio "$convert_ms" "$p_convert")" "$p_raster" "$(ratio "$raster_ms" "$p_raster")" \
    "$(ratio "$replace_ms" "$p_replace")" "$(ratio "$copy_ms" "$p_copy")"
done
