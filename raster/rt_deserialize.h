// Reader of the serialized raster form as SQL holds it: a make_raster
// result without its first word, which the value's length header replaced.
#pragma once

#include <cstdint>

#include "raster/rt_raster.h"

// Length of the serialized header less its length word.
inline constexpr std::size_t RT_SERIALIZED_PAYLOAD_HDR_SZ = 60;

// A new raster, or null when the bytes are not exactly what the serializer
// writes for a raster the WKB reader can build: version 0, a defined pixel
// type, no flag beyond those a band holds, zero filler and padding, sub-byte
// nodata values and pixels in range, an SRID between 0 and 999000, and the
// bands ending exactly at the end. In-database bands point into `payload`
// (ownsdata 0); offline paths are copies. The caller releases the raster,
// its bands array and its bands, and keeps `payload` alive meanwhile.
rt_raster rt_raster_from_serialized(const std::uint8_t *payload, std::uint32_t length);
