-- The greeting, and the SQL face of UNC path resolution, which answers NULL.
SELECT hello();
SELECT unc_to_local_path('\\localhost\public\docs') IS NULL AS resolved_nothing;
