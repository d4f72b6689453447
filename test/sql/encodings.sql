-- The text forms in databases whose encoding is not UTF-8: a character of a
-- document is that character whatever the encoding, and each result is valid
-- in it. Results are shown in UTF-8 (the client's encoding) or, where the
-- server names no encoding, as bytes.
\set cyrillic_doc '{\\rtf1 {\\info{\\title Привет}}Привет}'

CREATE DATABASE quorvale_enc_win1251 ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_enc_win1251
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
CREATE TABLE docs (name text, body text);
INSERT INTO docs VALUES
  ('stored', convert_from('\x7b5c72746631207b5c696e666f7b5c7469746c6520cff0e8e2e5f27d7dcff0e8e2e5f27d'::bytea, 'WIN1251')),
  ('typed', :'cyrillic_doc'),
  -- 0x98 is a byte WIN1251 leaves undefined: no character.
  ('undefined byte', convert_from('\x7b5c72746631207b5c696e666f7b5c7469746c652098d07d7d98d07d'::bytea, 'WIN1251'));
SELECT name, rtf_to_html(body) AS html, rtf_info(body) ->> 'title' AS title FROM docs ORDER BY name;
SELECT name, rtf_to_text(body) AS text FROM docs WHERE name <> 'undefined byte' ORDER BY name;
SELECT rtf_to_text(body) FROM docs WHERE name = 'undefined byte';
-- Characters WIN1251 cannot hold: character references in the HTML, in text
-- and in a link's address alike (a surrogate pair too); "?" in rtf_info;
-- the conversion error in rtf_to_text.
SELECT rtf_to_html('{\rtf1 \u26085? \u-10179?\u-8704? {\field{\*\fldinst HYPERLINK "https://example.org/\u26085?"}{\fldrslt \''e9}}}') AS html;
SELECT rtf_info('{\rtf1{\info{\title \u26085?\''e9Ж}}{\field{\*\fldinst HYPERLINK "https://example.org/\u26085?"}{\fldrslt x}}}')
         - 'pictures' AS info;
SELECT rtf_to_text('{\rtf1 \u26085?}');
-- convert_rtf1's verdict stays on the document's own bytes: the offset of
-- the stray brace counts one byte per letter here, not UTF-8's two.
SELECT rtf_info(t) ->> 'fault_offset' AS fault_offset, convert_rtf1(body)::text AS converter
FROM docs, (VALUES ('{\rtf1 Привет}} x')) AS v(t) WHERE name = 'stored';
-- The bytea forms read the document's bytes by the code page it names.
SELECT rtf_to_text(b) AS text, rtf_to_html(b) AS html, rtf_info(b) ->> 'title' AS title
FROM (VALUES ('\x7b5c727466315c616e73695c616e7369637067313235317b5c696e666f7b5c7469746c6520cff0e87d7dcff0e87d'::bytea)) AS v(b);
-- A document longer than one conversion slice, with a character past it.
SELECT rtf_to_text('{\rtf1 ' || repeat('Жё', 700000) || '€}') = repeat('Жё', 700000) || '€' AS long_text,
       octet_length(rtf_to_html('{\rtf1 ' || repeat('Жё', 700000) || '\u26085?}')) AS long_html_bytes;
\c quorvale_regression
DROP DATABASE quorvale_enc_win1251;

CREATE DATABASE quorvale_enc_euc_jp ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_enc_euc_jp
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
SELECT rtf_to_text(d) AS text, rtf_to_html(d) AS html, rtf_info(d) ->> 'title' AS title
FROM (VALUES ('{\rtf1 {\info{\title 日本}}日本}')) AS v(d);
-- Two- and three-byte characters (丂 is of JIS X 0212) across the slices in
-- which the document and the result are converted, which cut characters.
SELECT rtf_to_text(d) = repeat('日丂x', 500000) AS text_across_slices,
       rtf_to_html(d) = '<p>' || repeat('日丂x', 500000) || '</p>' AS html_across_slices,
       rtf_info('{\rtf1{\info{\title ' || repeat('日丂x', 500000) || '}}}') ->> 'title' = repeat('日丂x', 500000)
         AS title_across_slices
FROM (VALUES ('{\rtf1 ' || repeat('日丂x', 500000) || '}')) AS v(d);
SELECT rtf_to_html('{\rtf1 \u1046? \u-10179?\u-8704?}') AS html;
\c quorvale_regression
DROP DATABASE quorvale_enc_euc_jp;

CREATE DATABASE quorvale_enc_latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_enc_latin1
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
-- LATIN1 holds U+0080 to U+009F as themselves, which Windows-1252 reads as
-- other characters: the byte of U+0093 is a control, not a quotation mark.
SELECT rtf_to_text('{\rtf1 café}') AS text, rtf_to_html('{\rtf1 ' || d || '}') AS html, rtf_info('{\rtf1{\info{\title ' || d || '}}}') ->> 'title' AS title,
       octet_length(rtf_to_text('{\rtf1 ' || chr(147) || '}')) AS c1_bytes, rtf_to_html('{\rtf1 ' || chr(147) || '}') AS c1_html
FROM (VALUES ('café \u1046?')) AS v(d);
\c quorvale_regression
DROP DATABASE quorvale_enc_latin1;

-- SQL_ASCII names no encoding: the readers take the bytes as they come,
-- well-formed UTF-8 as UTF-8 and other bytes by the code page the document
-- names, and write UTF-8.
CREATE DATABASE quorvale_enc_sql_ascii ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_enc_sql_ascii
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
SELECT textsend(rtf_to_text(d)) AS text, textsend(rtf_to_html(d)) AS html,
       textsend(rtf_info(d) ->> 'title') AS title
FROM (VALUES (:'cyrillic_doc'),
             (convert_from('\x7b5c727466315c616e73695c616e7369637067313235317b5c696e666f7b5c7469746c6520cff0e87d7dcff0e87d'::bytea,
                           'SQL_ASCII'))) AS v(d);
\c quorvale_regression
DROP DATABASE quorvale_enc_sql_ascii;
