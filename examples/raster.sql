-- A 2 x 2 raster of one 8-bit band, written as little-endian WKB by hand,
-- one field a line: byte order, version, band count, scale X and Y,
-- upper-left X and Y, skew X and Y, SRID, width, height; then the band:
-- flags (0x44: has nodata, type 8BUI), the nodata value and four pixels.
CREATE TEMP TABLE example_raster AS
SELECT '\x01'
       '0000'
       '0100'
       '000000000000f03f'
       '000000000000f0bf'
       '0000000000002440'
       '0000000000003440'
       '0000000000000000'
       '0000000000000000'
       'e6100000'
       '0200'
       '0200'
       '44'
       '00'
       '0a141e28'::bytea AS wkb;

-- The serialized form (72 bytes here) begins with its own length, which is
-- also the value's length header, so octet_length and encode leave it out.
SELECT octet_length(wkb) AS wkb_bytes, octet_length(r) AS bytea_length,
       encode(r, 'hex') AS after_length_word
FROM example_raster, make_raster(wkb) AS r;
\echo 'The 67 WKB bytes become a 72-byte serialized raster: a 64-byte header and one band padded'
\echo 'to a multiple of 8. Its first 4 bytes, the total length, are the value''s own length word,'
\echo 'so octet_length says 68 and the hex starts after them. In the hex, little-endian:'
\echo '  0000 0100        version 0, 1 band'
\echo '  000000000000f03f scale X 1.0, then scale Y -1.0, upper-left X 10.0 and Y 20.0, skew X and Y 0'
\echo '  e6100000         SRID 4326'
\echo '  0200 0200        width 2, height 2'
\echo '  44 00            the band: flags (0x40 has nodata, type 4 = 8BUI), nodata value 0'
\echo '  0a141e28         the four pixels 10, 20, 30, 40'
\echo '  0000             padding up to the next multiple of 8'
\echo

-- Input it cannot read is NULL, never an error.
SELECT make_raster(substr(wkb, 1, 66)) IS NULL AS cut_short_is_null FROM example_raster;
