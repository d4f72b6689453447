SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

-- The fixtures of the engine's unit tests, as text and as bytes.
\set word_style `cat ../rtf/info/tests/fixtures/info_word_style.rtf`
\set libreoffice `cat ../rtf/info/tests/fixtures/info_libreoffice.rtf`
\set libreoffice_base64 `base64 -w0 ../rtf/info/tests/fixtures/info_libreoffice.rtf`

-- Every key of a rich document.
SELECT key, value FROM jsonb_each(rtf_info(:'word_style')) ORDER BY key;

-- The bytea form agrees with the text form wherever text can hold the document.
SELECT rtf_info(:'word_style') = rtf_info(convert_to(:'word_style', 'UTF8')) AS word_style_same,
       rtf_info(:'libreoffice') = rtf_info(decode(:'libreoffice_base64', 'base64')) AS libreoffice_same,
       rtf_info(decode(:'libreoffice_base64', 'base64')) ->> 'title' AS libreoffice_title;

-- Raw bytes of the document's code page, which a text value cannot hold.
SELECT rtf_info('\x7b5c727466315c616e73695c616e736963706731323531207b5c696e666f7b5c7469746c6520cff0e8e2e5f27d7d7d'::bytea) ->> 'title' AS raw_cp1251_title;

-- A bare document has only the counts, completeness and the verdict; a key
-- is absent when the document has no such value.
SELECT rtf_info('{\rtf1 Hello}') AS bare,
       rtf_info('{\rtf1 Hello}') ? 'title' AS has_title;

-- Never an error: plain text, garbage, malformed RTF; NULL gives NULL.
SELECT doc, rtf_info(doc) AS info
FROM (VALUES ('plain text, not RTF'), (''), ('{\rtf1 a}}'), ('{\rtf1 {\info{\title cut'), ('{\rtf1 \''4g}'),
             ('{\rtf1 x\'), (NULL)) AS t(doc);
SELECT rtf_info(NULL::bytea) AS null_bytea, rtf_info('\x00ff7b5c72746631207d00'::bytea) AS zero_and_high_bytes,
       rtf_info('\xfffefd'::bytea) AS garbage;

-- Why convert_rtf1 refuses a document, and where.
SELECT doc, info ->> 'converts' AS converts, info ->> 'convert_code' AS code, info ->> 'fault_offset' AS fault_offset,
       substr(doc, (info ->> 'fault_offset')::int + 1, 1) AS at_fault
FROM (SELECT doc, rtf_info(doc) AS info
      FROM (VALUES ('{\rtf1 a}} b'), ('{\rtf1 \''4g}'), ('{\rtf1 {\b open'), ('{\rtf1 fine}')) AS t(doc)) AS s;

-- An expression index on a key, which needs the function to be immutable.
CREATE TABLE info_letters (id int, body text);
INSERT INTO info_letters VALUES (1, :'word_style'), (2, :'libreoffice'), (3, 'not rtf');
CREATE INDEX info_letters_author ON info_letters ((rtf_info(body) ->> 'author'));
SET enable_seqscan = off;
SELECT id FROM info_letters WHERE rtf_info(body) ->> 'author' = 'J. Smith';
RESET enable_seqscan;
SELECT id, rtf_info(body) ->> 'creatim' AS created, rtf_info(body) -> 'pictures' AS pictures FROM info_letters ORDER BY id;

-- An interrupt that the server serves without an error (here the check of
-- the client connection, every 10 ms) costs that service only: the reading
-- goes on where it was and gives the same answer.
CREATE TABLE info_long_letter AS
SELECT '{\rtf1{\info{\title long}}' || repeat('\b x\b0 {\field{\*\fldinst HYPERLINK "u"}}', 300000) || '}' AS body;
CREATE TABLE info_long_letter_answer AS SELECT rtf_info(body) AS info FROM info_long_letter;
SET client_connection_check_interval = '10ms';
SET statement_timeout = '20s';
SELECT rtf_info(body) = (SELECT info FROM info_long_letter_answer) AS same_answer,
       jsonb_array_length(rtf_info(body) -> 'hyperlinks') AS links
FROM info_long_letter;
RESET client_connection_check_interval;
RESET statement_timeout;
DROP TABLE info_letters, info_long_letter, info_long_letter_answer;

-- Texts too long for jsonb are cut, never an error: the longest to one
-- length, so that the object fits, the title on a whole character and the
-- links by leaving out the last ones; "cut" names them and a short text
-- stays whole. One document of 280 MB (a title of 140 MB and 140,000 links
-- of 999 bytes), made once.
SELECT info -> 'cut' AS cut, info ->> 'author' AS author, octet_length(title) AS title_bytes,
       right(title, 2) AS title_end, jsonb_array_length(info -> 'hyperlinks') AS links,
       info -> 'hyperlinks' ->> -1 = 'http://x/' || repeat('a', 990) AS last_link_whole
FROM (SELECT info, info ->> 'title' AS title
      FROM (SELECT rtf_info(format('{\rtf1{\info{\author A}{\title %s}}%s}', repeat('é', 70000000),
                                   repeat('{\*\fldinst HYPERLINK "http://x/' || repeat('a', 990) || '"}', 140000)))
                   AS info
            OFFSET 0) AS made
      OFFSET 0) AS read;

-- In a database of another encoding the texts arrive in that encoding; a
-- character it cannot hold becomes "?", never an error.
CREATE DATABASE quorvale_info_latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_info_latin1
SET client_encoding = 'UTF8';
CREATE EXTENSION quorvale_pg;
SELECT rtf_info('{\rtf1{\info{\title caf\''e9 \u1046? \u8220?q\u8221?}}}') ->> 'title' AS latin1_title;
-- The verdict is convert_rtf1's in this database: the euro sign of \'80 has
-- no LATIN1 form, so convert_rtf1 refuses the document.
SELECT rtf_info('{\rtf1 caf\''e9 \''80}') - 'pictures' - 'hyperlinks' AS latin1_verdict;
\c quorvale_regression
DROP DATABASE quorvale_info_latin1;

-- A mail body says which original it wraps.
SELECT rtf_info('{\rtf1\ansi\fromhtml1 {\*\htmltag84 <b>}x}')->>'wraps' AS html,
       rtf_info(convert_to('{\rtf1\ansi\fromtext x}', 'UTF8'))->>'wraps' AS text,
       rtf_info('{\rtf1\ansi x}') ? 'wraps' AS plain_has_key;
