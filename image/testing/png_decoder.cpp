/*
 * Turns a PNG held in memory into samples, refusing it at the first broken rule, and packs samples
 * into rows for an encoder. DecodePng first walks the chunks, checking CRCs and joining the IDAT
 * contents, then inflates the whole, then undoes the filters row by row and unpacks the samples.
 * The later stages rely on the size, depth and colour type accepted at IHDR. A refusal is reported
 * through the error field of the result. PackPngRow is the inverse of the unpacking step and must
 * keep the same bit order.
 */
#include "image/testing/png_decoder.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// Each byte is widened before its shift, so a top byte of 0x80 or more cannot run into an int's
// sign bit. Bytes 00 00 01 02 give 258.
std::uint32_t BigEndian32(const std::uint8_t *at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// Drops the image data, so a refused PNG never yields half an image; the header fields and palette
// read so far stay.
DecodedPng Fail(DecodedPng png, const std::string &why)
{
    png.error = why;
    png.samples.clear();
    png.filtered_rows.clear();
    return png;
}

// Picks whichever of left, above and upper left lies nearest to a + b - c. Ties go to a, then b,
// an order encoder and decoder must share. For 10, 20 and 12 the estimate is 18, the distances are
// 8, 2 and 6, and 20 is chosen.
unsigned Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<unsigned>(a);
    return static_cast<unsigned>(pb <= pc ? b : c);
}

}  // namespace

DecodedPng DecodePng(const std::uint8_t *bytes, std::size_t length)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    DecodedPng png;
    if (length < 8 || std::memcmp(bytes, kSignature, 8) != 0)
        return Fail(png, "no signature");
    std::vector<std::uint8_t> compressed;
    bool seen_header = false, seen_end = false, seen_data = false;
    for (std::size_t at = 8; at < length;) {
        if (seen_end)
            return Fail(png, "bytes after IEND");
        // Twelve bytes are the length, type and CRC of an empty chunk; this test also keeps the
        // next subtraction from wrapping.
        if (length - at < 12)
            return Fail(png, "truncated chunk");
        const std::uint32_t size = BigEndian32(bytes + at);
        if (size > length - at - 12)
            return Fail(png, "chunk longer than the file");
        const std::string type(reinterpret_cast<const char *>(bytes + at + 4), 4);
        const std::uint8_t *data = bytes + at + 8;
        // The CRC covers the type and the data but not the length, hence size + 4.
        if (crc32(0, bytes + at + 4, size + 4) != BigEndian32(data + size))
            return Fail(png, "bad CRC in " + type);
        if (!seen_header && type != "IHDR")
            return Fail(png, "first chunk is not IHDR");
        if (type == "IHDR") {
            if (seen_header || size != 13)
                return Fail(png, "bad IHDR");
            seen_header = true;
            png.width = BigEndian32(data);
            png.height = BigEndian32(data + 4);
            png.bit_depth = data[8];
            png.color_type = data[9];
            if (data[10] != 0 || data[11] != 0 || data[12] != 0)
                return Fail(png, "unknown compression, filter or interlace method");
            switch (png.color_type) {
            case 0:
                png.channels = 1;
                break;
            case 2:
                png.channels = 3;
                break;
            case 3:
                png.channels = 1;
                break;
            case 4:
                png.channels = 2;
                break;
            case 6:
                png.channels = 4;
                break;
            default:
                return Fail(png, "unsupported colour type");
            }
            const unsigned depth = png.bit_depth;
            const bool small = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            const bool depth_ok = png.color_type == 0   ? (small || depth == 16)
                                  : png.color_type == 3 ? small
                                                        : (depth == 8 || depth == 16);
            if (!depth_ok || png.width == 0 || png.height == 0)
                return Fail(png, "bad size or depth");
        } else if (type == "PLTE") {
            // No more entries than an index can address: depth 2 allows four, or 12 bytes. A
            // second PLTE or one after IDAT is refused too.
            if (png.color_type != 3 || size == 0 || size % 3 != 0 || size / 3 > (1u << png.bit_depth) || seen_data ||
                !png.palette.empty())
                return Fail(png, "unexpected PLTE");
            png.palette.assign(data, data + size);
        } else if (type == "tRNS") {
            // The grey value takes two bytes at every depth.
            if (png.color_type != 0 || size != 2 || seen_data)
                return Fail(png, "unexpected tRNS");
            png.has_transparent_grey = true;
            png.transparent_grey = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
        } else if (type == "IDAT") {
            seen_data = true;
            // One zlib stream may be cut anywhere between IDAT chunks, so the pieces are joined
            // before inflating.
            compressed.insert(compressed.end(), data, data + size);
        } else if (type == "IEND") {
            seen_end = true;
        } else if (!(type[0] & 0x20)) {
            return Fail(png, "unknown critical chunk " + type);
        }
        at += std::size_t{size} + 12;
    }
    if (!seen_end || !seen_data)
        return Fail(png, "no IDAT or IEND");
    if (png.color_type == 3 && png.palette.empty())
        return Fail(png, "no PLTE");

    const std::size_t pixel_bits = std::size_t{png.channels} * png.bit_depth;
    // Rounded up to whole bytes: nine 4-bit samples are 36 bits, so 5 bytes.
    const std::size_t row_bytes = (pixel_bits * png.width + 7) / 8;
    const std::size_t distance = pixel_bits < 8 ? 1 : pixel_bits / 8;
    // Each row has its filter byte in front. The spare byte at the end lets data that is one byte
    // too long show up as a wrong length.
    std::vector<std::uint8_t> raw((row_bytes + 1) * png.height + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Fail(png, "inflateInit");
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = raw.data();
    stream.avail_out = static_cast<uInt>(raw.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = raw.size() - stream.avail_out;
    const bool all_input = stream.avail_in == 0;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || !all_input)
        return Fail(png, "deflate stream does not end with the data");
    if (produced != raw.size() - 1)
        return Fail(png, "image data of the wrong length");
    png.filtered_rows.assign(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(produced));

    // The row above the first one counts as zeros for the filters.
    std::vector<std::uint8_t> previous(row_bytes, 0), row(row_bytes);
    png.samples.reserve(std::size_t{png.width} * png.height * png.channels);
    for (std::uint32_t y = 0; y < png.height; ++y) {
        const std::uint8_t *line = raw.data() + y * (row_bytes + 1);
        const unsigned filter = line[0];
        if (filter > 4)
            return Fail(png, "bad filter type");
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // The left neighbour is the byte one whole pixel back, already restored, so the bytes
            // must be handled in ascending order.
            const int a = i >= distance ? row[i - distance] : 0;
            const int b = previous[i];
            const int c = i >= distance ? previous[i - distance] : 0;
            unsigned predicted = 0;
            if (filter == 1)
                predicted = static_cast<unsigned>(a);
            else if (filter == 2)
                predicted = static_cast<unsigned>(b);
            else if (filter == 3)
                predicted = static_cast<unsigned>((a + b) / 2);
            else if (filter == 4)
                predicted = Paeth(a, b, c);
            // The sum is taken modulo 256: 250 plus a prediction of 10 gives 4.
            row[i] = static_cast<std::uint8_t>(line[1 + i] + predicted);
        }
        const std::size_t samples_in_row = std::size_t{png.width} * png.channels;
        for (std::size_t s = 0; s < samples_in_row; ++s) {
            std::uint16_t value;
            if (png.bit_depth == 16) {
                value = static_cast<std::uint16_t>(row[2 * s] << 8 | row[2 * s + 1]);
            } else if (png.bit_depth == 8) {
                value = row[s];
            } else {
                const std::size_t bit = s * png.bit_depth;
                // At depth 2, sample 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
                const unsigned shift = 8 - png.bit_depth - bit % 8;
                value = static_cast<std::uint16_t>((row[bit / 8] >> shift) & ((1u << png.bit_depth) - 1));
            }
            png.samples.push_back(value);
        }
        if (png.bit_depth < 8) {
            const std::size_t used_bits = samples_in_row * png.bit_depth;
            if (used_bits % 8 != 0 && (row[row_bytes - 1] & ((1u << (8 - used_bits % 8)) - 1)) != 0)
                return Fail(png, "padding bits set");
        }
        if (png.color_type == 3) {
            for (std::size_t s = png.samples.size() - samples_in_row; s < png.samples.size(); ++s)
                if (png.samples[s] >= png.palette.size() / 3)
                    return Fail(png, "palette index out of range");
        }
        // The old row needs no clearing, as the next pass overwrites every byte of it.
        previous.swap(row);
    }
    return png;
}

// Samples must fit in bit_depth, since below 8 bits a larger one would spill into its neighbours.
// At depth 4, samples 1, 2 and 3 become 0x12 0x30, the padding left zero by the initial fill.
std::vector<std::uint8_t> PackPngRow(const std::uint16_t *samples, std::size_t count, unsigned bit_depth)
{
    std::vector<std::uint8_t> row((count * bit_depth + 7) / 8, 0);
    for (std::size_t s = 0; s < count; ++s) {
        if (bit_depth == 16) {
            row[2 * s] = static_cast<std::uint8_t>(samples[s] >> 8);
            row[2 * s + 1] = static_cast<std::uint8_t>(samples[s]);
        } else if (bit_depth == 8) {
            row[s] = static_cast<std::uint8_t>(samples[s]);
        } else {
            const std::size_t bit = s * bit_depth;
            row[bit / 8] |= static_cast<std::uint8_t>(samples[s] << (8 - bit_depth - bit % 8));
        }
    }
    return row;
}
