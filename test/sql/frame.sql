CREATE EXTENSION quorvale_pg;
\pset null '(null)'

SELECT hello(), length(hello()) AS length, hello() IS NULL AS is_null;

-- unc_to_local_path resolves nothing, whatever it is given.
SELECT unc AS input, unc_to_local_path(unc) IS NULL AS is_null
FROM (VALUES ('\\localhost\public\docs'), ('\\127.0.0.1\share'), ('not a path'), (''), (NULL)) AS t(unc);

-- Volatility and parallel safety as the planner sees them.
SELECT proname, provolatile, proparallel, proisstrict
FROM pg_proc WHERE pronamespace = 'public'::regnamespace ORDER BY proname;

SELECT extversion FROM pg_extension WHERE extname = 'quorvale_pg';
