SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

SELECT hello(), length(hello()) AS length, hello() IS NULL AS is_null;

-- unc_to_local_path resolves nothing, whatever it is given.
SELECT unc AS input, unc_to_local_path(unc) IS NULL AS is_null
FROM (VALUES ('\\localhost\public\docs'), ('\\127.0.0.1\share'), ('not a path'), (''), (NULL)) AS t(unc);

-- The extension's functions, with volatility, parallel safety and strictness
-- as the planner sees them.
SELECT p.oid::regprocedure AS function, provolatile, proparallel, proisstrict
FROM pg_proc AS p
JOIN pg_depend AS d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
JOIN pg_extension AS e ON d.refobjid = e.oid AND e.extname = 'quorvale_pg'
ORDER BY p.oid::regprocedure::text;

SELECT extversion FROM pg_extension WHERE extname = 'quorvale_pg';
