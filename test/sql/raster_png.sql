SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

\set ECHO none
\i wkb_functions.sql
-- The IHDR fields of a PNG: width, height, bit depth and colour type.
CREATE FUNCTION png_header(png bytea) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CASE WHEN substr(png, 1, 16) = '\x89504e470d0a1a0a0000000d49484452'::bytea
                THEN format('%sx%s depth %s colour %s',
                            (get_byte(png, 16)::bigint << 24) + (get_byte(png, 17) << 16) + (get_byte(png, 18) << 8) + get_byte(png, 19),
                            (get_byte(png, 20)::bigint << 24) + (get_byte(png, 21) << 16) + (get_byte(png, 22) << 8) + get_byte(png, 23),
                            get_byte(png, 24), get_byte(png, 25))
                ELSE 'not a PNG' END
$$;
\set ECHO all

-- Rasters of each kind, 3 x 2, in little-endian WKB; the PNG of each in
-- its three forms (both WKB byte orders and make_raster's) is one and the
-- same image.
CREATE TABLE png_cases (name text PRIMARY KEY, little bytea, big bytea);
INSERT INTO png_cases
SELECT name, wkb_header(true, bands, 3, 2) || little, wkb_header(false, bands, 3, 2) || big
FROM (VALUES
    ('8BUI grey', 1, '\x04000001020305ff'::bytea, '\x04000001020305ff'::bytea),
    ('8BUI grey, nodata 3', 1, '\x44030001020305ff'::bytea, '\x44030001020305ff'::bytea),
    ('4BUI grey', 1, '\x0200000f0708010e'::bytea, '\x0200000f0708010e'::bytea),
    ('16BUI grey', 1, '\x06000000000100020003000400ffff'::bytea, '\x06000000000001000200030004ffff'::bytea),
    ('16BSI scaled, nodata', 1, '\x450080008001ff0000010002000300'::bytea, '\x4580008000ff010000000100020003'::bytea),
    ('32BF scaled', 1, '\x0a000000000000003f0000c0bfcaf249710000c07f0000000000000040'::bytea, '\x0a000000003f000000bfc000007149f2ca7fc000000000000040000000'::bytea),
    ('8BUI RGB', 3, '\x040001020304050604000a141e28323c0400070707070707'::bytea, '\x040001020304050604000a141e28323c0400070707070707'::bytea),
    ('8BUI two bands', 2, '\x04000102030405060400010203040506'::bytea, '\x04000102030405060400010203040506'::bytea),
    ('16BUI RGBA, nodata', 4, '\x460900090002000300040005000600060000010001000100010001000100060000020002000200020002000200060000ffffffffffffffffffffffff'::bytea, '\x460009000900020003000400050006060000000100010001000100010001060000000200020002000200020002060000ffffffffffffffffffffffff'::bytea)
) AS c(name, bands, little, big);

SELECT name, png_header(raster_to_png(little)) AS png,
       raster_to_png(little) = raster_to_png(big) AS same_from_big_endian,
       raster_to_png(little) = raster_to_png(make_raster(little)) AS same_from_serialized
FROM png_cases ORDER BY name;

-- The band list picks and orders the bands; lists that do not fit, and
-- offline bands, draw nothing.
SELECT bands, png_header(raster_to_png(little, bands)) AS png
FROM png_cases, (VALUES ('{1}'::int4[]), ('{3,2,1}'), ('{1,1,1,2}'), ('{}'), ('{1,2}'), ('{0}'), ('{4}'),
                        ('{1,NULL,2}'), ('{{1},{2},{3}}'), ('{1,2,3,1,2}')) AS b(bands)
WHERE name = '8BUI RGB' ORDER BY bands::text;
SELECT raster_to_png(little, '{3,2,1}') = raster_to_png(little) AS same_as_in_order
FROM png_cases WHERE name = '8BUI RGB';
SELECT raster_to_png(wkb_header(true, 1, 3, 4) || '\x840003'::bytea || convert_to('/data/tile.tif', 'UTF8') || '\x00'::bytea)
    AS offline;
SELECT raster_to_png(wkb_header(true, 1, 0, 3) || '\x040900'::bytea) AS no_pixels,
       raster_to_png(wkb_header(false, 0, 5, 5)) AS no_bands;

-- STRICT: a NULL raster or band list draws nothing.
SELECT raster_to_png(NULL) AS null_raster, raster_to_png(little, NULL) AS null_bands
FROM png_cases WHERE name = '8BUI grey';

-- Whatever the bytes, NULL or a PNG, never an error: every cut of a
-- raster, and every single byte of it changed.
SELECT count(*) AS cuts, count(raster_to_png(substr(little, 1, n))) AS drawn
FROM png_cases, generate_series(0, length(little)) AS n WHERE name = '16BSI scaled, nodata';
SELECT count(*) AS changed, count(png) AS drawn, bool_and(png IS NULL OR png_header(png) <> 'not a PNG') AS all_png
FROM (SELECT raster_to_png(set_byte(little, i, v)) AS png
      FROM png_cases, generate_series(0, length(little) - 1) AS i, (VALUES (0), (1), (255), (128)) AS v(v)
      WHERE name = '8BUI RGB') AS s;

-- A 256 x 256 tile of three 16BUI bands is a 16-bit RGB image.
SELECT png_header(raster_to_png(wkb_header(true, 3, 256, 256)
                                || '\x060000'::bytea || textsend(repeat('ab', 65536))
                                || '\x060000'::bytea || textsend(repeat('cd', 65536))
                                || '\x060000'::bytea || textsend(repeat('ef', 65536)))) AS tile;
