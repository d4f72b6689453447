/*
 * Lays a raster out as one contiguous block: the header, then the bands, each padded to a multiple
 * of 8 bytes. serialized_size first walks the bands to measure the block in 64 bits, and
 * rt_raster_serialize then allocates that length and walks them again to write. The second walk
 * checks no bounds, so a change to what a band writes must be made in both. Failures are reported
 * through SetErrorMessage before 0 or null is returned.
 */
#include "raster/rt_serialize.h"

#include <algorithm>
#include <cstring>

#include "raster/rt_slice.h"
#include "seam/diagnostics.h"
#include "seam/server_seam.h"

namespace {

constexpr std::uint64_t kHeaderSize = sizeof(rt_raster_serialized_t);
// Returned by serialized_size for a band without a pixel size.
constexpr std::uint64_t kCorruptBand = UINT64_MAX;

// Rounds up to the next multiple of 8 and leaves a multiple as it is: 86 + 7 = 93 is cut to 88,
// and 88 + 7 = 95 to 88 again.
constexpr std::uint64_t align8(std::uint64_t offset)
{
    return (offset + 7) & ~std::uint64_t{7};
}

// The length in 64 bits, so that no band count or pixel count can wrap it.
std::uint64_t serialized_size(const rt_raster_t *raster)
{
    std::uint64_t size = kHeaderSize;
    RASTER_DEBUGF(3, "Serialized size with just header:%d - now adding size of %d bands", static_cast<int>(kHeaderSize),
                  raster->numBands);
    const std::uint64_t pixelCount = std::uint64_t{raster->width} * raster->height;
    for (int i = 0; i < raster->numBands; ++i) {
        const rt_band_t *band = raster->bands[i];
        const int pixbytes = rt_pixtype_size(band->pixtype);
        if (pixbytes < 1) {
            SetErrorMessage("rt_raster_serialized_size: Corrupted band: unknown pixtype");
            return kCorruptBand;
        }
        // One pixel size for the flag byte with its padding, one for the nodata value, so that
        // pixels start at a multiple of their own size. Nine 2-byte pixels after the header: 64 +
        // 4 + 18 = 86, aligned to 88.
        size += 2 * static_cast<std::uint64_t>(pixbytes);
        if (band->offline)
            size += std::strlen(band->data.offline.path) + 2;
        else
            size += pixelCount * static_cast<std::uint64_t>(pixbytes);
        RASTER_DEBUGF(3, "Size before alignment is %d", static_cast<int>(size));
        size = align8(size);
        RASTER_DEBUGF(3, "Size after alignment is %d", static_cast<int>(size));
    }
    return size;
}

}  // namespace

std::uint32_t rt_raster_serialized_size(rt_raster raster)
{
    const std::uint64_t size = serialized_size(raster);
    // Tested before the limit: kCorruptBand exceeds UINT32_MAX as well and would be reported as a
    // raster too long.
    if (size == kCorruptBand)
        return 0;
    if (size > UINT32_MAX) {
        SetErrorMessage("rt_raster_serialized_size: Serialized raster of %llu bytes exceeds %u bytes",
                        static_cast<unsigned long long>(size), UINT32_MAX);
        return 0;
    }
    return static_cast<std::uint32_t>(size);
}

std::uint8_t *rt_raster_serialize(rt_raster raster)
{
    const std::uint64_t length = serialized_size(raster);
    if (length == kCorruptBand) {
        SetErrorMessage("rt_raster_serialize: Corrupted band: unknown pixtype");
        return nullptr;
    }
    if (length > UINT32_MAX) {
        SetErrorMessage("rt_raster_serialize: Serialized raster of %llu bytes exceeds %u bytes",
                        static_cast<unsigned long long>(length), UINT32_MAX);
        return nullptr;
    }
    const std::uint32_t size = static_cast<std::uint32_t>(length);
    std::uint8_t *const buffer = static_cast<std::uint8_t *>(server_alloc(size));
    if (buffer == nullptr) {
        SetErrorMessage("rt_raster_serialize: Out of memory allocating %d bytes for serializing a raster",
                        static_cast<int>(size));
        return nullptr;
    }
    RASTER_DEBUGF(3, "sizeof(struct rt_raster_serialized_t):%zu", sizeof(rt_raster_serialized_t));
    RASTER_DEBUGF(3, "sizeof(struct rt_raster_t):%zu", sizeof(rt_raster_t));
    RASTER_DEBUGF(3, "serialized size:%lu", static_cast<unsigned long>(size));

    // Set before the copy, which takes them from the raster itself.
    raster->size = size;
    raster->version = 0;
    std::memcpy(buffer, static_cast<const rt_raster_serialized_t *>(raster), kHeaderSize);

    const std::size_t pixelCount = std::size_t{raster->width} * raster->height;
    std::uint8_t *out = buffer + kHeaderSize;
    for (int i = 0; i < raster->numBands; ++i) {
        const rt_band_t *band = raster->bands[i];
        // serialized_size refused a band of a type without its row.
        const rt_pixtype_traits traits = *rt_pixtype_traits_of(band->pixtype);
        const auto pixbytes = static_cast<std::size_t>(traits.size());

        // The low four bits carry the type, the high ones the flags: type 4 with a nodata value
        // gives 0x44.
        std::uint8_t flags = static_cast<std::uint8_t>(band->pixtype & 0x0F);
        if (band->offline)
            flags |= 0x80;
        if (band->hasnodata)
            flags |= 0x40;
        if (band->isnodata)
            flags |= 0x20;
        out[0] = flags;
        // A one-byte type has no padding: the length is 0.
        std::memset(out + 1, 0, pixbytes - 1);
        rt_pixel_write(traits.storage, band->nodataval, out + pixbytes, false);
        out += 2 * pixbytes;

        if (band->offline) {
            *out++ = band->data.offline.bandNum;
            const std::size_t pathBytes = std::strlen(band->data.offline.path) + 1;
            std::memcpy(out, band->data.offline.path, pathBytes);
            out += pathBytes;
        } else {
            const std::size_t pixelBytes = pixelCount * pixbytes;
            rt_each_slice(pixelBytes, [&](std::size_t done, std::size_t slice) {
                std::memcpy(out + done, band->data.mem + done, slice);
                return true;
            });
            out += pixelBytes;
        }

        // Offsets count from the buffer's start, as in serialized_size, so this loop adds exactly
        // the bytes align8 counted: two zeros after offset 86.
        while ((out - buffer) % 8 != 0) {
            *out++ = 0;
            RASTER_DEBUGF(3, "PAD at %lu", static_cast<unsigned long>((out - buffer) % 8));
        }
    }
    return buffer;
}
