-- complain if script is sourced in psql, rather than via ALTER EXTENSION
\echo Use "ALTER EXTENSION quorvale_pg UPDATE TO '1.2'" to load this file. \quit

-- Version 1.2.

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
