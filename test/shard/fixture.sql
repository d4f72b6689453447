-- Rows for the sharded tests, the same on every call: documents of several
-- kinds (plain RTF, a Cyrillic code page, \u escapes and curly quotes, a
-- value that is not RTF, hidden text, NULL) and rasters (little- and
-- big-endian twins, one cut short, NULL).
\ir ../wkb_functions.sql

CREATE FUNCTION shard_fixture(rows int) RETURNS TABLE (id bigint, body text, wkb bytea)
LANGUAGE sql IMMUTABLE AS $$
    SELECT n,
           CASE n % 6
           WHEN 0 THEN '{\rtf1\ansi The quick brown fox ' || n || '\par jumps}'
           WHEN 1 THEN '{\rtf1\ansi\ansicpg1251 \''cf\''f0\''e8\''e2\''e5\''f2 ' || n || '}'
           WHEN 2 THEN '{\rtf1 caf\u233? \ldblquote fox\rdblquote  ' || n || '}'
           WHEN 3 THEN 'plain fox ' || n
           WHEN 4 THEN '{\rtf1 {\v fox} visible ' || n || '}'
           END,
           -- One 2 x 1 8BUI band with nodata 9; its first pixel is n mod 256.
           CASE n % 4
           WHEN 0 THEN wkb_header(true, 1, 2, 1) || '\x4409'::bytea || decode(lpad(to_hex(n % 256), 2, '0') || '2a', 'hex')
           WHEN 1 THEN wkb_header(false, 1, 2, 1) || '\x4409'::bytea || decode(lpad(to_hex(n % 256), 2, '0') || '2a', 'hex')
           WHEN 2 THEN wkb_header(true, 1, 2, 1) || '\x4409'::bytea || decode(lpad(to_hex(n % 256), 2, '0'), 'hex')
           END
    FROM generate_series(1, rows) AS n
$$;
