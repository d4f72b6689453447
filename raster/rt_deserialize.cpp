/*
 * Turns a serialized raster payload into a raster with its bands, or returns null when a check or
 * an allocation fails. rt_raster_from_serialized checks the header, then calls read_band once per
 * band, passing an offset that each successful call moves to the start of the next band. Checks
 * are strict down to the padding bytes, so that an accepted payload can be written out again byte
 * for byte. In-line pixels are not copied: the bands point into the payload, which must outlive
 * the raster.
 */
#include "raster/rt_deserialize.h"

#include <algorithm>
#include <cstring>

#include "raster/rt_slice.h"
#include "seam/server_seam.h"

namespace {

// Offsets count from the start of the whole serialized form, which begins
// four bytes before the payload; bands start at multiples of 8 from there.
constexpr std::uint64_t kLengthWord = 4;

bool all_zero(const std::uint8_t *bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Pixels within a sub-byte type's range, a slice at a time.
bool pixels_in_range(const std::uint8_t *pixels, std::size_t size, unsigned maximum)
{
    return rt_each_slice(size, [&](std::size_t done, std::size_t slice) {
        for (std::size_t i = 0; i < slice; ++i)
            if (pixels[done + i] > maximum)
                return false;
        return true;
    });
}

// Reads the band at `offset` of the form; its new band, or null. `offset`
// moves past the band's padding.
rt_band read_band(const rt_raster_t &raster, const std::uint8_t *payload, std::uint64_t total, std::uint64_t *offset)
{
    // Positions count from the form's start, so form offset 64 is payload byte 60.
    auto at = [&](std::uint64_t position) { return payload + (position - kLengthWord); };
    std::uint64_t position = *offset;
    // The checks subtract from total rather than add to position; this cannot wrap, because
    // position never passes total.
    if (total - position < 1)
        return nullptr;
    const std::uint8_t flags = *at(position);
    const rt_pixtype pixtype = static_cast<rt_pixtype>(flags & 0x0F);
    const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(pixtype);
    // Refuses an unknown pixel type, a set 0x10 bit, and 0x20 (isnodata) without 0x40 (hasnodata).
    if (!traits || (flags & 0x10) != 0 || ((flags & 0x20) != 0 && (flags & 0x40) == 0))
        return nullptr;
    const auto pixbytes = static_cast<std::size_t>(traits->size());
    // The flag byte is padded with zeros to one pixel's width and the nodata value follows: 2
    // bytes in all for a 1-byte type, 16 for an 8-byte one.
    if (total - position < 2 * pixbytes || !all_zero(at(position + 1), pixbytes - 1))
        return nullptr;
    const double nodataval = rt_pixel_read(traits->storage, at(position + pixbytes), false);
    const unsigned maximum = traits->sub_byte_maximum;
    if (maximum != 0 && nodataval > maximum)
        return nullptr;
    position += 2 * pixbytes;

    const bool offline = (flags & 0x80) != 0;
    std::uint8_t bandNum = 0;
    const std::uint8_t *pixels = nullptr;
    const char *path = nullptr;
    std::size_t pathLength = 0;
    if (offline) {
        if (total - position < 2)
            return nullptr;
        bandNum = *at(position);
        path = reinterpret_cast<const char *>(at(position + 1));
        // The search stops at the payload's end, so an unterminated path is refused rather than
        // read past.
        const void *nul = std::memchr(path, '\0', static_cast<std::size_t>(total - position - 1));
        if (nul == nullptr)
            return nullptr;
        pathLength = static_cast<std::size_t>(static_cast<const char *>(nul) - path);
        position += 1 + pathLength + 1;
    } else {
        // Needs 64 bits: 32768 x 16384 pixels of 8 bytes are 2^32 bytes, which would wrap to 0 in
        // 32.
        const std::uint64_t size = std::uint64_t{raster.width} * raster.height * pixbytes;
        if (total - position < size)
            return nullptr;
        pixels = at(position);
        if (maximum != 0 && !pixels_in_range(pixels, static_cast<std::size_t>(size), maximum))
            return nullptr;
        position += size;
    }
    // Rounds up to a multiple of 8: 85 becomes 88, with three zero bytes required between, and 88
    // stays.
    const std::uint64_t padded = (position + 7) & ~std::uint64_t{7};
    if (padded > total || !all_zero(at(position), static_cast<std::size_t>(padded - position)))
        return nullptr;

    // Allocation waits until the band has passed every check, so the refusals above have nothing
    // to free.
    rt_band band = static_cast<rt_band>(server_alloc(sizeof(rt_band_t)));
    if (band == nullptr)
        return nullptr;
    std::memset(band, 0, sizeof *band);
    band->pixtype = pixtype;
    band->offline = offline ? 1 : 0;
    band->width = raster.width;
    band->height = raster.height;
    band->hasnodata = (flags & 0x40) ? 1 : 0;
    band->isnodata = (flags & 0x20) ? 1 : 0;
    band->nodataval = nodataval;
    if (offline) {
        char *copy = static_cast<char *>(server_alloc(pathLength + 1));
        if (copy == nullptr) {
            server_free(band);
            return nullptr;
        }
        std::memcpy(copy, path, pathLength + 1);
        band->data.offline = rt_offline_band_t{bandNum, copy, nullptr};
    } else {
        band->data.mem = const_cast<std::uint8_t *>(pixels);
    }
    *offset = padded;
    return band;
}

}  // namespace

rt_raster rt_raster_from_serialized(const std::uint8_t *payload, std::uint32_t length)
{
    if (length < RT_SERIALIZED_PAYLOAD_HDR_SZ)
        return nullptr;
    rt_raster_serialized_t header;
    // The payload lacks the length word, so the copy lands four bytes into the header; the size
    // field stays unset until total is stored in it below.
    std::memcpy(reinterpret_cast<std::uint8_t *>(&header) + kLengthWord, payload, RT_SERIALIZED_PAYLOAD_HDR_SZ);
    const std::uint64_t total = std::uint64_t{length} + kLengthWord;
    if (header.version != 0 || header.srid < SRID_UNKNOWN || header.srid > SRID_MAXIMUM || total % 8 != 0)
        return nullptr;

    rt_raster raster = static_cast<rt_raster>(server_alloc(sizeof(rt_raster_t)));
    if (raster == nullptr)
        return nullptr;
    std::memset(raster, 0, sizeof *raster);
    static_cast<rt_raster_serialized_t &>(*raster) = header;
    raster->size = static_cast<std::uint32_t>(total);
    raster->bands = nullptr;
    if (raster->numBands != 0) {
        raster->bands = static_cast<rt_band *>(server_alloc(sizeof(rt_band) * raster->numBands));
        if (raster->bands == nullptr) {
            rt_raster_destroy(raster);
            return nullptr;
        }
    }

    std::uint64_t offset = sizeof(rt_raster_serialized_t);
    for (int i = 0; i < raster->numBands; ++i) {
        rt_band band = read_band(*raster, payload, total, &offset);
        if (band == nullptr) {
            // Only the first i entries of the band array are filled at this point.
            rt_raster_destroy_with_bands(raster, i);
            return nullptr;
        }
        band->raster = raster;
        raster->bands[i] = band;
    }
    // Bytes left after the last band are refused; with no bands, the header must be the whole
    // form.
    if (offset != total) {
        rt_raster_destroy_with_bands(raster, raster->numBands);
        return nullptr;
    }
    return raster;
}
