#!/usr/bin/env bash
# Runs inside test/testbed.sh: raster_to_png on 256 x 256 tiles of 8BUI,
# 16BUI and 32BF, one and three bands, against md5() of the same bytes and
# against make_raster, in one session: the time per tile, the ratios, and
# the PNG's size against the tile's. BENCH_TILES tiles of each kind
# (default 16).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tiles=${BENCH_TILES:-16}
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }

echo "making $tiles tiles of each kind"
psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" -f "$here/bench_functions.sql" -f "$here/../test/wkb_functions.sql"
psql -v tiles="$tiles" <<'SQL'
SELECT setseed(0.25);
-- A band of terrain-like values (smooth waves and a little noise) as
-- big-endian WKB: flags, nodata, pixels.
CREATE FUNCTION bench_tile_band(pixtype int, seed int) RETURNS bytea LANGUAGE sql AS $$
    SELECT CASE pixtype WHEN 4 THEN '\x0400'::bytea WHEN 6 THEN '\x060000'::bytea ELSE '\x0a00000000'::bytea END
        || string_agg(CASE pixtype
                      WHEN 4 THEN substr(int4send(round(128 + 90 * w + 3 * noise)::int), 4, 1)
                      WHEN 6 THEN substr(int4send(round(20000 + 15000 * w + 20 * noise)::int), 3, 2)
                      ELSE float4send((1234.5 + 300 * w + 0.5 * noise)::float4) END, ''::bytea ORDER BY i)
    FROM (SELECT i, sin((i % 256) / 23.0 + seed) * cos((i / 256) / 31.0 - seed) + 0.3 * sin((i % 256 + i / 256) / 7.0) AS w,
                 random() * 2 - 1 AS noise
          FROM generate_series(0, 65535) AS i) AS p
$$;
CREATE TABLE bench_png_tiles (kind text, wkb bytea);
ALTER TABLE bench_png_tiles ALTER COLUMN wkb SET STORAGE EXTERNAL;
INSERT INTO bench_png_tiles
SELECT name || CASE WHEN bands = 3 THEN 'x3' ELSE '' END,
       wkb_header(false, bands, 256, 256) || bench_tile_band(pixtype, n)
       || CASE WHEN bands = 3 THEN bench_tile_band(pixtype, n + 1) || bench_tile_band(pixtype, n + 2) ELSE '' END
FROM (VALUES ('8BUI', 4), ('16BUI', 6), ('32BF', 10)) AS t(name, pixtype), (VALUES (1), (3)) AS b(bands),
     generate_series(1, :tiles) AS n;
ANALYZE bench_png_tiles;
SQL

printf '%-8s %10s %10s %12s %10s %12s %9s\n' tile "png us" "md5 us" "png/md5" "make us" "png/make" "PNG/WKB"
for kind in 8BUI 8BUIx3 16BUI 16BUIx3 32BF 32BFx3; do
  png="SELECT count(raster_to_png(wkb)) FROM bench_png_tiles WHERE kind = '$kind'"
  md5="SELECT count(md5(wkb)) FROM bench_png_tiles WHERE kind = '$kind'"
  make="SELECT count(make_raster(wkb)) FROM bench_png_tiles WHERE kind = '$kind'"
  psql -At -F ' ' <<SQL
SELECT bench_best_ms(ARRAY[\$q\$$png\$q\$, \$q\$$md5\$q\$, \$q\$$make\$q\$], 2) IS NOT NULL AS warm \\gset
SELECT format('%-8s %10s %10s %12s %10s %12s %9s', '$kind',
              round((t[1] * 1000 / n)::numeric, 1), round((t[2] * 1000 / n)::numeric, 1),
              round((t[1] / t[2])::numeric, 2), round((t[3] * 1000 / n)::numeric, 1),
              round((t[1] / t[3])::numeric, 2), round(size::numeric, 3))
FROM (SELECT bench_best_ms(ARRAY[\$q\$$png\$q\$, \$q\$$md5\$q\$, \$q\$$make\$q\$], 5) AS t) AS b,
     (SELECT count(*) AS n, avg(octet_length(raster_to_png(wkb))::float8 / octet_length(wkb)) AS size
      FROM bench_png_tiles WHERE kind = '$kind') AS s;
SQL
done
