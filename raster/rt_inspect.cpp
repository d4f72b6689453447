/*
 * Tries the exact serialized reader first and falls back to the WKB reader, so bytes beginning
 * with two zeros may be read both ways before being refused.
 */
#include "raster/rt_inspect.h"

#include "raster/rt_deserialize.h"
#include "raster/rt_wkb.h"

rt_raster_inspected rt_raster_inspect(const std::uint8_t *bytes, std::uint32_t length)
{
    if (length >= 2 && bytes[0] == 0 && bytes[1] == 0) {
        rt_raster raster = rt_raster_from_serialized(bytes, length);
        if (raster != nullptr)
            return {rt_form::kSerialized, 0, raster};
    }
    if (length < RT_WKB_HDR_SZ || (bytes[0] != WKB_BIG_ENDIAN && bytes[0] != WKB_LITTLE_ENDIAN))
        return {rt_form::kNeither, 0, nullptr};
    rt_raster raster = rt_raster_from_wkb(bytes, length);
    if (raster == nullptr)
        return {rt_form::kNeither, 0, nullptr};
    // Built in the WKB's own byte order: bytes 0x00 0x01 give 1 when big-endian and 256 when
    // little-endian.
    const std::uint16_t version = bytes[0] == WKB_BIG_ENDIAN ? static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2])
                                                             : static_cast<std::uint16_t>(bytes[2] << 8 | bytes[1]);
    return {rt_form::kWkb, version, raster};
}
