-- complain if script is sourced in psql, rather than via ALTER EXTENSION
\echo Use "ALTER EXTENSION quorvale_pg UPDATE TO '1.1'" to load this file. \quit

-- Version 1.1: functions beyond the converter and make_raster.

-- RTF stored as bytes: raw bytes from 0x80 up are bytes of the code page
-- the document names (\ansicpg, \mac, \pc, \pca, a font's \fcharset or
-- \cpg); where it names none, well-formed UTF-8 is taken as UTF-8 and other
-- bytes as Windows-1252. Otherwise the same as the text form.
CREATE FUNCTION rtf_to_text(doc bytea, max_chars int4 DEFAULT 0)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_text_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_text(bytea, int4) IS 'Plain text of an RTF document stored as bytes, its raw bytes read in the code page it names; optionally cut after max_chars characters with " ..."';
