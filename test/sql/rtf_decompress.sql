SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

\set ECHO none
\i compressed_rtf_functions.sql
\set ECHO all

CREATE TABLE bodies (name text PRIMARY KEY, body bytea);
INSERT INTO bodies VALUES
    ('hello world', '\x2d0000002b0000004c5a4675f1c5c7a703000a0072637067313235'
                    '42320af32068656c090020627705b06c647d0a800fa0'),
    ('a repeating reference', '\x1a0000001c0000004c5a4675e2d44b51410004205758595a0d6e7d010eb0'),
    ('literals alone', lzfu_literals(convert_to('{\rtf1 plain}', 'UTF8'))),
    ('nothing', lzfu_body(0, '\x010cf0')),
    ('stored', mela_body(12, convert_to('{\rtf1 kept}', 'UTF8'))),
    ('plain RTF', convert_to('{\rtf1\ansi plain text}', 'UTF8')),
    ('empty', ''),
    ('15 bytes', '\x2d0000002b0000004c5a4675f1c5c7'),
    ('form LZFU', overlay(lzfu_body(0, '\x010cf0') PLACING convert_to('LZFU', 'UTF8') FROM 9)),
    ('compressed size one long', '\x2e0000002b0000004c5a4675f1c5c7a703000a0072637067313235'
                                 '42320af32068656c090020627705b06c647d0a800fa0'),
    ('raw size past the largest value', lzfu_body(1073741820, '\x010cf0')),
    ('raw size past what the data expands to', lzfu_body(1073741819, '\x010cf0')),
    ('stored size one long', mela_body(13, convert_to('{\rtf1 kept}', 'UTF8'))),
    ('CRC changed', '\x2d0000002b0000004c5a4675f1c5c7a803000a0072637067313235'
                    '42320af32068656c090020627705b06c647d0a800fa0'),
    ('reference to the unwritten', lzfu_body(2, '\x010d00')),
    ('literal past the raw size', lzfu_body(0, '\x02610d00')),
    ('no end marker', lzfu_body(1, '\x0061')),
    ('a byte after the end marker', lzfu_body(1, '\x02610d0000')),
    ('short of the raw size', lzfu_body(2, '\x02610d00'));

-- rtf_compressed_problem is NULL exactly where rtf_decompress is not, and
-- says why.
SELECT name, convert_from(rtf_decompress(body), 'UTF8') AS rtf, rtf_compressed_problem(body) AS problem
FROM bodies ORDER BY name;
SELECT rtf_decompress(NULL) AS null_body, rtf_compressed_problem(NULL) AS null_problem;

-- Round trips of literals alone, the end marker at each bit of its control
-- byte, and of a document that wraps the dictionary; the RTF functions read
-- the result.
SELECT count(*) AS documents,
       count(*) FILTER (WHERE rtf_decompress(lzfu_literals(rtf)) = rtf) AS round_trips,
       count(*) FILTER (WHERE rtf_compressed_problem(lzfu_literals(rtf)) IS NULL) AS without_problem
FROM (SELECT substr(convert_to('{\rtf1\ansi caf\''e9 \b bold\b0  ' || repeat('text ', 1000) || '}', 'UTF8'), 1, n) AS rtf
      FROM generate_series(0, 24) AS n UNION ALL
      SELECT convert_to('{\rtf1\ansi caf\''e9 \b bold\b0  ' || repeat('text ', 1000) || '}', 'UTF8')) AS documents;
SELECT rtf_to_text(rtf_decompress(body)) AS text FROM bodies WHERE name = 'hello world';
-- References one byte back, across every position of the dictionary.
SELECT rtf_decompress(lzfu_run(2)) = convert_to(repeat('x', 120 + 2 * 69632), 'UTF8') AS run_of_x;
