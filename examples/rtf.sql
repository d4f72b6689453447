-- RTF documents to plain text.
CREATE TEMP TABLE letters (id int, body text);
INSERT INTO letters VALUES
    (1, '{\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}\f0\pard This is some {\b bold} text.\par}'),
    (2, '{\rtf1\ansi\ansicpg1252 Caf\''e9 cr\''e8me, 10 \''80.\par}'),
    (3, '{\rtf1\ansi\ansicpg1251 Don\rquote t \ldblquote stop\rdblquote \emdash \''cf\''f0\''e8\''e2\''e5\''f2 \u1046?\par Line two}'),
    (4, 'plain text, not RTF');

-- convert_rtf1 answers a cstring; cast it to text to measure or join it.
SELECT id, convert_rtf1(body)::text AS text, length(convert_rtf1(body)::text) AS characters
FROM letters WHERE id < 4 ORDER BY id;
\echo 'Row 1: \\par becomes a space, hence the space at the end. Row 3 is glued together on'
\echo 'purpose: convert_rtf1 drops the control words it does not know (\\rquote, \\emdash), and the'
\echo 'space after a control word only ends the word, so  Don\\rquote t  gives  Dont  and'
\echo 'stop\\rdblquote \\emdash \\''cf  gives  stop"Ï . It reads \\''xx escapes as Windows-1252 whatever'
\echo '\\ansicpg says (Привет comes out as Ïðèâåò) and keeps the ? fallback of \\u1046.'
\echo 'rtf_to_text, below, reads all of these as a word processor would.'
\echo

-- A limit keeps at most limit + 5 characters and marks the cut with " ...".
SELECT convert_rtf1(body, 10) AS first_words FROM letters WHERE id = 1;

-- The same through a cstring.
SELECT convert_rtf2('{\rtf1 caf\''e9 {\b ok}\par}'::cstring) AS via_cstring;

-- rtf_to_text keeps Unicode, quotes, dashes and line breaks, and passes
-- plain text through.
SELECT id, rtf_to_text(body) AS text FROM letters ORDER BY id;
SELECT rtf_to_text(body, 10) AS first_characters FROM letters WHERE id = 3;

-- A document convert_rtf1 cannot convert raises SQLSTATE 39000 with the
-- document as the message; rtf_to_text gives the text read so far.
SELECT rtf_to_text('{\rtf1 unbalanced}}') AS text_so_far;
DO $$
BEGIN
    PERFORM convert_rtf1('{\rtf1 unbalanced}}');
EXCEPTION WHEN external_routine_invocation_exception THEN
    RAISE NOTICE 'convert_rtf1 refused: %', SQLERRM;
END
$$;
