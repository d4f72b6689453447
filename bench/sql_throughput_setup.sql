-- Tables for the SQL throughput benchmark: :rows documents of about 20 KB
-- (a mix of plain prose, word-processor output and hex-escaped text) and
-- :rows rasters of 10,000 one-byte pixels, and :tile_rows small tiles.
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
SELECT setseed(0.5);
\ir bench_functions.sql

CREATE TABLE bench_docs AS
SELECT n, bench_document(n) AS doc
FROM generate_series(1, :rows) AS n;

CREATE FUNCTION bench_raster_wkb(seed int) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT '\x01000001000000000000f03f000000000000f0bf0000000000000000000000000000000000000000000000000000000000000000e61000006400'::bytea
        || '\x6400'::bytea || '\x4400'::bytea
        || decode(repeat(lpad(to_hex(seed % 256), 2, '0'), 10000), 'hex')
$$;
CREATE TABLE bench_rasters AS
SELECT n, bench_raster_wkb(n) AS wkb FROM generate_series(1, :rows) AS n;

-- Small tiles, as rasters are often stored: :tile_rows rasters of 16 x 16
-- one-byte pixels (317 bytes of WKB each).
CREATE TABLE bench_tiles AS
SELECT n, substr(bench_raster_wkb(n), 1, 57) || '\x10001000'::bytea || '\x4400'::bytea
          || decode(repeat(lpad(to_hex(n % 256), 2, '0'), 256), 'hex') AS wkb
FROM generate_series(1, :tile_rows) AS n;

ANALYZE bench_docs;
ANALYZE bench_tiles;
ANALYZE bench_rasters;
-- The heaps are small (the documents live in TOAST): let the planner use
-- as many workers as the session allows.
ALTER TABLE bench_docs SET (parallel_workers = 4);
ALTER TABLE bench_rasters SET (parallel_workers = 4);

