// Writer of the serialized raster form (host byte order, 8-byte aligned bands).
#pragma once

#include <cstdint>

#include "raster/rt_raster.h"

// The exact length of the raster's serialized form, or 0 (reported) when a
// band has an undefined pixel type or the length does not fit 32 bits.
std::uint32_t rt_raster_serialized_size(rt_raster raster);

// A new buffer of rt_raster_serialized_size bytes holding the serialized
// raster, owned by the caller (server_free), or null after a report. Sets the
// raster's size and version; changes and releases nothing else.
//
// A nodataval outside the range of its band's integer type is truncated
// toward zero and saturated to the 64-bit range (NaN as 0) before its low
// bits are kept; for 32BF a finite value beyond the float range becomes an
// infinity of its sign. Every value the reader produces is written back
// exactly, bit for bit: a 32BF NaN, signalling or quiet, keeps its payload.
std::uint8_t *rt_raster_serialize(rt_raster raster);
