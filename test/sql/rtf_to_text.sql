SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

-- Word-processor RTF: escapes, code pages, quotes, dashes and breaks.
SELECT rtf_to_text('{\rtf1\ansi\ansicpg1251 Don\rquote t \ldblquote stop\rdblquote \emdash \''cf\''f0\''e8\''e2\''e5\''f2 \u1046?\par Line two}') AS text;
SELECT rtf_to_text('{\rtf1 a\cell b\cell\row c\tab d\line e}') AS table_and_breaks;
SELECT rtf_to_text('{\rtf1 {\field{\*\fldinst HYPERLINK "https://example.org"}{\fldrslt example}} x{\v hidden}y}') AS field_and_hidden;

-- The limit counts characters, not bytes, and is optional.
SELECT rtf_to_text('{\rtf1 \u1046?\u1046?\u1046?\u1046? abc}', 3) AS cut,
       rtf_to_text('{\rtf1 \u1046?\u1046?\u1046?}', 3) AS whole,
       rtf_to_text('{\rtf1 abc}', 0) AS no_limit;

-- Plain text and malformed RTF are never errors; NULL gives NULL.
SELECT doc, rtf_to_text(doc) AS text
FROM (VALUES ('plain text, not RTF'), ('  {\rtf1 leading blanks}'), ('{\rtf1 unbalanced {\b open'),
             ('{\rtf1 a}} b'), ('{\rtf1 truncated \''4'), ('{\rtf1 x\'), (''), (NULL)) AS t(doc);

-- One pass over a column that mixes RTF and plain text, and an expression
-- index, which needs the function to be immutable.
CREATE TABLE notes (id int, body text);
INSERT INTO notes VALUES (1, '{\rtf1 caf\''e9 au lait}'), (2, 'already plain'), (3, '{\rtf1 na\u239?ve}');
CREATE INDEX notes_text ON notes (rtf_to_text(body));
SET enable_seqscan = off;
SELECT id FROM notes WHERE rtf_to_text(body) = 'café au lait';
RESET enable_seqscan;
SELECT id, rtf_to_text(body) FROM notes ORDER BY id;

-- In a database of another encoding the text arrives in that encoding; a
-- character it cannot hold is the server's conversion error.
CREATE DATABASE quorvale_latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_latin1
SET client_encoding = 'UTF8';
CREATE EXTENSION quorvale_pg;
SELECT rtf_to_text('{\rtf1 caf\''e9 \u252?ber}') AS latin1_text, octet_length(rtf_to_text('{\rtf1 caf\''e9}')) AS bytes;
SELECT rtf_to_text('{\rtf1 \u1046?}');
\c quorvale_regression
DROP DATABASE quorvale_latin1;

-- A result depends on its arguments only, never on what the backend decoded
-- before: probes of many code pages in a fresh backend, then again in one
-- that has seen hundreds of distinct pages (known and unknown to iconv).
CREATE TABLE code_page_probes AS
SELECT page, '{\rtf1\ansi\ansicpg' || page || ' \''e0\''e9\''80 \''82\''a0\''b0\''a1\''a4\''a4}' AS doc
FROM unnest(ARRAY[874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 437, 850, 866,
                  10000, 20866, 28595, 4242]) AS page;
ALTER TABLE code_page_probes ADD COLUMN fresh text, ADD COLUMN fresh_html text, ADD COLUMN fresh_styled text,
  ADD COLUMN fresh_info jsonb;
\c quorvale_regression
UPDATE code_page_probes SET fresh = rtf_to_text(doc), fresh_html = rtf_to_html(doc),
  fresh_styled = rtf_to_html(doc, true), fresh_info = rtf_info(doc);
SELECT count(DISTINCT fresh) AS distinct_results,
       (SELECT fresh FROM code_page_probes WHERE page = 4242) = (SELECT fresh FROM code_page_probes WHERE page = 1252)
         AS unknown_page_is_1252
FROM code_page_probes;
\c quorvale_regression
SELECT count(DISTINCT rtf_to_text('{\rtf1\ansi\ansicpg' || n || ' \''e9\''82\''a0}')) > 1 AS poisoned
FROM generate_series(1, 3000, 7) AS n;
SELECT page FROM code_page_probes
WHERE rtf_to_text(doc) IS DISTINCT FROM fresh OR rtf_to_html(doc) IS DISTINCT FROM fresh_html
   OR rtf_to_html(doc, true) IS DISTINCT FROM fresh_styled OR rtf_info(doc) IS DISTINCT FROM fresh_info;

-- An expression index built in a poisoned backend, rows added from it and
-- from fresh ones, checked against the heap by amcheck in another.
CREATE TABLE indexed_notes (id int, body text);
INSERT INTO indexed_notes SELECT page, doc FROM code_page_probes;
CREATE INDEX indexed_notes_text ON indexed_notes (rtf_to_text(body));
INSERT INTO indexed_notes SELECT page + 100000, doc FROM code_page_probes;
\c quorvale_regression
INSERT INTO indexed_notes SELECT page + 200000, doc FROM code_page_probes;
SELECT count(*) FROM generate_series(5000, 5300) AS n, rtf_to_text('{\rtf1\ansicpg' || n || ' \''e9}');
INSERT INTO indexed_notes SELECT page + 300000, doc FROM code_page_probes;
\c quorvale_regression
-- contrib amcheck, where the server has it (the runners say when it has
-- not): a fault it finds is an error in the output.
SELECT count(*) = 1 AS have_amcheck FROM pg_available_extensions WHERE name = 'amcheck' \gset
\if :have_amcheck
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS amcheck;
RESET client_min_messages;
SELECT bt_index_check('indexed_notes_text', true) \gset
\endif
SET enable_seqscan = off;
SELECT p.page FROM code_page_probes AS p
WHERE (SELECT count(*) FROM indexed_notes AS n WHERE rtf_to_text(n.body) = p.fresh) <> 4 * (
        SELECT count(*) FROM code_page_probes AS q WHERE q.fresh = p.fresh);
RESET enable_seqscan;
DROP TABLE indexed_notes, code_page_probes;

-- RTF stored as bytes: raw bytes are bytes of the code page the document
-- names; with none named, UTF-8 stays UTF-8. Escapes read as in text.
SELECT name, rtf_to_text(doc) AS text
FROM (VALUES
  ('escapes', convert_to('{\rtf1\ansi\ansicpg1251 \''cf\''f0 \u1046?}', 'UTF8')),
  ('raw 1251', convert_to('{\rtf1\ansi\ansicpg1251 ', 'UTF8') || '\xcff0e8'::bytea || '\x7d'::bytea),
  ('raw 1251 font', convert_to('{\rtf1\ansi{\fonttbl{\f0\fcharset204 T;}}\f0 ', 'UTF8') || '\xcff0e8'::bytea || '\x7d'::bytea),
  ('raw 932', convert_to('{\rtf1\ansi\ansicpg932 ', 'UTF8') || '\x82a093fa'::bytea || '\x7d'::bytea),
  ('UTF-8, no page named', convert_to('{\rtf1\ansi café}', 'UTF8')),
  ('UTF-8 under a named page', convert_to('{\rtf1\ansi\ansicpg1252 café}', 'UTF8')),
  ('not RTF', convert_to('plain café', 'UTF8') || '\xff'::bytea),
  ('NULL', NULL)) AS t(name, doc);
SELECT rtf_to_text(convert_to('{\rtf1 \u1046?\u1047?\u1048?}', 'UTF8'), 2) AS cut;
-- Where a text value holds the document, both forms agree; a literal still
-- means the text form.
SELECT count(*) AS differing
FROM notes WHERE rtf_to_text(body) IS DISTINCT FROM rtf_to_text(convert_to(body, 'UTF8'));
SELECT pg_typeof(rtf_to_text('{\rtf1 x}')), rtf_to_text('{\rtf1 x}');

-- A mail body that wraps an original gives the original's text: for HTML,
-- as a browser shows it, without the RTF-only rendering beside the markup.
SELECT rtf_to_text('{\rtf1\ansi\fromhtml1 {\*\htmltag0 <p>}Hello {\*\htmltag84 <b>}\htmlrtf {\b \htmlrtf0 bold\htmlrtf }\htmlrtf0 {\*\htmltag92 </b>} {\*\htmltag84 &amp;}\htmlrtf &\htmlrtf0  caf\''e9{\*\htmltag116 <br>}\htmlrtf \line\htmlrtf0 next{\*\htmltag0 </p><script>}x(){\*\htmltag0 </script>}}') AS wrapped_html,
       rtf_to_text(convert_to('{\rtf1\ansi\fromtext \htmlrtf {\f0 \htmlrtf0 <b>as written</b>\par two\htmlrtf }}', 'UTF8'), 10) AS wrapped_text_cut;
