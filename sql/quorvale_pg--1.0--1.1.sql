-- complain if script is sourced in psql, rather than via ALTER EXTENSION
\echo Use "ALTER EXTENSION quorvale_pg UPDATE TO '1.1'" to load this file. \quit

-- Version 1.1: functions beyond the converter and make_raster.

CREATE FUNCTION rtf_to_html(doc text)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_html'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_html(text) IS 'A safe HTML fragment rendering an RTF document: paragraphs, headings, bold, italic, underline, strike, super- and subscript, links with http, https, mailto or relative targets, lists, tables, PNG and JPEG pictures and footnotes; every character of its text escaped';
