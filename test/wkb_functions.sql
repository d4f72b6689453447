-- Building raster WKB in SQL, in either byte order. The send functions give
-- big-endian bytes; little-endian fields are those reversed.
CREATE OR REPLACE FUNCTION wkb_field(big_endian bytea, little_endian boolean) RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN little_endian
                THEN (SELECT string_agg(substr(big_endian, i, 1), ''::bytea ORDER BY i DESC)
                      FROM generate_series(1, length(big_endian)) AS i)
                ELSE big_endian END
$$;

-- The 61-byte header: scale 0.5 x -0.5, upper left (100, 200), no skew,
-- SRID 4326.
CREATE OR REPLACE FUNCTION wkb_header(little_endian boolean, bands int, width int, height int) RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN little_endian THEN '\x01'::bytea ELSE '\x00'::bytea END
        || '\x0000'::bytea
        || wkb_field(int2send(bands::int2), little_endian)
        || wkb_field(float8send(0.5), little_endian) || wkb_field(float8send(-0.5), little_endian)
        || wkb_field(float8send(100.0), little_endian) || wkb_field(float8send(200.0), little_endian)
        || wkb_field(float8send(0.0), little_endian) || wkb_field(float8send(0.0), little_endian)
        || wkb_field(int4send(4326), little_endian)
        || wkb_field(int2send(width::int2), little_endian) || wkb_field(int2send(height::int2), little_endian)
$$;
