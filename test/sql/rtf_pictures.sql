SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS quorvale_pg;
RESET client_min_messages;
\pset null '(null)'

-- Every kind, in order, with its data; of a \shppict and its \nonshppict
-- only the first; \bin data as it is, braces and backslashes included.
SELECT n, kind, media_type, width_px, height_px, data
FROM rtf_pictures('{\rtf1 {\pict\jpegblip\picw1\pich1\picwgoal1440\pichgoal720 ffd8ffd9}'
                  '{\pict\emfblip\picwgoal300\picscalex50 0100}'
                  '{\*\shppict{\pict\pngblip 89504e47}}{\nonshppict{\pict\wmetafile8 0100}}'
                  '{\pict\wmetafile8 01 00}{\pict\macpict 00}{\pict\pmmetafile1 00}{\pict 00}'
                  '{\pict\pngblip\bin4 }{\}}{\pict\dibitmap0 28}}');

-- Pictures in headers, footers, footnotes and field results; not in field
-- instructions or skipped destinations; a picture left open at the end.
SELECT n, kind, data
FROM rtf_pictures('{\rtf1{\header{\pict\pngblip 01}}{\footerf{\pict\pngblip 02}}{\footnote{\pict\pngblip 03}}'
                  '{\field{\*\fldinst{\pict\pngblip ee}}{\fldrslt{\pict\pngblip 04}}}{\*\x{\pict\pngblip ee}}'
                  '{\info{\pict\pngblip ee}}{\pict\jpegblip 05');

-- An uncompressed bitmap becomes a PNG of its size; the text form and the
-- bytea form give the same rows.
WITH doc(body) AS (
    SELECT '{\rtf1{\pict\dibitmap0\picwgoal30\pichgoal30 '
           '280000000200000002000000010018000000000010000000130b0000130b00000000000000000000'
           'ff0000ffffff00000000ff00ff000000}}'::text)
SELECT kind, media_type, width_px, height_px, substr(data, 1, 8) = '\x89504e470d0a1a0a'::bytea AS png,
       substr(data, 17, 8) AS ihdr_size,
       (SELECT array_agg(p) FROM rtf_pictures(convert_to(body, 'UTF8')) AS p)
           = (SELECT array_agg(p) FROM rtf_pictures(body) AS p) AS same_from_bytea
FROM doc, rtf_pictures(body);

-- rtf_to_html shows the same bitmap as a PNG in its styled form only.
SELECT styled, position('<img src="data:image/png;base64,iVBORw0KGgo' IN rtf_to_html(body, styled)) > 0 AS shows_png
FROM (SELECT '{\rtf1{\pict\dibitmap0\picwgoal30\pichgoal30 '
             '280000000200000002000000010018000000000010000000130b0000130b00000000000000000000'
             'ff0000ffffff00000000ff00ff000000}}'::text) AS doc(body), (VALUES (false), (true)) AS s(styled);

-- Not RTF, or no pictures: no rows.
SELECT count(*) AS plain FROM rtf_pictures('just {\pict\pngblip 01} text');
SELECT count(*) AS none FROM rtf_pictures(convert_to('{\rtf1 no pictures}', 'UTF8'));
SELECT count(*) AS strict FROM rtf_pictures(NULL::text);

-- Whatever the document, rows or none, never an error: every cut of one.
SELECT count(*) AS cuts, sum(found) AS pictures_found
FROM (SELECT (SELECT count(*) FROM rtf_pictures(substr(d, 1, i))) AS found
      FROM (SELECT '{\rtf1 {\*\shppict{\pict\pngblip\picwgoal10 0102}}{\pict\bin3 a}c}{\pict\wbitmap0\picw1\pich1\wbmwidthbytes2 ffff}}'::text) AS t(d),
           generate_series(0, length(d)) AS i) AS s;

-- Many pictures: the rows spill from a small work_mem and come back in order.
SET work_mem = '64kB';
SELECT count(*) AS pictures, min(n) AS first, max(n) AS last, bool_and(data = '\x0123456789abcdef'::bytea) AS exact,
       bool_and(n = r) AS in_order
FROM (SELECT p.*, row_number() OVER () AS r
      FROM rtf_pictures('{\rtf1 ' || repeat('{\pict\pngblip 0123456789abcdef}', 20000) || '}') AS p) AS s;
RESET work_mem;

-- In a query over a table, beside other columns.
CREATE TEMP TABLE letters (id int, body text);
INSERT INTO letters VALUES (1, '{\rtf1 {\pict\pngblip 01}{\pict\jpegblip 02}}'), (2, '{\rtf1 none}'),
                           (3, '{\rtf1 {\pict\emfblip 03}}');
SELECT l.id, p.n, p.kind, p.data FROM letters AS l, rtf_pictures(l.body) AS p ORDER BY l.id, p.n;

-- In a database of another encoding the document is stored in it and read
-- as stored: hex pictures are alike, \bin takes the bytes stored there.
CREATE DATABASE quorvale_pictures_euc_jp ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c quorvale_pictures_euc_jp
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
CREATE EXTENSION quorvale_pg;
-- "日" is three bytes in UTF-8 and two in EUC_JP, so \bin2 takes its two
-- EUC_JP bytes here; everything else is alike.
SELECT n, kind, data FROM rtf_pictures('{\rtf1 日本 {\pict\pngblip 0102}{\pict\jpegblip\bin2 日}}') ORDER BY n;
\c quorvale_regression
DROP DATABASE quorvale_pictures_euc_jp;
SELECT n, kind, data FROM rtf_pictures('{\rtf1 日本 {\pict\pngblip 0102}{\pict\jpegblip\bin2 日}}') ORDER BY n;
