-- complain if script is sourced in psql, rather than via ALTER EXTENSION
\echo Use "ALTER EXTENSION quorvale_pg UPDATE TO '1.2'" to load this file. \quit

-- Version 1.2.

-- A raster in either form drawn as a PNG image: one band grey, three RGB,
-- four RGBA; NULL for what cannot be drawn. The second form picks and
-- orders the bands (1-based).
CREATE FUNCTION raster_to_png(raster bytea)
RETURNS bytea
AS 'MODULE_PATHNAME', 'raster_to_png'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION raster_to_png(bytea) IS 'A raster of one, three or four bands as a grey, RGB or RGBA PNG image; NULL for what cannot be drawn';

CREATE FUNCTION raster_to_png(raster bytea, bands int4[])
RETURNS bytea
AS 'MODULE_PATHNAME', 'raster_to_png'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION raster_to_png(bytea, int4[]) IS 'The raster''s bands named by number (1-based; one, three or four of them) as a grey, RGB or RGBA PNG image; NULL for what cannot be drawn';
