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

-- Every picture of an RTF document, in order: PNG and JPEG as they are,
-- metafiles and other kinds raw, uncompressed bitmaps converted to PNG.
CREATE FUNCTION rtf_pictures(doc text)
RETURNS TABLE(n int4, kind text, media_type text, width_px int4, height_px int4, data bytea)
AS 'MODULE_PATHNAME', 'rtf_pictures'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 4;

COMMENT ON FUNCTION rtf_pictures(text) IS 'Every picture of an RTF document in order: number, kind, media type, size in CSS pixels and data (bitmaps as PNG)';

CREATE FUNCTION rtf_pictures(doc bytea)
RETURNS TABLE(n int4, kind text, media_type text, width_px int4, height_px int4, data bytea)
AS 'MODULE_PATHNAME', 'rtf_pictures_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 4;

COMMENT ON FUNCTION rtf_pictures(bytea) IS 'Every picture of an RTF document stored as bytes, in order: number, kind, media type, size in CSS pixels and data (bitmaps as PNG)';

-- rtf_to_html with the document's look: styled => true adds inline style
-- attributes (colours, sizes and fonts of the text, indents and spacing of
-- paragraphs, the stylesheet's formatting) and one wrapping <div> of the
-- document's defaults; styled => false is rtf_to_html(doc) byte for byte.
CREATE FUNCTION rtf_to_html(doc text, styled boolean)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_html_styled'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_html(text, boolean) IS 'A safe HTML fragment rendering an RTF document, as rtf_to_html(text); with styled => true also the document''s look as inline style attributes from an allow-list';

CREATE FUNCTION rtf_to_html(doc bytea, styled boolean)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_html_bytea_styled'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_html(bytea, boolean) IS 'A safe HTML fragment rendering an RTF document stored as bytes, as rtf_to_html(bytea); with styled => true also the document''s look as inline style attributes from an allow-list';

-- The RTF of a compressed mail body (the LZFu form, or MELA stored as it
-- is); NULL for anything else, and rtf_compressed_problem says why.
CREATE FUNCTION rtf_decompress(body bytea)
RETURNS bytea
AS 'MODULE_PATHNAME', 'rtf_decompress'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_decompress(bytea) IS 'The RTF of a compressed body (LZFu, or MELA stored as it is); NULL for a value of neither form, a CRC or size that disagrees, a reference to what was not yet written or a stream cut short';

CREATE FUNCTION rtf_compressed_problem(body bytea)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_compressed_problem'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_compressed_problem(bytea) IS 'Why rtf_decompress gives NULL for a value, as a short sentence; NULL where it gives the RTF';
