-- Building compressed RTF bodies in SQL. Header fields are little-endian:
-- the send functions' big-endian bytes reversed. The CRC of a body is the
-- server's CRC-32 of its data XOR the CRC-32 of as many zero bytes: the
-- two differ only in the server's starting value and final inversion.
CREATE OR REPLACE FUNCTION le32(v bigint) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT reverse(int4send(v::bit(32)::int4)) $$;

-- An LZFu body of `data` under a header that agrees with it.
CREATE OR REPLACE FUNCTION lzfu_body(raw_size bigint, data bytea) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT le32(length(data) + 12) || le32(raw_size) || 'LZFu'::bytea
           || le32(crc32(data) # crc32(decode(repeat('00', length(data)), 'hex'))) || data $$;

-- The LZFu body of literals alone: groups of a control byte 0 and eight
-- bytes, then the reference to the position about to be written, which
-- ends the data.
CREATE OR REPLACE FUNCTION lzfu_literals(rtf bytea) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT lzfu_body(length(rtf),
                     coalesce((SELECT string_agg('\x00'::bytea || substr(rtf, g * 8 + 1, 8), ''::bytea ORDER BY g)
                               FROM generate_series(0, length(rtf) / 8 - 1) AS g), ''::bytea)
                     || set_byte('\x00'::bytea, 0, 1 << (length(rtf) % 8)) || substr(rtf, length(rtf) / 8 * 8 + 1)
                     || substr(int4send(((207 + length(rtf)) % 4096) << 4), 3, 2)) $$;

-- Stored RTF under a header of the raw size given.
CREATE OR REPLACE FUNCTION mela_body(raw_size bigint, rtf bytea) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT le32(length(rtf) + 12) || le32(raw_size) || 'MELA'::bytea || le32(0) || rtf $$;

-- A run of 120 + 69,632 × blocks bytes 'x' in 19 + 8,704 × blocks bytes of
-- LZFu data (15,420 blocks make 1 GB in 128 MB): a literal, then
-- references of 17 bytes one byte back, eight to a group, whose dictionary
-- positions repeat every 4,096 references. Not IMMUTABLE, so that a query
-- builds it when it runs rather than when it is planned.
CREATE OR REPLACE FUNCTION lzfu_run(blocks int) RETURNS bytea LANGUAGE sql AS $$
    WITH block AS (
        SELECT string_agg(CASE WHEN i % 8 = 0 THEN '\xff'::bytea ELSE ''::bytea END
                          || substr(int4send((326 + 17 * i) % 4096 * 16 + 15), 3, 2), ''::bytea ORDER BY i) AS b
        FROM generate_series(0, 4095) AS i)
    SELECT lzfu_body(120 + 69632::bigint * blocks,
                     '\xfe78'::bytea
                     || (SELECT string_agg(substr(int4send((207 + 17 * j) * 16 + 15), 3, 2), ''::bytea ORDER BY j)
                         FROM generate_series(0, 6) AS j)
                     || (SELECT string_agg(b, ''::bytea) FROM block, generate_series(1, blocks))
                     || '\x011470'::bytea) $$;
