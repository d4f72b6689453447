/*
 * Builds a WKB in the layout rt_raster_from_wkb reads. A first loop over the bands adds up the
 * exact length, one allocation follows, and a second loop writes through a Writer, which advances
 * its own position and checks no bounds. The two loops must therefore agree on every byte, the
 * spare one at the end included.
 */
#include "raster/rt_wkb_writer.h"

#include <algorithm>
#include <cstring>

#include "raster/rt_endian.h"
#include "raster/rt_slice.h"
#include "raster/rt_wkb.h"
#include "seam/server_seam.h"

namespace {

// Keeps the write position and the byte order; a writing call starts at the position and moves it
// by the bytes written, so the order of calls is the order of the fields.
class Writer {
public:
    Writer(std::uint8_t *out, std::uint8_t endianness) : out_(out), big_(endianness == WKB_BIG_ENDIAN) {}

    void u8(std::uint8_t value) { *out_++ = value; }
    void u16(std::uint16_t value) { put(big_ ? __builtin_bswap16(value) : value); }
    void u32(std::uint32_t value) { put(big_ ? __builtin_bswap32(value) : value); }
    void u64(std::uint64_t value) { put(big_ ? __builtin_bswap64(value) : value); }
    void f64(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u64(bits);
    }
    void value(const rt_pixtype_traits &traits, double value)
    {
        rt_pixel_write(traits.storage, value, out_, big_);
        out_ += traits.size();
    }
    void bytes(const void *from, std::size_t count)
    {
        std::memcpy(out_, from, count);
        out_ += count;
    }

    // Pixels in host order to the WKB's, a slice at a time.
    void pixels(const std::uint8_t *from, std::size_t size, rt_storage storage)
    {
        rt_each_slice(size, [&](std::size_t done, std::size_t slice) {
            std::uint8_t *to = out_ + done;
            std::memcpy(to, from + done, slice);
            if (big_)
                flip_pixel_block(to, slice, storage);
            return true;
        });
        out_ += size;
    }

    std::uint8_t *position() const { return out_; }

private:
    // Writes as many bytes as the deduced type has, so what u16 passes must stay 16 bits wide: an
    // int would put four bytes in.
    template <typename T>
    void put(T value)
    {
        std::memcpy(out_, &value, sizeof value);
        out_ += sizeof value;
    }

    std::uint8_t *out_;
    bool big_;
};

// rt_band_from_wkb wants a byte after the nodata value. The next band's flags, an offline band
// number or a pixel supplies it; a last band without pixels has none. A 0 x 5 raster with one band
// of 1-byte pixels thus takes 61 + 1 + 1 + 1 = 64 bytes.
bool spare_byte_needed(const rt_raster_t &raster)
{
    if (raster.numBands == 0)
        return false;
    const rt_band_t &last = *raster.bands[raster.numBands - 1];
    return !last.offline && (raster.width == 0 || raster.height == 0);
}

}  // namespace

std::uint8_t *rt_raster_to_wkb(rt_raster raster, std::uint8_t endianness, std::size_t room, std::uint32_t *length)
{
    const std::uint64_t pixelCount = std::uint64_t{raster->width} * raster->height;
    std::uint64_t size = RT_WKB_HDR_SZ;
    for (int i = 0; i < raster->numBands; ++i) {
        const rt_band_t &band = *raster->bands[i];
        const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(band.pixtype);
        if (!traits)
            return nullptr;
        const auto pixbytes = static_cast<std::uint64_t>(traits->size());
        // Flag byte and nodata value stand without padding, unlike in the serialized form.
        size += 1 + pixbytes;
        size += band.offline ? 1 + std::strlen(band.data.offline.path) + 1 : pixelCount * pixbytes;
    }
    if (spare_byte_needed(*raster))
        size += 1;
    if (size > UINT32_MAX)
        return nullptr;

    // The first `room` bytes are left unwritten for the caller, and `*length` does not count them.
    std::uint8_t *buffer = static_cast<std::uint8_t *>(server_alloc(room + static_cast<std::size_t>(size)));
    if (buffer == nullptr)
        return nullptr;
    Writer writer(buffer + room, endianness);
    // Stored as given, while the Writer takes all values but WKB_BIG_ENDIAN for little-endian; the
    // reader accepts just 0 and 1.
    writer.u8(endianness);
    writer.u16(0);
    writer.u16(raster->numBands);
    writer.f64(raster->scaleX);
    writer.f64(raster->scaleY);
    writer.f64(raster->ipX);
    writer.f64(raster->ipY);
    writer.f64(raster->skewX);
    writer.f64(raster->skewY);
    writer.u32(static_cast<std::uint32_t>(raster->srid));
    writer.u16(raster->width);
    writer.u16(raster->height);
    for (int i = 0; i < raster->numBands; ++i) {
        const rt_band_t &band = *raster->bands[i];
        std::uint8_t flags = static_cast<std::uint8_t>(band.pixtype & 0x0F);
        flags |= band.offline ? 0x80 : 0;
        flags |= band.hasnodata ? 0x40 : 0;
        flags |= band.isnodata ? 0x20 : 0;
        writer.u8(flags);
        // Every band's type has its row: the length above was measured.
        const rt_pixtype_traits traits = *rt_pixtype_traits_of(band.pixtype);
        writer.value(traits, band.nodataval);
        if (band.offline) {
            writer.u8(band.data.offline.bandNum);
            writer.bytes(band.data.offline.path, std::strlen(band.data.offline.path) + 1);
        } else {
            const auto pixbytes = static_cast<std::size_t>(traits.size());
            writer.pixels(band.data.mem, static_cast<std::size_t>(pixelCount * pixbytes), traits.storage);
        }
    }
    // Must follow the same condition as the measuring above. The reader notes this zero as
    // unparsed and still returns the raster.
    if (spare_byte_needed(*raster))
        writer.u8(0);
    *length = static_cast<std::uint32_t>(size);
    return buffer;
}
