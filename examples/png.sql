-- Rasters drawn as PNG images with raster_to_png, and the pictures of an
-- RTF document taken out with rtf_pictures; the images go into a page to
-- open in a browser (raster_to_png_demo.html, in DEMO_PAGE_DIR).
\getenv page_dir DEMO_PAGE_DIR

-- A 128 x 96 map tile of made-up terrain, as big-endian WKB (the send
-- functions give big-endian fields): an elevation band (16BSI, metres) and
-- three colour bands (8BUI) shading it, with 0 as nodata in the colour
-- bands where a lake is.
CREATE TEMP TABLE terrain AS
SELECT i % 128 AS x, i / 128 AS y,
       round(400 + 300 * sin((i % 128) / 17.0) * cos((i / 128) / 13.0) + 120 * sin((i % 128 + i / 128) / 9.0))::int AS metres
FROM generate_series(0, 128 * 96 - 1) AS i;

CREATE TEMP TABLE tiles AS
WITH shaded AS (
    SELECT x, y, metres,
           CASE WHEN metres < 180 THEN 0 WHEN metres < 420 THEN 60 + (metres - 180) / 4 ELSE least(255, 120 + (metres - 420) / 2) END AS r,
           CASE WHEN metres < 180 THEN 0 WHEN metres < 420 THEN 140 + (metres - 180) / 3 ELSE least(255, 110 + (metres - 420) / 2) END AS g,
           CASE WHEN metres < 180 THEN 0 WHEN metres < 420 THEN 60 ELSE least(255, 70 + (metres - 420) / 2) END AS b
    FROM terrain)
SELECT '\x00'::bytea || '\x0000'::bytea || int2send(4::int2)
       || float8send(30.0) || float8send(-30.0) || float8send(500000.0) || float8send(4650000.0)
       || float8send(0.0) || float8send(0.0) || int4send(32631) || int2send(128::int2) || int2send(96::int2)
       || '\x050000'::bytea || string_agg(substr(int4send(metres), 3, 2), ''::bytea ORDER BY y, x)
       || '\x4400'::bytea || string_agg(substr(int4send(r), 4, 1), ''::bytea ORDER BY y, x)
       || '\x4400'::bytea || string_agg(substr(int4send(g), 4, 1), ''::bytea ORDER BY y, x)
       || '\x4400'::bytea || string_agg(substr(int4send(b), 4, 1), ''::bytea ORDER BY y, x) AS tile
FROM shaded;

-- What the tile holds.
SELECT jsonb_pretty(raster_info(tile)) AS raster_info FROM tiles;

-- The colour bands as RGB (the lake's nodata pixels transparent, so an
-- alpha channel is added), the elevation band as grey scaled from its
-- lowest to its highest value; the same images from make_raster's form.
SELECT 'colour' AS drawing, octet_length(raster_to_png(tile, '{2,3,4}')) AS png_bytes,
       get_byte(raster_to_png(tile, '{2,3,4}'), 24) AS bit_depth, get_byte(raster_to_png(tile, '{2,3,4}'), 25) AS colour_type,
       raster_to_png(tile, '{2,3,4}') = raster_to_png(make_raster(tile), '{2,3,4}') AS same_from_make_raster
FROM tiles
UNION ALL
SELECT 'elevation', octet_length(raster_to_png(tile, '{1}')), get_byte(raster_to_png(tile, '{1}'), 24),
       get_byte(raster_to_png(tile, '{1}'), 25), raster_to_png(tile, '{1}') = raster_to_png(make_raster(tile), '{1}')
FROM tiles;

-- Four bands draw as RGBA only with the fourth as alpha; two bands do not draw.
SELECT raster_to_png(tile) IS NOT NULL AS four_bands, raster_to_png(tile, '{1,2}') IS NULL AS two_bands_null FROM tiles;

-- A document holding the colour PNG (as hex), a small bitmap (a 2 x 2
-- 24-bit DIB, converted to PNG) and a metafile with its \nonshppict
-- alternate, which is not a picture of its own.
CREATE TEMP TABLE report AS
SELECT '{\rtf1\ansi Site map:\par{\*\shppict{\pict\pngblip\picwgoal5760\pichgoal4320 '
       || encode(raster_to_png(tile, '{2,3,4}'), 'hex')
       || '}}{\nonshppict{\pict\wmetafile8 0100}}\par Legend: '
       || '{\pict\dibitmap0\picwgoal450\pichgoal450 280000000200000002000000010018000000000010000000130b0000130b00000000000000000000'
       || 'ff0000ffffff00000000ff00ff000000}\par{\pict\emfblip 01000000}}' AS body
FROM tiles;

SELECT n, kind, media_type, width_px, height_px, octet_length(data) AS bytes,
       data = (SELECT raster_to_png(tile, '{2,3,4}') FROM tiles) AS is_the_tile
FROM report, rtf_pictures(body);

-- The page: the drawings over a checkered background, so that transparent
-- pixels show, and the pictures the document gave back.
\pset format unaligned
\pset tuples_only on
\o :page_dir/raster_to_png_demo.html
SELECT '<!DOCTYPE html><html><head><meta charset="utf-8"><title>raster_to_png and rtf_pictures</title>'
       '<style>body{font-family:sans-serif;margin:1em}figure{display:inline-block;vertical-align:top;width:256px;margin:0 1em 1em 0}'
       'img{image-rendering:pixelated;background:repeating-conic-gradient(#ccc 0 25%,#fff 0 50%) 0 0/16px 16px}'
       'figcaption{font-size:90%}</style></head><body><h2>raster_to_png</h2>'
       || '<figure><img width="256" height="192" src="data:image/png;base64,'
       || translate(encode(raster_to_png(tile, '{2,3,4}'), 'base64'), E'\n', '')
       || '"><figcaption>bands {2,3,4}: RGB, the lake (nodata) transparent</figcaption></figure>'
       || '<figure><img width="256" height="192" src="data:image/png;base64,'
       || translate(encode(raster_to_png(tile, '{1}'), 'base64'), E'\n', '')
       || '"><figcaption>band {1}: 16BSI elevation, lowest to highest</figcaption></figure>'
       || '<h2>rtf_pictures</h2>'
       || (SELECT string_agg('<figure><img style="width:' || coalesce(width_px, 32) || 'px;max-width:256px" src="data:' || media_type
                             || ';base64,' || translate(encode(data, 'base64'), E'\n', '') || '"><figcaption>' || n || ': '
                             || kind || ', ' || media_type || '</figcaption></figure>', '' ORDER BY n)
           FROM report, rtf_pictures(body) WHERE media_type = 'image/png')
       || '</body></html>'
FROM tiles;
\o
\pset format aligned
\pset tuples_only off
\echo wrote :page_dir/raster_to_png_demo.html
