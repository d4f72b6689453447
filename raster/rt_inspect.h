// A raster given in either form, WKB or serialized, read for inspection.
#pragma once

#include <cstdint>

#include "raster/rt_raster.h"

enum class rt_form { kNeither, kWkb, kSerialized };

struct rt_raster_inspected {
    rt_form form;
    // The WKB's version field in its byte order (the reader skips it), or
    // the serialized header's, which is always 0.
    std::uint16_t version;
    // Owned by the caller with its bands array and bands; null for kNeither.
    // A serialized raster's in-database bands point into the bytes read.
    rt_raster raster;
};

// The first bytes tell the forms apart: a WKB begins with its byte-order
// byte, 0 or 1, then its version; the serialized form (without its length
// word) with its version, 0, in two bytes. A value beginning 0x01 is thus
// WKB; one beginning 0x00 0x00 is the serialized form when it is one
// exactly (its length, padding and bands agree to the last byte), and
// big-endian WKB otherwise. Either must read as make_raster reads it.
rt_raster_inspected rt_raster_inspect(const std::uint8_t *bytes, std::uint32_t length);
