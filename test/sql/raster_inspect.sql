SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

\set ECHO none
\i wkb_functions.sql
\set ECHO all

-- Inputs of every kind make_raster meets: accepted in both byte orders,
-- offline, empty, and refused for each reason the reader has.
CREATE TABLE wkb_cases (name text PRIMARY KEY, wkb bytea);
INSERT INTO wkb_cases VALUES
    ('8BUI 2x1, nodata 7', wkb_header(true, 1, 2, 1) || '\x44070102'::bytea),
    ('16BSI 2x1 big-endian', wkb_header(false, 1, 2, 1) || '\x050000fffe012c'::bytea),
    ('64BF 1x1 nodata 0.25', wkb_header(true, 1, 1, 1) || '\x4b' || wkb_field(float8send(0.25), true)
                                 || wkb_field(float8send(-3.5), true)),
    ('offline 8BUI', wkb_header(true, 1, 3, 4) || '\x840003'::bytea || convert_to('/data/tile.tif', 'UTF8') || '\x00'::bytea),
    ('no bands big-endian', wkb_header(false, 0, 5, 5)),
    ('offline, path not UTF-8', wkb_header(true, 1, 1, 1) || '\x840001ff2f00'::bytea),
    ('no pixels, spare byte', wkb_header(true, 1, 0, 3) || '\x040900'::bytea),
    ('empty', ''::bytea),
    ('60 bytes', substr(wkb_header(true, 0, 1, 1), 1, 60)),
    ('byte order 2', '\x02'::bytea || substr(wkb_header(true, 0, 1, 1), 2)),
    ('band cut short', wkb_header(true, 1, 2, 2) || '\x44070102'::bytea),
    ('missing band', wkb_header(true, 2, 1, 1) || '\x04072a'::bytea),
    ('1BB pixel 2', wkb_header(true, 1, 2, 1) || '\x00000102'::bytea),
    ('pixel type 9', wkb_header(true, 1, 1, 1) || '\x09000000000000'::bytea),
    ('pixel type 13', wkb_header(true, 1, 1, 1) || '\x0d0000'::bytea),
    ('nodata ends input', wkb_header(true, 1, 0, 0) || '\x0407'::bytea),
    ('path without NUL', wkb_header(true, 1, 1, 1) || '\x840001616263'::bytea);

-- raster_wkb_problem is NULL exactly where make_raster is not, and names
-- the refusal itself.
SELECT name, make_raster(wkb) IS NOT NULL AS accepted, raster_wkb_problem(wkb) AS problem
FROM wkb_cases ORDER BY name;

SELECT raster_wkb_problem(NULL) AS null_input;

-- Every cut of a three-band raster: the two functions agree on each.
SELECT count(*) AS cuts,
       count(*) FILTER (WHERE (make_raster(w) IS NULL) = (raster_wkb_problem(w) IS NOT NULL)) AS agreeing,
       count(DISTINCT raster_wkb_problem(w)) AS distinct_problems
FROM (SELECT substr(wkb_header(true, 3, 2, 1) || '\x44070102'::bytea || '\x0500000000fe012c'::bytea
                    || '\x4b' || wkb_field(float8send(0.25), true) || wkb_field(float8send(1.5), true)
                    || wkb_field(float8send(-3.0), true), 1, n) AS w
      FROM generate_series(0, 116) AS n) AS cuts;

-- raster_info, from the WKB and from make_raster's result: the same raster
-- but for the form (and the WKB's version, 0 here).
SELECT name, jsonb_pretty(raster_info(wkb)) AS info
FROM wkb_cases WHERE name IN ('16BSI 2x1 big-endian', 'offline 8BUI') ORDER BY name;
SELECT raster_info(wkb) -> 'bands' -> 0 AS band FROM wkb_cases WHERE name = 'offline, path not UTF-8';

SELECT name,
       raster_info(wkb) - 'form' = raster_info(make_raster(wkb)) - 'form' AS forms_agree,
       raster_info(make_raster(wkb)) ->> 'form' AS serialized_form
FROM wkb_cases WHERE make_raster(wkb) IS NOT NULL ORDER BY name;

-- A WKB whose version field is not 0 (make_raster ignores it): the forms
-- agree but for the form and the version.
SELECT raster_info(w) - 'form' = raster_info(make_raster(w)) - 'form' AS all_but_form,
       raster_info(w) - '{form,version}'::text[] = raster_info(make_raster(w)) - '{form,version}'::text[]
           AS all_but_form_and_version,
       raster_info(w) -> 'version' AS wkb_version
FROM overlay(wkb_header(true, 1, 2, 1) || '\x44070102'::bytea PLACING '\x0700'::bytea FROM 2) AS w;

-- Neither form, or refused by the reader: NULL.
SELECT name, raster_info(wkb) AS info FROM wkb_cases WHERE make_raster(wkb) IS NULL ORDER BY name;
SELECT raster_info(NULL) AS null_input,
       raster_info('\x0000'::bytea) AS two_zeros,
       raster_info(substr(make_raster(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea), 1, 40)) AS serialized_cut,
       raster_info('\x02'::bytea || substr(wkb_header(true, 0, 1, 1), 2)) AS byte_order_2;

-- A serialized value cut short is no longer the serialized form, but its
-- bytes may still read as a big-endian WKB (of no bands, trailing bytes
-- ignored), which make_raster accepts too.
SELECT raster_info(r) ->> 'form' AS form, raster_info(r) -> 'bands' AS bands, make_raster(r) IS NOT NULL AS make_raster_reads_it
FROM substr(make_raster(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea), 1, 64) AS r;

-- The header's fields, an SRID clamped as make_raster clamps it, and
-- nodata values JSON cannot hold as numbers.
SELECT raster_info(overlay(wkb_header(true, 2, 1, 1) PLACING wkb_field(int4send(-7), true) FROM 54 FOR 4)
                   || '\x0a' || wkb_field(int4send(x'7fc00000'::int), true) || '\x00000000'::bytea
                   || '\x4b' || wkb_field(float8send('-Infinity'), true) || wkb_field(float8send(1), true)) AS info;

-- raster_to_wkb: back to WKB in either order; reading it back gives the
-- very same serialized raster.
SELECT name,
       make_raster(raster_to_wkb(make_raster(wkb))) = make_raster(wkb) AS little_endian_round_trip,
       make_raster(raster_to_wkb(make_raster(wkb), false)) = make_raster(wkb) AS big_endian_round_trip,
       get_byte(raster_to_wkb(make_raster(wkb), false), 0) AS order_byte
FROM wkb_cases WHERE make_raster(wkb) IS NOT NULL ORDER BY name;

-- The original WKB comes back, but for the byte order asked and the spare
-- byte kept only where a band without pixels needs one.
SELECT name, raster_to_wkb(make_raster(wkb), name NOT LIKE '%big-endian%') = wkb AS same_wkb
FROM wkb_cases WHERE make_raster(wkb) IS NOT NULL ORDER BY name;

SELECT raster_to_wkb(NULL) AS null_input,
       raster_to_wkb(make_raster(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea), NULL) AS null_order,
       raster_to_wkb(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea) AS wkb_given,
       raster_to_wkb('\x0000'::bytea) AS garbage,
       raster_to_wkb(overlay(make_raster(wkb_header(true, 1, 2, 1) || '\x00000101'::bytea) PLACING '\x02'::bytea FROM 63))
           AS pixel_out_of_range,
       raster_to_wkb(overlay(make_raster(wkb_header(true, 1, 1, 1) || '\x44092a'::bytea) PLACING '\x01'::bytea FROM 64))
           AS padding_not_zero;

-- A 32-bit float nodata value keeps its bits through make_raster and back,
-- a signalling NaN included.
SELECT encode(substr(r, 61, 8), 'hex') AS serialized_band,
       encode(substr(raster_to_wkb(r), 62, 5), 'hex') AS wkb_band,
       raster_info(r) -> 'bands' -> 0 ->> 'nodata_value' AS nodata
FROM make_raster(wkb_header(true, 1, 1, 1) || '\x4a' || '\x0100807f'::bytea || '\x00000000'::bytea) AS r;

-- An offline path is "path" when its bytes are characters of the database
-- encoding that convert to UTF-8, and "path_hex" otherwise: in WIN1251 the
-- byte 0x98 is no character, 0xcf is "П"; in SQL_ASCII the path must be
-- UTF-8.
CREATE DATABASE quorvale_raster_win1251 ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
CREATE DATABASE quorvale_raster_sql_ascii ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_raster_win1251
SET client_encoding = 'UTF8';
CREATE EXTENSION quorvale_pg;
\set ECHO none
\i wkb_functions.sql
\set ECHO all
SELECT encode(path, 'hex') AS path_bytes, band -> 'path' AS path, band -> 'path_hex' AS path_hex
FROM (VALUES ('\x2fcff0e8e2e5f2'::bytea), ('\x98'), ('\x2f6198'), ('\xc3a92f')) AS t(path),
     LATERAL (SELECT raster_info(wkb_header(true, 1, 1, 1) || '\x840001'::bytea || path || '\x00'::bytea)
                     -> 'bands' -> 0 AS band) AS b;
\c quorvale_raster_sql_ascii
CREATE EXTENSION quorvale_pg;
\set ECHO none
\i wkb_functions.sql
\set ECHO all
SELECT encode(path, 'hex') AS path_bytes, band -> 'path' AS path, band -> 'path_hex' AS path_hex
FROM (VALUES ('\x2fcff0e8e2e5f2'::bytea), ('\x98'), ('\x2f6198'), ('\xc3a92f')) AS t(path),
     LATERAL (SELECT raster_info(wkb_header(true, 1, 1, 1) || '\x840001'::bytea || path || '\x00'::bytea)
                     -> 'bands' -> 0 AS band) AS b;
\c quorvale_regression
DROP DATABASE quorvale_raster_win1251;
DROP DATABASE quorvale_raster_sql_ascii;
