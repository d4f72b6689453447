SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

-- One document of each kind: blocks and marks, a link, a list, a table,
-- a picture and a footnote.
SELECT rtf_to_html('{\rtf1{\stylesheet{\s1 heading 1;}}\pard\s1 Title\par\pard\qc Some {\b bold {\i and}} \ul under\ulnone .\line Next\par}') AS blocks;
SELECT rtf_to_html('{\rtf1{\field{\*\fldinst HYPERLINK "https://example.org/?a=1&b=2"}{\fldrslt site}} {\field{\*\fldinst HYPERLINK "javascript:alert(1)"}{\fldrslt no link}}}') AS links;
SELECT rtf_to_html('{\rtf1{\pntext\''b7\tab}{\*\pn\pnlvlblt}one\par{\pntext\''b7\tab}{\*\pn\pnlvlblt}two\par\pard after\par}') AS list;
SELECT rtf_to_html('{\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000\pard\intbl wide\cell\cell x\cell\row}') AS table;
SELECT rtf_to_html('{\rtf1{\pict\pngblip\picwgoal1500\pichgoal750 89504e47}}') AS picture;
SELECT rtf_to_html('{\rtf1 Text{\super\chftn}{\footnote\pard\plain Note.}\par}') AS footnote;

-- A UTF-16 half that waits before a destination the rendering reads and the
-- text skips (a field instruction, a picture, the colour table, a footnote)
-- pairs, or stands alone as one U+FFFD in the text around it, as in
-- rtf_to_text.
\x on
SELECT rtf_to_text(doc) AS text, rtf_to_html(doc) AS html, rtf_to_html(doc, true) AS styled
FROM (VALUES ('{\rtf1 a\u-10179?{\field{\*\fldinst PAGE}}b}'),
             ('{\rtf1 a\u-10179?{\*\shppict{\pict\pngblip 00}}b}'),
             ('{\rtf1 a\u-10179?{\*\fldinst x}\u-8694?}'),
             ('{\rtf1 a\u-10179?{\colortbl;}b}'),
             ('{\rtf1 a\u-10179?{\footnote x}b}')) AS t(doc);
\x off

-- Markup in the document never becomes markup.
SELECT rtf_to_html('{\rtf1 <script>alert(''x'')</script> \''3cb\''3e \u60?i\u62?}') AS escaped;

-- Plain text, empty, malformed and NULL values are never errors.
SELECT doc, rtf_to_html(doc) AS html
FROM (VALUES (E'plain <text>\nline two\n\nparagraph'), (''), ('{\rtf1 unbalanced {\b open'), ('{\rtf1 a}} b'), (NULL)) AS t(doc);

-- An expression index needs the function to be immutable.
CREATE TABLE letters (id int, body text);
INSERT INTO letters VALUES (1, '{\rtf1 {\b Dear} reader}'), (2, 'plain');
CREATE INDEX letters_html ON letters (rtf_to_html(body));
SELECT id, rtf_to_html(body) FROM letters ORDER BY id;

-- A document stored as bytes: the same HTML as its text form where text can
-- hold it; raw bytes of the code page it names, which text cannot hold,
-- read by that page. NULL gives NULL.
SELECT rtf_to_html(convert_to(body, 'UTF8')) = rtf_to_html(body) AS bytes_as_text FROM letters ORDER BY id;
SELECT rtf_to_html('\x7b5c727466315c616e73695c616e736963706731323531207b5c6220cff0e8e2e5f27d7d'::bytea) AS raw_cp1251,
       rtf_to_html(NULL::bytea) AS null_bytea, rtf_to_html('\xfffe00'::bytea) AS garbage;

-- In a database of another encoding the HTML arrives in that encoding; a
-- character it cannot hold is a numeric character reference.
CREATE DATABASE quorvale_latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_latin1
SET client_encoding = 'UTF8';
CREATE EXTENSION quorvale_pg;
SELECT rtf_to_html('{\rtf1 caf\''e9 {\b \u252?ber}}') AS latin1_html, octet_length(rtf_to_html('{\rtf1 caf\''e9}')) AS bytes;
SELECT rtf_to_html('{\rtf1 \u1046?}');
\c quorvale_regression
DROP DATABASE quorvale_latin1;

-- With styled => false the result is the one-argument form's, byte for
-- byte; with styled => true the document's look comes as style attributes
-- (a NULL styled gives NULL).
CREATE TABLE styled_documents (id int, body text);
INSERT INTO styled_documents VALUES
  (1, '{\rtf1{\stylesheet{\s1 heading 1;}}\pard\s1 Title\par\pard\qc Some {\b bold {\i and}} \ul under\ulnone .\line Next\par}'),
  (2, '{\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000\pard\intbl wide\cell\cell x\cell\row}'),
  (3, '{\rtf1 Text{\super\chftn}{\footnote\pard\plain Note.}\par}'),
  (4, '{\rtf1{\colortbl;\red0\green0\blue255;}{\fonttbl{\f0\fswiss Arial;}}\f0\cf1\fs28 blue\par}'),
  (5, E'plain <text>\nline two'),
  (6, '{\rtf1 unbalanced {\b open');
SELECT id, rtf_to_html(body, false) = rtf_to_html(body) AS text_same,
       rtf_to_html(convert_to(body, 'UTF8'), false) = rtf_to_html(convert_to(body, 'UTF8')) AS bytea_same
FROM styled_documents ORDER BY id;
\x on
SELECT rtf_to_html('{\rtf1{\colortbl;\red0\green0\blue255;}{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss x"y;}}\deff0{\stylesheet{\s1\b\fs32\cf1\sa120 heading 1;}}\pard\s1 Title\par\pard\li720\fi-360\sb60 {\f1 item} \fs20 small\par}', true) AS styled,
       rtf_to_html('{\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fnil\fcharset204 Arial;}}\f0\fs28 \''cf\''f0}'::text, styled => true) AS named_argument,
       rtf_to_html('\x7b5c727466315c616e73695c616e736963706731323531207b5c6220cff0e8e2e5f27d7d'::bytea, true) AS raw_cp1251,
       rtf_to_html('{\rtf1 x}', NULL) AS null_styled;
\x off
CREATE INDEX styled_html ON styled_documents (rtf_to_html(body, true));

-- A mail body that wraps an HTML original renders the original's structure
-- (the same in both modes and for bytea), with nothing of its markup that
-- the allow-list does not name; a wrapped plain-text body renders its text.
SELECT rtf_to_html(b) AS wrapped_html, rtf_to_html(b, true) = rtf_to_html(b) AS styled_same,
       rtf_to_html(convert_to(b, 'UTF8')) = rtf_to_html(b) AS bytea_same
FROM (VALUES ('{\rtf1\ansi\ansicpg1252\fromhtml1 {\*\htmltag19 <html>}{\*\htmltag64 <p>}Hello {\*\htmltag84 <b>}\htmlrtf {\b \htmlrtf0 bold\htmlrtf }\htmlrtf0 {\*\htmltag92 </b>}, {\*\htmltag84 <a href="https://example.org/?a=1&amp;b=2">}link{\*\htmltag92 </a>}{\*\htmltag116 <br>}\htmlrtf \line\htmlrtf0 caf\''e9{\*\htmltag72 </p>}{\*\htmltag0 <ul><li>}one{\*\htmltag0 </li></ul><table><tr><td>}cell{\*\htmltag0 </td></tr></table></html>}}')) AS d(b);
SELECT rtf_to_html('{\rtf1\ansi\fromhtml1 {\*\htmltag0 <p onclick="x()">}a{\*\htmltag0 <script>}alert(1){\*\htmltag0 </script><img src=x onerror=alert(1)><a href=" javascript:alert(1)">}b{\*\htmltag0 </a><svg><a href="https://e">}s{\*\htmltag0 </a></svg><style>p\{background:url(https://e)\}</style><base href="https://e/"><!-- c -->}c}') AS hostile_wrapped_html;
SELECT rtf_to_html('{\rtf1\ansi\fromtext \htmlrtf {\f0 \htmlrtf0 <b>as written</b>\par line two\htmlrtf }\htmlrtf0 }') AS wrapped_text;
