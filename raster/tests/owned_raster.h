// Releases what the reader and the serializer hand out, so that each test
// leaves nothing behind for the leak checker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster/rt_raster.h"
#include "raster/rt_serialize.h"
#include "raster/rt_wkb.h"
#include "seam/server_seam.h"

struct RasterRelease {
    void operator()(rt_raster raster) const { rt_raster_destroy_with_bands(raster, raster->numBands); }
};
using OwnedRaster = std::unique_ptr<rt_raster_t, RasterRelease>;

inline OwnedRaster read_wkb(const std::vector<std::uint8_t> &wkb)
{
    return OwnedRaster(rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size())));
}

// The serialized bytes, or an empty vector when the serializer refused.
inline std::vector<std::uint8_t> serialize(rt_raster raster)
{
    std::uint8_t *buffer = rt_raster_serialize(raster);
    if (buffer == nullptr)
        return {};
    std::vector<std::uint8_t> bytes(buffer, buffer + raster->size);
    server_free(buffer);
    return bytes;
}
