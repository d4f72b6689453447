// Reads arbitrary bytes as raster WKB and serializes what is read. Checks that
// the serialized length is the computed one, and that the raster written back
// as WKB in the other byte order serializes to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "owned_raster.h"
#include "rt_serialize.h"
#include "rt_wkb.h"
#include "server_seam.h"
#include "wkb_builder.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    rt_raster raster = rt_raster_from_wkb(data, static_cast<std::uint32_t>(size));
    if (raster == nullptr)
        return 0;

    const std::uint32_t length = rt_raster_serialized_size(raster);
    std::uint8_t *serialized = rt_raster_serialize(raster);
    require(serialized != nullptr);
    require(raster->size == length);
    std::uint32_t sizeWord;
    std::memcpy(&sizeWord, serialized, sizeof sizeWord);
    require(sizeWord == length);

    WkbBuilder twin(data[0] == WKB_BIG_ENDIAN ? WKB_LITTLE_ENDIAN : WKB_BIG_ENDIAN);
    twin.raster(*raster);
    // A band without pixels must still be followed by a byte; trailing bytes
    // are ignored, so one spare byte keeps an exact re-encoding readable.
    twin.u8(0);
    rt_raster twinRaster = rt_raster_from_wkb(twin.bytes.data(), static_cast<std::uint32_t>(twin.bytes.size()));
    require(twinRaster != nullptr);
    std::uint8_t *twinSerialized = rt_raster_serialize(twinRaster);
    require(twinSerialized != nullptr);
    require(twinRaster->size == length);
    require(std::memcmp(serialized, twinSerialized, length) == 0);

    server_free(twinSerialized);
    release_raster(twinRaster);
    server_free(serialized);
    release_raster(raster);
    return 0;
}
