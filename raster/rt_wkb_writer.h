// Writer of the raster well-known binary form, the reader's inverse.
#pragma once

#include <cstdint>

#include "raster/rt_raster.h"

// The raster as WKB in the byte order asked for (WKB_BIG_ENDIAN or
// WKB_LITTLE_ENDIAN), version 0, written `room` bytes into a new buffer of
// room + *length bytes owned by the caller (server_free), so that a header
// can go before it; null when a band's pixel type is undefined or the WKB
// would exceed 2^32 - 1 bytes.
// Reading it back builds the same raster: when the last band is an
// in-database band without pixels, one spare zero byte follows it, since
// the reader wants a byte after every nodata value.
std::uint8_t *rt_raster_to_wkb(rt_raster raster, std::uint8_t endianness, std::size_t room, std::uint32_t *length);
