-- Inputs of the soak run, each with the outcome of its first conversion, so
-- that every later call can be checked against it.
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
SELECT setseed(0.42);

CREATE TABLE soak_rtf (
    id serial PRIMARY KEY,
    kind text NOT NULL,
    doc text NOT NULL,
    max_chars int4 NOT NULL,
    must_fail boolean NOT NULL,
    expected text,          -- first result, or NULL when it failed
    failed boolean,
    expected_info jsonb,    -- rtf_info's first answer
    expected_pictures text  -- rtf_pictures' first rows, a digest of each
);

-- Valid documents: prose of about 20 KB with a font table, an info group,
-- properties, hex escapes, UTF-8 text and a picture.
INSERT INTO soak_rtf (kind, doc, max_chars, must_fail)
SELECT 'valid', '{\rtf1\ansi{\fonttbl{\f0\fswiss Helvetica;}}{\info{\title soak}}\f0\pard '
       || '{\pict\pngblip\picwgoal' || n || '00 89504e470d0a1a0a' || repeat('0' || n, 40) || '}'
       || repeat('Caf\''e9 na' || chr(239) || 've {\b bold} 100% text\par ', 450 + n) || '}',
       lim, false
FROM generate_series(1, 3) AS n, unnest(ARRAY[0, 10, 5000, 2147483647]) AS lim;

-- Malformed: every such document must fail with the document as the message.
INSERT INTO soak_rtf (kind, doc, max_chars, must_fail)
SELECT 'truncated', left(doc, cut), 0, true
FROM (SELECT doc FROM soak_rtf WHERE kind = 'valid' AND max_chars = 0 LIMIT 1) AS v,
     generate_series(1, 40) AS i,
     LATERAL (SELECT 1 + floor(random() * (length(doc) - 2))::int AS cut) AS c;
INSERT INTO soak_rtf (kind, doc, max_chars, must_fail) VALUES
    ('unbalanced', '{\rtf1 a}}', 0, true),
    ('unbalanced', '}', 0, true),
    ('unbalanced', repeat('{', 10000) || 'deep', 0, true),
    ('unbalanced', '{\rtf1 100%s done', 0, true),
    ('bad hex', '{\rtf1 \''4g}', 0, true),
    ('escape at end', 'abc\', 0, true),
    ('escape at end', 'abc\foo-', 0, true);

-- Whatever the outcome of these, it must be the same every time.
INSERT INTO soak_rtf (kind, doc, max_chars, must_fail)
SELECT 'huge control word', '{\rtf1 x\' || repeat('a', 100000) || repeat('9', 1000) || ' y}', lim, false
FROM unnest(ARRAY[0, 3]) AS lim;
INSERT INTO soak_rtf (kind, doc, max_chars, must_fail)
SELECT 'random', string_agg(chr(CASE WHEN r < 0.1 THEN 92 WHEN r < 0.15 THEN 123 WHEN r < 0.2 THEN 125
                                     ELSE 32 + floor(r * 95)::int END), ''), 0, false
FROM (SELECT doc_no, random() AS r FROM generate_series(1, 30) AS doc_no, generate_series(1, 300)) AS bytes
GROUP BY doc_no;

DO $$
DECLARE
    doc_row soak_rtf;
BEGIN
    FOR doc_row IN SELECT * FROM soak_rtf LOOP
        BEGIN
            UPDATE soak_rtf SET expected = convert_rtf1(doc_row.doc, doc_row.max_chars)::text, failed = false
            WHERE id = doc_row.id;
        EXCEPTION WHEN external_routine_invocation_exception THEN
            UPDATE soak_rtf SET failed = true WHERE id = doc_row.id;
        END;
    END LOOP;
END
$$;
UPDATE soak_rtf SET expected_info = rtf_info(doc),
                    expected_pictures = (SELECT string_agg(md5(p::text), ',' ORDER BY n) FROM rtf_pictures(doc) AS p);

-- Rasters: valid WKB in both byte orders, and every proper prefix of each,
-- which must give NULL.
CREATE TABLE soak_wkb (
    id serial PRIMARY KEY,
    kind text NOT NULL,
    wkb bytea NOT NULL,
    expected bytea,
    expected_png bytea  -- raster_to_png's first drawing
);
\ir ../wkb_functions.sql
INSERT INTO soak_wkb (kind, wkb)
SELECT 'valid', wkb_header(le, 3, 3, 2)
    -- 8BUI with nodata 5
    || '\x4405010203040506'::bytea
    -- 16BSI, nodata -1
    || '\x05'::bytea || wkb_field(int2send(-1::int2), le)
    || (SELECT string_agg(wkb_field(int2send(v::int2), le), ''::bytea ORDER BY v) FROM generate_series(1, 6) AS v)
    -- 64BF, nodata 0.5
    || '\x4b'::bytea || wkb_field(float8send(0.5), le)
    || (SELECT string_agg(wkb_field(float8send(v / 4.0), le), ''::bytea ORDER BY v) FROM generate_series(1, 6) AS v)
FROM (VALUES (true), (false)) AS orders(le);
INSERT INTO soak_wkb (kind, wkb)
SELECT 'truncated', substr(wkb, 1, cut)
FROM soak_wkb, LATERAL generate_series(0, length(wkb) - 1) AS cut
WHERE kind = 'valid';
UPDATE soak_wkb SET expected = make_raster(wkb), expected_png = raster_to_png(wkb);

CREATE FUNCTION soak_check_rtf(input soak_rtf, via_cstring boolean) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    result text;
    state text;
    message text;
BEGIN
    BEGIN
        IF via_cstring THEN
            result := convert_rtf2(input.doc::cstring, input.max_chars)::text;
        ELSE
            result := convert_rtf1(input.doc, input.max_chars)::text;
        END IF;
    EXCEPTION WHEN OTHERS THEN
        GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
        IF state <> '39000' OR message <> input.doc OR NOT input.failed THEN
            RAISE EXCEPTION 'document % (%): unexpected error % %', input.id, input.kind, state, left(message, 80);
        END IF;
        RETURN;
    END;
    IF input.must_fail OR input.failed OR result IS DISTINCT FROM input.expected THEN
        RAISE EXCEPTION 'document % (%): result changed', input.id, input.kind;
    END IF;
END
$$;

-- rtf_info answers the same every time, and its verdict is the converter's
-- (which, without a limit, nothing else changes); rtf_pictures gives the
-- same rows every time.
CREATE FUNCTION soak_check_info(input soak_rtf) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    info jsonb := rtf_info(input.doc);
BEGIN
    IF info IS DISTINCT FROM input.expected_info
       OR (input.max_chars = 0 AND (info ->> 'converts')::boolean = input.failed) THEN
        RAISE EXCEPTION 'document % (%): rtf_info changed or disagrees with the converter', input.id, input.kind;
    END IF;
    IF (SELECT string_agg(md5(p::text), ',' ORDER BY n) FROM rtf_pictures(input.doc) AS p)
       IS DISTINCT FROM input.expected_pictures THEN
        RAISE EXCEPTION 'document % (%): rtf_pictures changed', input.id, input.kind;
    END IF;
END
$$;

-- make_raster gives what it first gave; raster_wkb_problem explains exactly
-- the refusals; an accepted raster has its info (of the WKB and of the
-- serialized form) and goes back to WKB in either byte order and in again
-- unchanged; raster_to_png draws the same from either form, every time, and
-- nothing from a refused one.
CREATE FUNCTION soak_check_wkb(input soak_wkb) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    little_endian boolean := random() < 0.5;
BEGIN
    IF make_raster(input.wkb) IS DISTINCT FROM input.expected
       OR (input.kind = 'truncated' AND input.expected IS NOT NULL)
       OR (input.kind = 'valid' AND input.expected IS NULL) THEN
        RAISE EXCEPTION 'raster % (%): unexpected result', input.id, input.kind;
    END IF;
    IF (raster_wkb_problem(input.wkb) IS NULL) <> (input.expected IS NOT NULL) THEN
        RAISE EXCEPTION 'raster % (%): raster_wkb_problem disagrees with make_raster', input.id, input.kind;
    END IF;
    IF input.expected IS NOT NULL
       AND (raster_info(input.wkb) IS NULL OR raster_info(input.expected) IS NULL
            OR make_raster(raster_to_wkb(input.expected, little_endian)) IS DISTINCT FROM input.expected) THEN
        RAISE EXCEPTION 'raster % (%): no info, or the round trip through raster_to_wkb changed it', input.id, input.kind;
    END IF;
    IF raster_to_png(input.wkb) IS DISTINCT FROM input.expected_png
       OR (input.expected IS NULL) <> (input.expected_png IS NULL)
       OR (input.expected IS NOT NULL AND raster_to_png(input.expected) IS DISTINCT FROM input.expected_png) THEN
        RAISE EXCEPTION 'raster % (%): raster_to_png changed or disagrees with make_raster', input.id, input.kind;
    END IF;
END
$$;

-- One worker: random inputs until the deadline. Answers the number of calls.
CREATE FUNCTION soak_worker(seconds float8) RETURNS bigint
LANGUAGE plpgsql AS $$
DECLARE
    deadline timestamptz := clock_timestamp() + make_interval(secs => seconds);
    calls bigint := 0;
    r soak_rtf;
    w soak_wkb;
BEGIN
    WHILE clock_timestamp() < deadline LOOP
        FOR r IN SELECT * FROM soak_rtf ORDER BY random() LIMIT 20 LOOP
            PERFORM soak_check_rtf(r, random() < 0.5);
            PERFORM soak_check_info(r);
            calls := calls + 2;
        END LOOP;
        FOR w IN SELECT * FROM soak_wkb ORDER BY random() LIMIT 20 LOOP
            PERFORM soak_check_wkb(w);
            calls := calls + 1;
        END LOOP;
    END LOOP;
    RETURN calls;
END
$$;

-- A fixed number of calls over small inputs, half of them on the error
-- path, for watching a backend's memory.
CREATE FUNCTION soak_calls(n int) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    small_valid soak_rtf;
    small_failing soak_rtf;
    w soak_wkb;
BEGIN
    SELECT * INTO small_valid FROM soak_rtf WHERE kind = 'valid' AND max_chars = 10 LIMIT 1;
    SELECT * INTO small_failing FROM soak_rtf WHERE kind = 'unbalanced' AND doc = '{\rtf1 a}}';
    SELECT * INTO w FROM soak_wkb WHERE kind = 'valid' LIMIT 1;
    FOR i IN 1 .. n / 3 LOOP
        PERFORM soak_check_rtf(small_valid, i % 2 = 0);
        PERFORM soak_check_rtf(small_failing, i % 2 = 1);
        PERFORM soak_check_info(CASE WHEN i % 2 = 0 THEN small_valid ELSE small_failing END);
        PERFORM soak_check_wkb(w);
    END LOOP;
END
$$;

CREATE FUNCTION backend_rss_kb() RETURNS bigint
LANGUAGE sql AS $$
    SELECT substring(pg_read_file('/proc/self/status') FROM 'VmRSS:\s*(\d+)')::bigint
$$;
