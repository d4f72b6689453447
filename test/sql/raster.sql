SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

\set ECHO none
\i wkb_functions.sql
\set ECHO all

-- Three 2 x 1 bands: 8BUI with nodata 7, 16BSI, 64BF with nodata 0.25.
CREATE FUNCTION three_bands(little_endian boolean) RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    SELECT wkb_header(little_endian, 3, 2, 1)
        || '\x44070102'::bytea
        || '\x05'::bytea || wkb_field(int2send(0::int2), little_endian)
        || wkb_field(int2send(-2::int2), little_endian) || wkb_field(int2send(300::int2), little_endian)
        || '\x4b'::bytea || wkb_field(float8send(0.25), little_endian)
        || wkb_field(float8send(1.5), little_endian) || wkb_field(float8send(-3.0), little_endian)
$$;

SELECT make_raster(NULL) AS null_input,
       make_raster(''::bytea) AS empty,
       make_raster(substr(wkb_header(true, 0, 1, 1), 1, 60)) AS sixty_bytes;

-- The first word of the serialized form is the value's length header, so
-- SQL sees the form without it: pg_column_size is the whole form,
-- octet_length four bytes less.
-- The header alone: 61 bytes in, 64 out.
SELECT octet_length(wkb_header(true, 0, 3, 4)) AS wkb_bytes,
       pg_column_size(r) AS serialized_bytes,
       octet_length(r) AS payload_bytes,
       encode(r, 'hex') AS after_length_word
FROM make_raster(wkb_header(true, 0, 3, 4)) AS r;

-- One 1 x 1 8BUI band, byte for byte: flags, nodata, pixel, padding to 72.
SELECT pg_column_size(r) AS serialized_bytes, encode(substr(r, 61), 'hex') AS band
FROM make_raster(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea) AS r;

-- Both byte orders give the same bytes; trailing bytes change nothing.
SELECT pg_column_size(make_raster(three_bands(true))) AS serialized_bytes,
       make_raster(three_bands(true)) = make_raster(three_bands(false)) AS orders_agree,
       make_raster(three_bands(true) || '\xdeadbeef'::bytea) = make_raster(three_bands(true)) AS trailing_ignored;

-- A malformed third band is NULL, not an error: cut short, or a 4-bit
-- pixel out of range.
SELECT make_raster(substr(three_bands(true), 1, octet_length(three_bands(true)) - 1)) AS cut_short,
       make_raster(wkb_header(true, 3, 1, 1) || '\x040101040102020010'::bytea) AS bad_pixel,
       make_raster(wkb_header(true, 3, 1, 1) || '\x04010104010202000f'::bytea) IS NOT NULL AS good_pixel;

-- A byte-order byte other than 0 or 1 is refused.
SELECT make_raster('\x02'::bytea || substr(wkb_header(true, 0, 1, 1), 2)) AS unknown_byte_order;

-- A value read from a table carries the short header; the result is the same.
CREATE TABLE small_rasters (wkb bytea);
INSERT INTO small_rasters VALUES (wkb_header(true, 1, 1, 1) || '\x44092a'::bytea);
SELECT make_raster(wkb) = make_raster(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea) AS same_as_literal,
       pg_column_size(wkb) AS stored_size
FROM small_rasters;

-- Many rows, each its own call.
SELECT count(*) AS rasters, count(make_raster(w)) AS serialized
FROM (SELECT three_bands(n % 2 = 0) AS w FROM generate_series(1, 1000) AS n) AS t;
