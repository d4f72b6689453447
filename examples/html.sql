-- RTF documents as safe HTML: rendered by rtf_to_html and written to a page
-- file to open in a browser (rtf_to_html_demo.html, in DEMO_PAGE_DIR).
\getenv examples EXAMPLES_DIR
\getenv page_dir DEMO_PAGE_DIR
\set letter `cat :examples/documents/letter.rtf`

CREATE TEMP TABLE documents (id int, title text, body text);
INSERT INTO documents VALUES
    (1, 'A visit report', :'letter'),
    (2, 'A short note', '{\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}\f0\pard This is some {\b bold} text.\par}'),
    (3, 'Hostile markup', '{\rtf1 <script>alert(1)</script> {\field{\*\fldinst HYPERLINK "javascript:alert(2)"}{\fldrslt no link}}}'),
    (4, 'Plain text', E'Not RTF: <kept> as text & escaped.\nA second line.\n\nA new paragraph.');

-- The fragment of each document; markup in the documents stays text.
SELECT id, rtf_to_html(body) AS html FROM documents WHERE id > 1 ORDER BY id;

-- The same documents' text, as rtf_to_text gives it.
SELECT id, rtf_to_text(body) AS text FROM documents WHERE id > 1 ORDER BY id;

-- The page: every rendering in a section of its own. The titles are the
-- demo's own; document text only ever arrives through rtf_to_html.
\pset format unaligned
\pset tuples_only on
\o :page_dir/rtf_to_html_demo.html
SELECT '<!DOCTYPE html><html><head><meta charset="utf-8"><title>rtf_to_html</title>'
       '<style>body{font-family:sans-serif;max-width:45em;margin:2em auto}section{border-top:1px solid #999}'
       'td{border:1px solid #bbb;padding:0 .4em}table{border-collapse:collapse}</style></head><body>'
       || string_agg('<section><h2>' || title || '</h2>' || rtf_to_html(body) || '</section>', '' ORDER BY id)
       || '</body></html>'
FROM documents;
\o
\pset format aligned
\pset tuples_only off
\echo wrote :page_dir/rtf_to_html_demo.html
