-- complain if script is sourced in psql, rather than via CREATE EXTENSION
\echo Use "CREATE EXTENSION quorvale_pg" to load this file. \quit

CREATE FUNCTION hello()
RETURNS text
AS 'MODULE_PATHNAME', 'hello'
LANGUAGE C IMMUTABLE PARALLEL SAFE;

COMMENT ON FUNCTION hello() IS 'Returns a fixed greeting';

-- Resolution of UNC paths is not offered in SQL: the function answers NULL.
-- It is STABLE rather than IMMUTABLE because what it names, a look-up in the
-- machine's share configuration, could change between statements.
CREATE FUNCTION unc_to_local_path(unc text)
RETURNS text
AS 'MODULE_PATHNAME', 'unc_to_local_path'
LANGUAGE C STABLE PARALLEL SAFE;

COMMENT ON FUNCTION unc_to_local_path(text) IS 'Always NULL: UNC path resolution is not available in SQL';

-- A document that cannot be converted raises ERROR with SQLSTATE 39000 and
-- the document as its message. STRICT: a NULL document or limit gives NULL.
CREATE FUNCTION convert_rtf1(doc text, max_chars int4 DEFAULT 0)
RETURNS cstring
AS 'MODULE_PATHNAME', 'convert_rtf1'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION convert_rtf1(text, int4) IS 'Plain text of an RTF document; max_chars > 0 cuts it after that many characters with " ..."';

CREATE FUNCTION convert_rtf2(doc cstring, max_chars int4 DEFAULT 0)
RETURNS cstring
AS 'MODULE_PATHNAME', 'convert_rtf2'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION convert_rtf2(cstring, int4) IS 'Plain text of an RTF document given as a cstring; max_chars > 0 cuts it after that many characters with " ..."';

-- NULL for input the reader cannot read; never an error of its own.
CREATE FUNCTION make_raster(wkb bytea)
RETURNS bytea
AS 'MODULE_PATHNAME', 'make_raster'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION make_raster(bytea) IS 'Raster WKB to the serialized raster form; NULL for input it cannot read';

-- Never an error on a document: malformed RTF gives the text read so far,
-- and a value that is not RTF is returned as it stands.
CREATE FUNCTION rtf_to_text(doc text, max_chars int4 DEFAULT 0)
RETURNS text
AS 'MODULE_PATHNAME', 'rtf_to_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION rtf_to_text(text, int4) IS 'Plain text of an RTF document, faithful to its Unicode characters, code pages, line and cell breaks; optionally cut after max_chars characters with " ..."';
