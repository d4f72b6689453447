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
