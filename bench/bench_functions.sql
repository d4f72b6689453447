-- SQL functions shared by the benchmarks.

-- Benchmark document n, about 20 KB: plain prose, word-processor output or
-- hex-escaped text, by n modulo 3.
CREATE FUNCTION bench_document(n int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE n % 3
           WHEN 0 THEN '{\rtf1 ' || repeat('The quick brown fox jumps over the lazy dog. ' || n || ' ', 440) || '}'
           WHEN 1 THEN '{\rtf1\ansi\deff0{\fonttbl{\f0\froman Times;}{\f1\fswiss Arial;}}'
                       || '{\info{\title Report ' || n || '}{\author bench}}\paperw12240\paperh15840\margl1440 '
                       || repeat('\pard\qj\li720\fi-360\f1\b Heading\b0\par\pard\f0 Some {\i italic} and {\b bold} text, item ' || n || '.\par ', 190)
                       || '}'
           ELSE '{\rtf1 ' || repeat('Caf\''e9 cr\''e8me br\''fbl\''e9e \''93quoted\''94 ', 520) || '}'
           END
$$;

-- Milliseconds each query takes, the best of ROUNDS runs, the queries run in
-- turn so that all see the same state of the machine. With WORKERS, query q
-- runs with at most workers[q] parallel workers and parallel plans cost
-- nothing more (for the transaction); without, the session's settings hold.
CREATE FUNCTION bench_best_ms(queries text[], rounds int, workers int[] DEFAULT NULL) RETURNS float8[]
LANGUAGE plpgsql AS $$
DECLARE
    best float8[] := array_fill(NULL::float8, ARRAY[cardinality(queries)]);
    started timestamptz;
    took float8;
BEGIN
    IF workers IS NOT NULL THEN
        PERFORM set_config('parallel_setup_cost', '0', true);
        PERFORM set_config('parallel_tuple_cost', '0', true);
        PERFORM set_config('min_parallel_table_scan_size', '0', true);
    END IF;
    FOR round IN 1 .. rounds LOOP
        FOR q IN 1 .. cardinality(queries) LOOP
            IF workers IS NOT NULL THEN
                PERFORM set_config('max_parallel_workers_per_gather', workers[q]::text, true);
            END IF;
            started := clock_timestamp();
            EXECUTE queries[q];
            took := extract(epoch FROM clock_timestamp() - started) * 1000;
            best[q] := least(coalesce(best[q], took), took);
        END LOOP;
    END LOOP;
    RETURN best;
END
$$;
