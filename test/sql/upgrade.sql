-- A database of the first released version, updated one version at a time
-- to the newest, must hold the same extension as a fresh install of the
-- newest. In a database of its own: the other suites leave objects that
-- depend on the extension.
\set regression_db :DBNAME
SET client_min_messages = warning;
DROP DATABASE IF EXISTS quorvale_upgrade;
RESET client_min_messages;
CREATE DATABASE quorvale_upgrade;
\c quorvale_upgrade

-- Every installable version can be updated to the default one, and the
-- default is the newest.
SELECT v.version AS cannot_reach_default
FROM pg_available_extension_versions AS v
JOIN pg_available_extensions AS a USING (name)
WHERE name = 'quorvale_pg' AND v.version <> a.default_version
  AND NOT EXISTS (SELECT FROM pg_extension_update_paths('quorvale_pg') AS p
                  WHERE p.source = v.version AND p.target = a.default_version AND p.path IS NOT NULL);
SELECT string_to_array(default_version, '.')::int[]
       = (SELECT max(string_to_array(version, '.')::int[])
          FROM pg_available_extension_versions WHERE name = 'quorvale_pg') AS default_is_newest
FROM pg_available_extensions WHERE name = 'quorvale_pg';

-- What the extension is made of, one row an object: its identity, its
-- comment, and for a function everything a caller or the planner sees.
CREATE FUNCTION extension_members() RETURNS TABLE (member text, properties text)
LANGUAGE sql AS $$
    SELECT pg_describe_object(d.classid, d.objid, d.objsubid),
           concat_ws(' | ',
               'comment: ' || coalesce(c.description, '(none)'),
               'arguments: ' || pg_get_function_arguments(p.oid),
               'result: ' || pg_get_function_result(p.oid),
               'kind ' || p.prokind::text, 'volatility ' || p.provolatile::text,
               'strict ' || p.proisstrict, 'parallel ' || p.proparallel::text,
               'security definer ' || p.prosecdef, 'leakproof ' || p.proleakproof,
               'cost ' || p.procost, 'rows ' || p.prorows,
               'language ' || l.lanname, 'symbol ' || p.prosrc, 'library ' || p.probin,
               'config ' || p.proconfig::text, 'acl ' || p.proacl::text)
    FROM pg_depend AS d
    JOIN pg_extension AS e ON d.refclassid = 'pg_extension'::regclass AND d.refobjid = e.oid
    LEFT JOIN pg_description AS c
           ON c.classoid = d.classid AND c.objoid = d.objid AND c.objsubid = d.objsubid
    LEFT JOIN pg_proc AS p ON d.classid = 'pg_proc'::regclass AND p.oid = d.objid
    LEFT JOIN pg_language AS l ON l.oid = p.prolang
    WHERE e.extname = 'quorvale_pg' AND d.deptype = 'e'
    UNION ALL
    SELECT 'extension quorvale_pg',
           concat_ws(' | ', 'comment: ' || coalesce(obj_description(e.oid, 'pg_extension'), '(none)'),
                     'schema ' || e.extnamespace::regnamespace, 'relocatable ' || e.extrelocatable,
                     'version ' || e.extversion)
    FROM pg_extension AS e WHERE e.extname = 'quorvale_pg'
$$;

CREATE EXTENSION quorvale_pg VERSION '1.0';

-- Objects of the database that use 1.0's functions must survive every
-- update: an update script that dropped and re-created a function would fail
-- here, or with CASCADE take the view and the index along.
CREATE TABLE notes (body text);
INSERT INTO notes VALUES ('{\rtf1 caf\''e9}');
CREATE INDEX notes_text ON notes (rtf_to_text(body));
CREATE VIEW uses_1_0 AS
SELECT hello() AS greeting, convert_rtf1(body)::text AS converted, convert_rtf2(body::cstring)::text AS via_cstring,
       rtf_to_text(body) AS text, make_raster('\x01'::bytea) IS NULL AS raster_is_null,
       unc_to_local_path(body) IS NULL AS path_is_null
FROM notes;

-- One ALTER EXTENSION ... UPDATE TO per later version, in version order.
CREATE TEMP TABLE update_steps (step serial, version text);
DO $$
DECLARE
    next_version text;
BEGIN
    FOR next_version IN
        SELECT version FROM pg_available_extension_versions
        WHERE name = 'quorvale_pg'
          AND string_to_array(version, '.')::int[] > (SELECT string_to_array(extversion, '.')::int[]
                                                      FROM pg_extension WHERE extname = 'quorvale_pg')
        ORDER BY string_to_array(version, '.')::int[]
    LOOP
        EXECUTE format('ALTER EXTENSION quorvale_pg UPDATE TO %L', next_version);
        INSERT INTO update_steps (version) SELECT extversion FROM pg_extension WHERE extname = 'quorvale_pg';
    END LOOP;
END
$$;
SELECT string_agg(version, ' -> ' ORDER BY step) AS updated_through FROM update_steps;

SELECT * FROM uses_1_0;
SET enable_seqscan = off;
SELECT count(*) AS found_through_index FROM notes WHERE rtf_to_text(body) = 'café';
RESET enable_seqscan;

CREATE TEMP TABLE updated AS SELECT * FROM extension_members();
DROP VIEW uses_1_0;
DROP TABLE notes;
DROP EXTENSION quorvale_pg;
CREATE EXTENSION quorvale_pg;
CREATE TEMP TABLE fresh AS SELECT * FROM extension_members();

-- No difference, in either direction.
SELECT 'only after the updates' AS where_found, * FROM (TABLE updated EXCEPT TABLE fresh) AS u
UNION ALL
SELECT 'only in a fresh install', * FROM (TABLE fresh EXCEPT TABLE updated) AS f
ORDER BY 2, 1;
SELECT (SELECT count(*) FROM fresh) = (SELECT count(*) FROM updated) AS same_number_of_members,
       (SELECT count(*) FROM fresh WHERE member LIKE 'function %') > 0 AS has_functions;

\c :regression_db
DROP DATABASE quorvale_upgrade;
