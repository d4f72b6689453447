// Takes the first bytes as a format and level and the rest as the rows,
// writes the PNG and reads it back with the tests' decoder: whatever the
// writer accepts must decode to the very rows it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/png_writer.h"
#include "image/testing/png_decoder.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const PngAllocator kHeap = {std::malloc, std::free};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 6)
        return 0;
    PngFormat format;
    format.width = 1 + data[0] % 64;
    format.height = 1 + data[1] % 64;
    format.color = static_cast<PngColor>(data[2] % 7);
    format.bit_depth = data[3] % 17;
    format.has_transparent_grey = data[4] & 0x80;
    format.transparent_grey = static_cast<std::uint16_t>(data[4] & 0x7F);
    const int level = data[5] % 11;
    // A palette of as many entries as the depth allows, so that every index
    // the rows hold has its colour.
    std::uint8_t palette[3 << 8];
    for (std::size_t i = 0; i < sizeof palette; ++i)
        palette[i] = size > 6 ? data[6 + i % (size - 6)] : static_cast<std::uint8_t>(i);
    format.palette = palette;
    format.palette_entries = format.color == PngColor::kPalette && format.bit_depth <= 8
                                 ? static_cast<std::uint16_t>(1u << format.bit_depth)
                                 : 0;
    data += 6;
    size -= 6;

    PngStatus status;
    PngWriter *writer = PngBegin(format, {level, level}, 0, SIZE_MAX, kHeap, &status);
    if (writer == nullptr) {
        require(status == PngStatus::kBadFormat);
        return 0;
    }
    const std::size_t row_bytes = PngRowBytes(format);
    const unsigned channels = PngChannels(format.color);
    // Padding bits of sub-byte rows are zero, as the decoder insists.
    const std::size_t used_bits = std::size_t{format.width} * channels * format.bit_depth;
    const auto last_byte_mask = static_cast<std::uint8_t>(used_bits % 8 == 0 ? 0xFF : 0xFF << (8 - used_bits % 8));
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < format.height; ++y) {
        std::uint8_t *row = PngRow(writer);
        for (std::size_t i = 0; i < row_bytes; ++i)
            row[i] = size == 0 ? static_cast<std::uint8_t>(y + i) : data[(y * row_bytes + i) % size];
        row[row_bytes - 1] &= last_byte_mask;
        rows.insert(rows.end(), row, row + row_bytes);
        require(PngWriteRow(writer) == PngStatus::kOk);
    }
    std::size_t length = 0;
    std::uint8_t *png = PngFinish(writer, &length, &status);
    require(png != nullptr && status == PngStatus::kOk);
    const DecodedPng decoded = DecodePng(png, length);
    std::free(png);
    require(decoded.error.empty() && decoded.channels == channels);
    require(decoded.width == format.width && decoded.height == format.height);
    require(decoded.has_transparent_grey == format.has_transparent_grey);
    const std::size_t per_row = std::size_t{format.width} * channels;
    for (std::uint32_t y = 0; y < format.height; ++y) {
        const auto again = PackPngRow(decoded.samples.data() + y * per_row, per_row, format.bit_depth);
        require(std::memcmp(again.data(), rows.data() + y * row_bytes, row_bytes) == 0);
    }
    return 0;
}
