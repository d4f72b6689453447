/*
 * Turns an uncompressed bitmap into a PNG in two stages: the layout is worked out and checked
 * first, then the rows are converted one at a time. A DIB describes itself in its header, while a
 * device-dependent bitmap relies on the geometry from the document's words; both end up in the
 * same Layout and must pass FitsRows. That check is what lets the row loop index the data with no
 * further tests. Anything unreadable ends as kNotSimple, and the caller's BitmapPng is replaced
 * only after the whole PNG is finished.
 */
#include "rtf/picture/picture_bitmap.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/png_writer.h"

namespace rtf_picture {

namespace {

// The finished buffer is handed on in a BitmapPng, whose deleter is std::free, so the writer has
// to allocate with the matching malloc.
constexpr PngAllocator kHeap = {std::malloc, std::free};
// Rows are written in slices of about this many bytes between interrupt checks.
constexpr std::size_t kRowSlice = std::size_t{1} << 20;
// Both compressors at level 6, their own default: a picture is converted
// once for the document that holds it, not served again and again as a
// tile is, so size weighs more than speed.
constexpr PngLevels kPngLevels = {6, 6};
constexpr std::uint32_t kBiRgb = 0;

// Put together byte by byte, so the address needs no alignment and the host's byte order does not
// matter. The caller has checked that four bytes are there.
std::uint32_t Little32(const unsigned char *at)
{
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

std::uint16_t Little16(const unsigned char *at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// What the rows hold and how one becomes a PNG row.
enum class Pixels : std::uint8_t { kIndexed, kMonochrome, kRgb555, kBgr, kBgrx };

// The common form both readers fill in. The stride and bits_offset describe the source data, not
// the PNG; bits counts the source's bits per pixel.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool bottom_up = false;
    unsigned bits = 0;
    Pixels pixels = Pixels::kBgr;
    std::size_t stride = 0;
    std::size_t bits_offset = 0;
    // kIndexed: the colour table as PNG wants it, every index given a colour.
    std::uint8_t palette[3 * 256] = {};
};

// Last gate for both readers: true only if all the rows, each a full stride long, lie within the
// data. The last row needs its padding too.
bool FitsRows(Layout *layout, std::size_t data_length)
{
    // A PNG's sides end at 2^31 - 1. This also catches a DIB height of -2^31, which ReadDib turns
    // into 2^31.
    if (layout->width == 0 || layout->height == 0 || layout->width > 0x7FFFFFFF || layout->height > 0x7FFFFFFF)
        return false;
    // In 64 bits the product cannot overflow: the width is below 2^31 and a pixel has at most 32
    // bits.
    const std::uint64_t row_bits = std::uint64_t{layout->width} * layout->bits;
    if (layout->stride == 0 || layout->stride < (row_bits + 7) / 8)
        return false;
    if (layout->bits_offset > data_length)
        return false;
    // Dividing the bytes left avoids the product of stride and height, which could overflow. With
    // 100 bytes left and a stride of 32, three rows fit and a height of 4 is refused.
    return (data_length - layout->bits_offset) / layout->stride >= layout->height;
}

// The first four bytes give the header's own length, which tells the two header forms apart and
// also where the colour table starts.
bool ReadDib(const unsigned char *data, std::size_t length, Layout *layout)
{
    if (length < 12)
        return false;
    const std::uint32_t header = Little32(data);
    std::int64_t width = 0, height = 0;
    unsigned planes = 0, entry_size = 4;
    std::uint32_t colours_used = 0;
    // The short header has unsigned 16-bit sides, so its rows are always bottom-up, and colour
    // entries of three bytes. It has no colour count, so colours_used stays 0, which means a full
    // table below.
    if (header == 12) {
        width = Little16(data + 4);
        height = Little16(data + 6);
        planes = Little16(data + 8);
        layout->bits = Little16(data + 10);
        entry_size = 3;
    } else if (header >= 40 && header <= length) {
        width = static_cast<std::int32_t>(Little32(data + 4));
        height = static_cast<std::int32_t>(Little32(data + 8));
        planes = Little16(data + 12);
        layout->bits = Little16(data + 14);
        // Only plain rows are read; any other compression value, bit masks included, is refused.
        if (Little32(data + 16) != kBiRgb)
            return false;
        colours_used = Little32(data + 32);
    } else {
        return false;
    }
    if (planes != 1 || width <= 0 || height == 0)
        return false;
    layout->width = static_cast<std::uint32_t>(width);
    layout->bottom_up = height > 0;
    // Negated in 64 bits, since the lowest 32-bit height has no positive 32-bit counterpart.
    layout->height = static_cast<std::uint32_t>(height > 0 ? height : -height);
    switch (layout->bits) {
    case 1:
    case 4:
    case 8:
        layout->pixels = Pixels::kIndexed;
        // A count of 0 stands for the full table, and one too large for the index is cut to it: at
        // 4 bits both give 16. This also keeps the palette loop within its 256 entries.
        if (colours_used == 0 || colours_used > (1u << layout->bits))
            colours_used = 1u << layout->bits;
        break;
    case 16:
        layout->pixels = Pixels::kRgb555;
        break;
    case 24:
        layout->pixels = Pixels::kBgr;
        break;
    case 32:
        layout->pixels = Pixels::kBgrx;
        break;
    default:
        return false;
    }
    // Beyond 8 bits a colour table is only a hint for the display, but it
    // still comes before the bits.
    if (colours_used > 256 && layout->pixels != Pixels::kIndexed)
        return false;
    const std::size_t table = std::size_t{colours_used} * entry_size;
    // Both header forms are known to be no longer than the data, so the subtraction cannot wrap.
    if (length - header < table)
        return false;
    if (layout->pixels == Pixels::kIndexed) {
        // Entries are stored blue, green, red, and PNG wants red first; a fourth byte is passed
        // over. Indexes beyond a short table keep the zeros of the Layout, that is, black.
        for (std::size_t i = 0; i < colours_used; ++i) {
            const unsigned char *entry = data + header + i * entry_size;
            layout->palette[3 * i] = entry[2];
            layout->palette[3 * i + 1] = entry[1];
            layout->palette[3 * i + 2] = entry[0];
        }
    }
    layout->bits_offset = header + table;
    // DIB rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
    // words, so 32 bytes for 30 used.
    layout->stride = (std::size_t{layout->width} * layout->bits + 31) / 32 * 4;
    return FitsRows(layout, length);
}

// There is no header to read here, so every value comes from the document's words. The range
// checks come before the casts to narrower types, and FitsRows then holds the claimed row length
// against the data.
bool ReadDdb(std::size_t length, const BitmapGeometry &geometry, Layout *layout)
{
    if (geometry.planes != 1 || geometry.width <= 0 || geometry.height <= 0 || geometry.width > 0x7FFFFFFF ||
        geometry.height > 0x7FFFFFFF || geometry.width_bytes <= 0 || geometry.width_bytes > 0x7FFFFFFF)
        return false;
    switch (geometry.bits_per_pixel) {
    case 1:
        layout->pixels = Pixels::kMonochrome;
        break;
    case 24:
        layout->pixels = Pixels::kBgr;
        break;
    case 32:
        layout->pixels = Pixels::kBgrx;
        break;
    default:
        return false;
    }
    layout->bits = static_cast<unsigned>(geometry.bits_per_pixel);
    layout->width = static_cast<std::uint32_t>(geometry.width);
    layout->height = static_cast<std::uint32_t>(geometry.height);
    layout->bottom_up = false;
    layout->stride = static_cast<std::size_t>(geometry.width_bytes);
    layout->bits_offset = 0;
    return FitsRows(layout, length);
}

void PngRowOf(const Layout &layout, const unsigned char *in, std::uint8_t *out, std::size_t out_bytes)
{
    switch (layout.pixels) {
    case Pixels::kIndexed:
    case Pixels::kMonochrome: {
        // The same packing as PNG's, from the high bit; the bits past the
        // last pixel are zero in a PNG.
        std::memcpy(out, in, out_bytes);
        // At 10 pixels of 1 bit, 2 bits of the last byte are used and the mask is 0xC0. Padding in
        // the source may hold anything.
        const std::size_t used = std::size_t{layout.width} * layout.bits % 8;
        if (used != 0)
            out[out_bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - used));
        return;
    }
    case Pixels::kRgb555:
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const unsigned v = Little16(in + 2 * std::size_t{x});
            // Five bits are widened by repeating their top bits below, so that 0 stays 0 and 31
            // becomes 248 | 7 = 255. The highest bit of the 16 is ignored.
            const unsigned channels[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
            for (int c = 0; c < 3; ++c)
                out[3 * std::size_t{x} + c] = static_cast<std::uint8_t>(channels[c] << 3 | channels[c] >> 2);
        }
        return;
    case Pixels::kBgr:
    case Pixels::kBgrx: {
        const std::size_t step = layout.pixels == Pixels::kBgr ? 3 : 4;
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const unsigned char *pixel = in + step * x;
            out[3 * std::size_t{x}] = pixel[2];
            out[3 * std::size_t{x} + 1] = pixel[1];
            out[3 * std::size_t{x} + 2] = pixel[0];
        }
        return;
    }
    }
}

}  // namespace

BitmapStatus BitmapToPng(PictureKind kind, const unsigned char *data, std::size_t length,
                         const BitmapGeometry &geometry, const RtfReaderInterruptCheck &interrupt, BitmapPng *png)
{
    // Must live until the writer is done, as format.palette points into it. A failed allocation
    // throws here, and RtfPictures turns that into kOutOfMemory.
    auto layout = std::make_unique<Layout>();
    const bool readable = kind == PictureKind::kDib   ? ReadDib(data, length, layout.get())
                          : kind == PictureKind::kBmp ? ReadDdb(length, geometry, layout.get())
                                                      : false;
    if (!readable)
        return BitmapStatus::kNotSimple;

    PngFormat format = {layout->width, layout->height, PngColor::kRgb, 8, false, 0};
    if (layout->pixels == Pixels::kIndexed) {
        format.color = PngColor::kPalette;
        format.bit_depth = static_cast<std::uint8_t>(layout->bits);
        format.palette = layout->palette;
        // All indexes are declared, not just those the table gave, so a pixel cannot name a
        // missing entry.
        format.palette_entries = static_cast<std::uint16_t>(1u << layout->bits);
    } else if (layout->pixels == Pixels::kMonochrome) {
        format.color = PngColor::kGrey;
        format.bit_depth = 1;
    }
    PngStatus status;
    PngWriter *writer = PngBegin(format, kPngLevels, 0, SIZE_MAX, kHeap, &status);
    if (writer == nullptr)
        return status == PngStatus::kOutOfMemory ? BitmapStatus::kOutOfMemory : BitmapStatus::kNotSimple;
    const std::size_t row_bytes = PngRowBytes(format);
    std::size_t since_check = 0;
    for (std::uint32_t y = 0; y < layout->height && status == PngStatus::kOk; ++y) {
        // Bytes read and written both count. For 1000 pixels of 24 bits a row adds 6000, so the
        // first check comes after 175 rows; a small bitmap is converted without one.
        if (since_check >= kRowSlice) {
            since_check = 0;
            if (interrupt.is_pending != nullptr && interrupt.is_pending(interrupt.context)) {
                PngAbandon(writer);
                return BitmapStatus::kInterrupted;
            }
        }
        since_check += layout->stride + row_bytes;
        // PNG rows run from the top, so a bottom-up bitmap is read from its last row: with a
        // height of 3, rows 2, 1, 0.
        const std::uint32_t source_row = layout->bottom_up ? layout->height - 1 - y : y;
        PngRowOf(*layout, data + layout->bits_offset + std::size_t{source_row} * layout->stride, PngRow(writer),
                 row_bytes);
        status = PngWriteRow(writer);
    }
    if (status != PngStatus::kOk) {
        PngAbandon(writer);
        return status == PngStatus::kOutOfMemory ? BitmapStatus::kOutOfMemory : BitmapStatus::kNotSimple;
    }
    std::size_t png_length = 0;
    std::uint8_t *bytes = PngFinish(writer, &png_length, &status);
    if (bytes == nullptr)
        return status == PngStatus::kOutOfMemory ? BitmapStatus::kOutOfMemory : BitmapStatus::kNotSimple;
    png->bytes.reset(bytes);
    png->length = png_length;
    return BitmapStatus::kConverted;
}

}  // namespace rtf_picture
