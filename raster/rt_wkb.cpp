/*
 * Parses a WKB into a newly allocated raster. One cursor, `ptr`, runs through the input: the
 * header is read first, then rt_band_from_wkb is called once per band and leaves the cursor where
 * the next band begins, as no band states its length. The header's reads rely on a single length
 * check, while the band code compares with `end` as it goes. A band that fails releases itself,
 * and rt_raster_from_wkb then releases the bands before it and the raster.
 */
#include "raster/rt_wkb.h"

#include <algorithm>
#include <cstring>

#include "raster/rt_endian.h"
#include "raster/rt_slice.h"
#include "seam/diagnostics.h"
#include "seam/server_seam.h"

namespace {

// The reader's messages to SetErrorMessage that report no refusal.
constexpr char kEntryNote[] = "rt_raster_from_wkb(%p, %u)";
constexpr char kEndNote[] = "wkbEnd: %p";
constexpr char kUnparsedNote[] = "%ld bytes of WKB remained unparsed";

// Named in the premature-end reports, beside a fixed location number.
constexpr char rt_wkb[] = "rt_wkb.cpp";

// Copies with memcpy because the fields follow each other unaligned: the first double of the
// header lies at offset 5. Swapping only for big-endian input presumes a little-endian host.
std::uint16_t read_uint16(const std::uint8_t **from, std::uint8_t endianness)
{
    std::uint16_t value;
    std::memcpy(&value, *from, sizeof value);
    *from += sizeof value;
    return endianness == WKB_BIG_ENDIAN ? __builtin_bswap16(value) : value;
}

// The nodata value of a type, in the WKB's byte order; a sub-byte type's is
// masked to its range.
double read_nodata(const rt_pixtype_traits &traits, const std::uint8_t **ptr, std::uint8_t endianness)
{
    double value = rt_pixel_read(traits.storage, *ptr, endianness == WKB_BIG_ENDIAN);
    // The value passes through unsigned because a double has no bits to mask. With a maximum of
    // 15, a stored 31 becomes 15; an out-of-range pixel, by contrast, is refused in read_pixels.
    if (traits.sub_byte_maximum != 0)
        value = static_cast<unsigned>(value) & traits.sub_byte_maximum;
    *ptr += traits.size();
    return value;
}

// Fills an offline band from *ptr; false after a report.
bool read_offline_data(rt_band band, const std::uint8_t **ptr, const std::uint8_t *end)
{
    if (end - *ptr < 2) {
        SetErrorMessage("rt_band_from_wkb: Premature end of WKB on offline band data bandNum reading (%s:%d)", rt_wkb,
                        253);
        return false;
    }
    band->data.offline.bandNum = **ptr;
    *ptr += 1;

    // The search stops at `end`, so a path without a terminator is refused. For `a.tif` the length
    // is 5; 6 bytes are copied, and the cursor moves by 6.
    const void *nul = std::memchr(*ptr, '\0', static_cast<std::size_t>(end - *ptr));
    if (nul == nullptr) {
        SetErrorMessage("rt_band_from_wkb: Premature end of WKB on band offline path reading");
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t *>(nul) - *ptr);
    char *path = static_cast<char *>(server_alloc(length + 1));
    if (path == nullptr) {
        SetErrorMessage("rt_band_from_wkb: Out of memory allocating for offline path of band");
        return false;
    }
    std::memcpy(path, *ptr, length + 1);
    band->data.offline.path = path;
    RASTER_DEBUGF(3, "OFFDB band path is %s (size is %zu)", path, length);
    *ptr += length + 1;
    return true;
}

// Fills an in-database band from *ptr; false after a report.
bool read_pixels(rt_band band, const rt_pixtype_traits &traits, const std::uint8_t **ptr, const std::uint8_t *end,
                 std::uint8_t endianness)
{
    // Widened before multiplying: two 16-bit sides would be multiplied as int, and 65535 x 65535
    // pixels of 8 bytes take 34,358,689,800 bytes, beyond 32 bits.
    const std::uint64_t count = std::uint64_t{band->width} * band->height;
    const std::uint64_t size = count * static_cast<std::uint64_t>(traits.size());
    // Compared before allocating, so dimensions larger than the input can back cost no memory.
    if (static_cast<std::uint64_t>(end - *ptr) < size) {
        SetErrorMessage("rt_band_from_wkb: Premature end of WKB on band data reading (%s:%d)", rt_wkb, 300);
        return false;
    }
    std::uint8_t *mem = static_cast<std::uint8_t *>(server_alloc(size));
    if (mem == nullptr) {
        SetErrorMessage("rt_band_from_wkb: Out of memory during band creation in WKB parser");
        return false;
    }
    // Handed to the band before the pixels are checked: when one is refused, the caller's
    // rt_band_destroy frees the buffer, and it does so only with ownsdata set.
    band->data.mem = mem;
    band->ownsdata = 1;

    // Slice by slice: copied, checked against a sub-byte type's largest
    // value, then put in host order, with the host's interrupts between.
    const unsigned maximum = traits.sub_byte_maximum;
    const bool read = rt_each_slice(size, [&](std::size_t done, std::size_t slice) {
        std::uint8_t *pixels = mem + done;
        std::memcpy(pixels, *ptr + done, slice);
        if (maximum != 0) {
            for (std::size_t i = 0; i < slice; ++i) {
                // Byte i is pixel i here, as sub-byte types spend a whole byte on each pixel. With
                // a maximum of 3, a single 4 refuses the whole raster.
                if (pixels[i] > maximum) {
                    SetErrorMessage("rt_band_from_wkb: Invalid value %d for pixel of type %s", pixels[i],
                                    rt_pixtype_name(band->pixtype));
                    return false;
                }
            }
        }
        if (endianness == WKB_BIG_ENDIAN)
            flip_pixel_block(pixels, slice, traits.storage);
        return true;
    });
    // The slices are addressed from *ptr, so the cursor moves only when all of them are done;
    // after a refusal it still points at the first pixel.
    if (!read)
        return false;
    *ptr += size;
    return true;
}

}  // namespace

// Compares addresses, not text: a note is recognised when the reader passes one of the three
// arrays itself. A new message that is no refusal needs its own array and a place in this test.
bool rt_wkb_is_note(const char *format)
{
    return format == kEntryNote || format == kEndNote || format == kUnparsedNote;
}

std::uint32_t read_uint32(const std::uint8_t **from, std::uint8_t endianness)
{
    std::uint32_t value;
    std::memcpy(&value, *from, sizeof value);
    *from += sizeof value;
    return endianness == WKB_BIG_ENDIAN ? __builtin_bswap32(value) : value;
}

double read_float64(const std::uint8_t **from, std::uint8_t endianness)
{
    // Swapped as an integer and only then copied into the double, so a byte-swapped pattern is
    // never handled as a floating-point value.
    std::uint64_t bits;
    std::memcpy(&bits, *from, sizeof bits);
    *from += sizeof bits;
    if (endianness == WKB_BIG_ENDIAN)
        bits = __builtin_bswap64(bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

rt_band rt_band_from_wkb(std::uint16_t width, std::uint16_t height, const std::uint8_t **ptr, const std::uint8_t *end,
                         std::uint8_t endianness)
{
    rt_band band = static_cast<rt_band>(server_alloc(sizeof(rt_band_t)));
    if (band == nullptr) {
        SetErrorMessage("rt_band_from_wkb: Out of memory allocating rt_band during WKB parsing");
        return nullptr;
    }
    // With everything zero, rt_band_destroy can be called from the early returns below: until a
    // buffer is attached, it frees just the record.
    std::memset(band, 0, sizeof *band);
    band->raster = nullptr;
    band->data.mem = nullptr;

    if (end - *ptr < 1) {
        SetErrorMessage("rt_band_from_wkb: Premature end of WKB on band reading (%s:%d)", rt_wkb, 163);
        rt_band_destroy(band);
        return nullptr;
    }
    const std::uint8_t flags = **ptr;
    *ptr += 1;
    band->pixtype = static_cast<rt_pixtype>(flags & 0x0F);
    // Four bits can hold numbers up to 15; those past RT_PIXTYPE_END end here, and one within the
    // range that has no traits is refused further down.
    if (band->pixtype > RT_PIXTYPE_END) {
        SetErrorMessage("rt_band_from_wkb: Invalid pixtype %d", static_cast<int>(band->pixtype));
        rt_band_destroy(band);
        return nullptr;
    }
    band->offline = (flags & 0x80) ? 1 : 0;
    // Makes the offline side of the union the live one with a null path, so a failure before the
    // path is read frees no stray pointer.
    if (band->offline)
        band->data.offline = rt_offline_band_t{0, nullptr, nullptr};
    band->hasnodata = (flags & 0x40) ? 1 : 0;
    // The all-nodata bit counts only beside the nodata bit: flags 0x64 set isnodata, 0x24 leave it
    // 0.
    band->isnodata = (band->hasnodata && (flags & 0x20)) ? 1 : 0;
    band->width = width;
    band->height = height;
    RASTER_DEBUGF(3, " Band pixtype:%s, offline:%d, hasnodata:%d", rt_pixtype_name(band->pixtype), band->offline,
                  band->hasnodata);

    const int pixbytes = rt_pixtype_size(band->pixtype);
    // Asks for one byte more than the nodata value: a 2-byte type needs 3 bytes left. A last band
    // without pixels therefore needs a byte after it, which rt_raster_to_wkb appends.
    if (end - *ptr <= pixbytes) {
        SetErrorMessage("rt_band_from_wkb: Premature end of WKB on band novalue reading");
        rt_band_destroy(band);
        return nullptr;
    }
    const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(band->pixtype);
    if (!traits) {
        SetErrorMessage("rt_band_from_wkb: Unknown pixeltype %d", static_cast<int>(band->pixtype));
        rt_band_destroy(band);
        return nullptr;
    }
    band->nodataval = read_nodata(*traits, ptr, endianness);
    RASTER_DEBUGF(3, " Nodata value: %g, pixbytes: %d, ptr @ %p, end @ %p", band->nodataval, pixbytes,
                  static_cast<const void *>(*ptr), static_cast<const void *>(end));

    const bool read =
        band->offline ? read_offline_data(band, ptr, end) : read_pixels(band, *traits, ptr, end, endianness);
    if (!read) {
        rt_band_destroy(band);
        return nullptr;
    }
    return band;
}

rt_raster rt_raster_from_wkb(const std::uint8_t *wkb, std::uint32_t wkbsize)
{
    SetErrorMessage(kEntryNote, static_cast<const void *>(wkb), wkbsize);
    // This one check covers all header reads below: 1 + 2 + 2 + 6 x 8 + 4 + 2 + 2 = 61 bytes.
    if (wkbsize < RT_WKB_HDR_SZ) {
        SetErrorMessage("rt_raster_from_wkb: wkb size (%u)  < min size (%zu)", wkbsize, RT_WKB_HDR_SZ);
        return nullptr;
    }
    const std::uint8_t *ptr = wkb;
    const std::uint8_t *const end = wkb + wkbsize;
    SetErrorMessage(kEndNote, static_cast<const void *>(end));
    RASTER_DEBUGF(3, "Parsing header from wkb position %zu (expected 0)", static_cast<std::size_t>(ptr - wkb));

    const std::uint8_t endianness = *ptr++;
    // Any other value lies outside the format: reading the header one way and
    // the pixels the other would build a raster nobody wrote.
    if (endianness != WKB_BIG_ENDIAN && endianness != WKB_LITTLE_ENDIAN) {
        SetErrorMessage("rt_raster_from_wkb: Unknown WKB endianness %d (expected 0 or 1)", endianness);
        return nullptr;
    }
    ptr += 2;  // version: never checked

    rt_raster raster = static_cast<rt_raster>(server_alloc(sizeof(rt_raster_t)));
    if (raster == nullptr) {
        SetErrorMessage("rt_raster_from_wkb: Out of memory allocating raster for wkb input");
        return nullptr;
    }
    std::memset(raster, 0, sizeof *raster);
    raster->bands = nullptr;
    raster->numBands = read_uint16(&ptr, endianness);
    raster->scaleX = read_float64(&ptr, endianness);
    raster->scaleY = read_float64(&ptr, endianness);
    raster->ipX = read_float64(&ptr, endianness);
    raster->ipY = read_float64(&ptr, endianness);
    raster->skewX = read_float64(&ptr, endianness);
    raster->skewY = read_float64(&ptr, endianness);
    const std::int32_t srid = static_cast<std::int32_t>(read_uint32(&ptr, endianness));
    raster->srid = srid;
    // Out-of-range SRIDs are clamped, not refused: -5 becomes 0 and 1000000 becomes 999000.
    if (srid < 0) {
        raster->srid = SRID_UNKNOWN;
        RASTER_DEBUGF(3, "SRID value %d converted to the officially unknown SRID value %d", srid, SRID_UNKNOWN);
    } else if (srid >= SRID_MAXIMUM) {
        raster->srid = SRID_MAXIMUM;
        RASTER_DEBUGF(3, "SRID value %d > SRID_MAXIMUM converted to %d", srid, SRID_MAXIMUM);
    }
    raster->width = read_uint16(&ptr, endianness);
    raster->height = read_uint16(&ptr, endianness);

    RASTER_DEBUGF(3, "rt_raster_from_wkb: Raster numBands: %d", raster->numBands);
    RASTER_DEBUGF(3, "rt_raster_from_wkb: Raster scale: %gx%g", raster->scaleX, raster->scaleY);
    RASTER_DEBUGF(3, "rt_raster_from_wkb: Raster ip: %gx%g", raster->ipX, raster->ipY);
    RASTER_DEBUGF(3, "rt_raster_from_wkb: Raster skew: %gx%g", raster->skewX, raster->skewY);
    RASTER_DEBUGF(3, "rt_raster_from_wkb: Raster srid: %d", raster->srid);
    RASTER_DEBUGF(3, "rt_raster_from_wkb: Raster dims: %dx%d", raster->width, raster->height);
    RASTER_DEBUGF(3, "Parsing raster header finished at wkb position %zu (expected 61)",
                  static_cast<std::size_t>(ptr - wkb));

    if (raster->numBands != 0) {
        raster->bands = static_cast<rt_band *>(server_alloc(sizeof(rt_band) * raster->numBands));
        if (raster->bands == nullptr) {
            SetErrorMessage("rt_raster_from_wkb: Out of memory allocating bands for WKB raster decoding");
            rt_raster_destroy(raster);
            return nullptr;
        }
        for (int i = 0; i < raster->numBands; ++i) {
            RASTER_DEBUGF(3, "Parsing band %d from wkb position %zu", i, static_cast<std::size_t>(ptr - wkb));
            rt_band band = rt_band_from_wkb(raster->width, raster->height, &ptr, end, endianness);
            if (band == nullptr) {
                SetErrorMessage("rt_raster_from_wkb: Error reading WKB form of band %d", i);
                // The slots from i on were never filled, and the failed band has already released
                // itself, so just the i bands before it are destroyed.
                rt_raster_destroy_with_bands(raster, i);
                return nullptr;
            }
            band->raster = raster;
            raster->bands[i] = band;
        }
    }

    // Bytes left over refuse nothing: the note is sent and the raster returned.
    if (ptr < end)
        SetErrorMessage(kUnparsedNote, static_cast<long>(end - ptr));
    return raster;
}
