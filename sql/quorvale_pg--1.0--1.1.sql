-- complain if script is sourced in psql, rather than via ALTER EXTENSION
\echo Use "ALTER EXTENSION quorvale_pg UPDATE TO '1.1'" to load this file. \quit

-- Version 1.1: functions beyond the converter and make_raster.

-- NULL where make_raster reads and serializes the WKB; otherwise the report
-- that made it answer NULL, as the raster code words it.
CREATE FUNCTION raster_wkb_problem(wkb bytea)
RETURNS text
AS 'MODULE_PATHNAME', 'raster_wkb_problem'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION raster_wkb_problem(bytea) IS 'Why make_raster gives NULL for a WKB: the reader''s or serializer''s report; NULL when it does not';

-- Either raster form, told apart by its first bytes; NULL for neither.
CREATE FUNCTION raster_info(r bytea)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'raster_info'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION raster_info(bytea) IS 'Header and bands of a raster in WKB or serialized form, as jsonb; NULL for anything else';

-- make_raster(raster_to_wkb(make_raster(w))) = make_raster(w).
CREATE FUNCTION raster_to_wkb(serialized bytea, little_endian bool DEFAULT true)
RETURNS bytea
AS 'MODULE_PATHNAME', 'raster_to_wkb'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION raster_to_wkb(bytea, bool) IS 'A serialized raster (a make_raster result) back to WKB in the byte order asked for; NULL for anything else';

-- RTF stored as bytes: raw bytes from 0x80 up are bytes of the code page
-- the document names (\ansicpg, \mac, \pc, \pca, a font's \fcharset or
-- \cpg); where it names none, well-formed UTF-8 is taken as UTF-8 and other
-- bytes as Windows-1252. Otherwise the same as the text form.
CREATE FUNCTION rtf_to_text(doc bytea, max_chars int4 DEFAULT 0)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_text_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_text(bytea, int4) IS 'Plain text of an RTF document stored as bytes, its raw bytes read in the code page it names; optionally cut after max_chars characters with " ..."';

CREATE FUNCTION rtf_to_html(doc text)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_html'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_html(text) IS 'A safe HTML fragment rendering an RTF document: paragraphs, headings, bold, italic, underline, strike, super- and subscript, links with http, https, mailto or relative targets, lists, tables, PNG and JPEG pictures and footnotes; every character of its text escaped';

-- The same for a document stored as bytes: raw bytes from 0x80 up are read
-- as rtf_to_text(bytea) reads them, by the code page the document names.
CREATE FUNCTION rtf_to_html(doc bytea)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_html_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_html(bytea) IS 'A safe HTML fragment rendering an RTF document stored as bytes, its raw bytes read in the code page it names';

-- What an RTF document says about itself, as jsonb: its \info group, code
-- page, default language, counts of pictures, tables, fields and links,
-- whether it is complete and whether convert_rtf1 would convert it. Never an
-- error on a document; a key is absent when the document has no such value.
CREATE FUNCTION rtf_info(doc text)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'rtf_info'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_info(text) IS 'What an RTF document says about itself: info texts and times, statistics, generator, code page, language, counts of pictures, tables, fields and hyperlinks, completeness and the converter''s verdict';

-- The same for a document stored as bytes: raw bytes from 0x80 up are read
-- by the document's code page, as rtf_to_text(bytea) reads them.
CREATE FUNCTION rtf_info(doc bytea)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'rtf_info_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_info(bytea) IS 'What an RTF document stored as bytes says about itself; raw bytes are read by the document''s code page';
