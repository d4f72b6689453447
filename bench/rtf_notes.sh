#!/usr/bin/env bash
# Runs inside test/testbed.sh: rtf_info and rtf_to_text on small notes, as
# applications store them (1-3 KB, a font and colour table, an \info group
# on some, a few formatted paragraphs), and on a 21-byte document, against
# md5() of the same text, in one session: the time per row and the ratios.
# BENCH_NOTES notes (default 100000).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
notes=${BENCH_NOTES:-100000}
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }

echo "making $notes notes"
psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" -f "$here/bench_functions.sql"
psql -v notes="$notes" <<'SQL'
CREATE TABLE bench_notes AS
SELECT n, '{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}}'
          || '{\colortbl ;\red0\green0\blue0;\red31\green73\blue125;}'
          || CASE WHEN n % 2 = 0 THEN '{\info{\title Visit ' || n || '}{\author Desk ' || n % 17 || '}{\creatim\yr2026\mo3\dy'
                                      || 1 + n % 28 || '\hr9\min' || n % 60 || '}}' ELSE '' END
          || '\viewkind4\uc1\pard\cf1\f0\fs20 '
          || repeat('Called the customer about order ' || n || '; {\b agreed} to ship the {\i replacement} part on '
                    || 'Monday and to refund the freight.\par\pard\li360\cf2 Follow-up: check stock at the depot '
                    || 'and confirm by e-mail\''e9.\par\pard\cf1 ', 3 + n % 9)
          || '}' AS doc
FROM generate_series(1, :notes) AS n;
CREATE TABLE bench_tiny AS SELECT n, '{\rtf1 Short note ' || n % 10 || '.}' AS doc FROM generate_series(1, :notes) AS n;
ANALYZE bench_notes;
ANALYZE bench_tiny;
SQL
psql -At -c "SELECT 'notes: ' || min(octet_length(doc)) || ' to ' || max(octet_length(doc)) || ' bytes, '
                    || (SELECT 'tiny: ' || min(octet_length(doc)) || ' bytes' FROM bench_tiny) FROM bench_notes"

printf '%-6s %10s %10s %10s %10s %10s\n' table "info us" "text us" "md5 us" info/text info/md5
for table in bench_notes bench_tiny; do
  info="SELECT count(rtf_info(doc)) FROM $table"
  text="SELECT count(rtf_to_text(doc)) FROM $table"
  md5="SELECT count(md5(doc)) FROM $table"
  psql -At -F ' ' <<SQL
SET max_parallel_workers_per_gather = 0;
SELECT bench_best_ms(ARRAY[\$q\$$info\$q\$, \$q\$$text\$q\$, \$q\$$md5\$q\$], 1) IS NOT NULL AS warm \\gset
SELECT format('%-6s %10s %10s %10s %10s %10s', '${table#bench_}',
              round((t[1] * 1000 / n)::numeric, 2), round((t[2] * 1000 / n)::numeric, 2),
              round((t[3] * 1000 / n)::numeric, 2), round((t[1] / t[2])::numeric, 2), round((t[1] / t[3])::numeric, 2))
FROM (SELECT bench_best_ms(ARRAY[\$q\$$info\$q\$, \$q\$$text\$q\$, \$q\$$md5\$q\$], 5) AS t) AS b,
     (SELECT count(*) AS n FROM $table) AS c;
SQL
done
