// The in-memory raster and band records shared by the WKB reader, the
// serializer and the SQL entry, with the pixel types of their bands. Every
// record lives for one SQL call and is allocated with server_alloc.
#pragma once

#include <cstdint>

#include "raster/rt_pixtype.h"

inline constexpr std::int32_t SRID_UNKNOWN = 0;
inline constexpr std::int32_t SRID_MAXIMUM = 999000;

// The 64-byte header of the serialized form, in host byte order.
struct rt_raster_serialized_t {
    std::uint32_t size;
    std::uint16_t version;
    std::uint16_t numBands;
    double scaleX;
    double scaleY;
    double ipX;
    double ipY;
    double skewX;
    double skewY;
    std::int32_t srid;
    std::uint16_t width;
    std::uint16_t height;
};
static_assert(sizeof(rt_raster_serialized_t) == 64);

struct rt_band_t;
typedef rt_band_t *rt_band;

// The in-memory raster: the serialized header's fields, in its layout, so
// that the serializer copies them as one block, and the bands.
struct rt_raster_t : rt_raster_serialized_t {
    rt_band *bands;  // numBands entries, null when there are none; owned
};
typedef rt_raster_t *rt_raster;

struct rt_offline_band_t {
    std::uint8_t bandNum;
    char *path;        // NUL-terminated, owned by the band
    void *offlineMem;  // owned by the band; never set in this system
};

struct rt_band_t {
    rt_pixtype pixtype;
    std::int32_t offline;
    std::uint16_t width;
    std::uint16_t height;
    std::int32_t hasnodata;
    std::int32_t isnodata;  // 0 whenever hasnodata is 0
    double nodataval;
    std::uint8_t ownsdata;  // 1 when data.mem goes with the band
    rt_raster raster;       // the raster holding the band; not owned
    union {
        std::uint8_t *mem;  // offline 0: width * height * pixbytes bytes, host order
        rt_offline_band_t offline;
    } data;
};

// Releases the band's owned buffers and the band; null is ignored.
void rt_band_destroy(rt_band band);
// Releases the bands array and the raster record, not the bands themselves.
void rt_raster_destroy(rt_raster raster);
// Destroys bands 0 to count - 1 with rt_band_destroy, then the raster with
// rt_raster_destroy: what a reader that fails at band `count` releases, and
// with numBands everything the reader hands out.
void rt_raster_destroy_with_bands(rt_raster raster, int count);
