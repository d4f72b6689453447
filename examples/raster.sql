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

-- Input it cannot read is NULL, never an error.
SELECT make_raster(substr(wkb, 1, 66)) IS NULL AS cut_short_is_null FROM example_raster;
