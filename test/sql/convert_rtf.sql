SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

-- SQLSTATE and message of a failed conversion, side by side.
CREATE FUNCTION conversion_error(doc text, via_cstring boolean DEFAULT false) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    state text;
    message text;
BEGIN
    IF via_cstring THEN
        PERFORM convert_rtf2(doc::cstring, 0);
    ELSE
        PERFORM convert_rtf1(doc, 0);
    END IF;
    RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
    GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
    RETURN state || ' ' || message || CASE WHEN message = doc THEN ' (the document)' ELSE '' END;
END
$$;

CREATE TABLE docs (doc text, max_chars int4);
INSERT INTO docs VALUES
    ('{\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}\f0\pard This is some {\b bold} text.\par}', 0),
    ('{\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}\f0\pard This is some {\b bold} text.\par}', 10),
    ('{\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}\f0\pard This is some {\b bold} text.\par}', 30),
    ('{\rtf1 caf\''e9 \''80 {\*\generator x}z {\pict \bin3 }}}x} y}', 0),
    ('{\rtf1 abcdefghijklmno}', 5),
    ('{\rtf1 abcdefghijklmno}', 14),
    ('{\rtf1 abcdefghijklmno}', 15),
    ('{\rtf1 abcdefghijklmno', 15),
    ('{\rtf1 abcdefghijklmno}', -1),
    ('{\rtf1 abcdefghijklmno}', -7),
    ('{\rtf1 abcdefghijklmno}', 2147483647),
    ('{\rtf1 100%s done}', 0),
    ('', 0),
    ('', 3),
    (NULL, 0);

-- Both functions, as text and as cstring, give the same; the quotes show
-- trailing spaces.
SELECT max_chars, '"' || convert_rtf1(doc, max_chars)::text || '"' AS text_result,
       convert_rtf1(doc, max_chars)::text IS NOT DISTINCT FROM convert_rtf2(doc::cstring, max_chars)::text AS same_via_cstring
FROM docs;

-- The limit can be left out; a NULL limit gives NULL.
SELECT convert_rtf1('{\rtf1 a\par b}') AS no_limit_given, convert_rtf2('{\rtf1 a\tab b}') AS via_cstring,
       convert_rtf1('{\rtf1 a}', NULL) AS null_limit;

-- A limit that stops the text inside a UTF-8 character drops the partial
-- character before the suffix: three of the five two-byte letters stay.
SELECT encode(convert_rtf1('{\rtf1 ' || repeat('é', 5) || '}', 2)::text::bytea, 'hex') AS cut_bytes,
       convert_rtf1('{\rtf1 ' || repeat('é', 5) || '}', 2)::text AS cut_text,
       convert_rtf1('{\rtf1 ' || repeat('é', 5) || '}', 3)::text AS four_letters;

-- Malformed documents: SQLSTATE 39000 with the document as the message.
SELECT doc, conversion_error(doc) AS via_text, conversion_error(doc, true) AS via_cstring
FROM (VALUES ('{\rtf1 a}}'), ('{\rtf1 a'), ('{\rtf1 100%s done'), ('{\rtf1 \''4g}'), ('abc\'), ('abc\foo-'),
             ('{\rtf1 {\fonttbl x')) AS t(doc);
SELECT convert_rtf1('{\rtf1 100%s done');

-- A failed conversion leaves nothing behind for the next one.
SELECT conversion_error('{\rtf1 {\fonttbl x') AS failed, convert_rtf1('{\rtf1 hello}') AS next;
SELECT conversion_error('{\rtf1 \bin99 ') AS failed, convert_rtf1('{\rtf1 hello}') AS next;

-- A control symbol of a backslash and a non-ASCII character takes that
-- whole character, so the text stays valid UTF-8: stored, it dumps and
-- restores (convert_to checks the bytes).
CREATE TABLE symbol_text AS
SELECT doc, convert_rtf1(doc)::text AS x
FROM (VALUES ('{\rtf1 caf\é au lait}'), ('a\€b'), ('a\😀b'), ('{\*\é x}y')) AS t(doc);
SELECT doc, x, encode(convert_to(x, 'UTF8'), 'hex') AS bytes FROM symbol_text;
DROP TABLE symbol_text;

-- Deep nesting converts; running out of groups is still malformed.
SELECT octet_length(convert_rtf1(repeat('{', 3000000) || 'x' || repeat('}', 3000000))::text) AS nested;
SELECT left(conversion_error(repeat('{\b ', 1000000)), 6) AS unclosed_nesting;

-- An interrupt that the server serves without an error (here the check of
-- the client connection, every 10 ms) costs that service only: the
-- conversion goes on where it was and gives the same text.
SET client_connection_check_interval = '10ms';
SET statement_timeout = '20s';
SELECT octet_length(convert_rtf1(repeat('\b x\b0 ', 2000000))::text) AS served_length,
       md5(convert_rtf1(repeat('\b x\b0 ', 2000000))::text) = md5(repeat('x', 2000000)) AS same_text;
RESET client_connection_check_interval;
RESET statement_timeout;

-- In a database of another encoding the document's own bytes are in that
-- encoding already; hex escapes are written in it, and one it cannot hold
-- is the server's conversion error.
CREATE DATABASE quorvale_latin1_convert ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_latin1_convert
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
SELECT convert_rtf1('{\rtf1 caf\''e9 café d\''e9j\''e0}')::text AS latin1_text,
       octet_length(convert_rtf1('{\rtf1 caf\''e9 café}')::text) AS bytes;
SELECT convert_rtf1('{\rtf1 price 5\''80}');
SELECT convert_rtf2('{\rtf1 {\fonttbl \''80}ok}') AS skipped_escape;
\c quorvale_regression
DROP DATABASE quorvale_latin1_convert;

CREATE DATABASE quorvale_eucjp_convert ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_eucjp_convert
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
-- A cut inside a two-byte character drops it; a control symbol takes the
-- whole character.
SELECT convert_rtf1('{\rtf1 日本語です}', 2)::text AS cut, convert_rtf1('a\日b')::text AS symbol,
       convert_rtf1('{\rtf1 caf\''e9 日本}')::text AS escape;
SELECT convert_rtf1('{\rtf1 \''80}');
\c quorvale_regression
DROP DATABASE quorvale_eucjp_convert;
