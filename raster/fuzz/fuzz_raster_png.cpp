// Reads arbitrary bytes as a raster in either form and draws it as
// raster_to_png does, with every band and with a few band lists: whatever
// is drawn must decode, with the tests' own reader, to an image of the
// raster's size.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/testing/png_decoder.h"
#include "raster/rt_inspect.h"
#include "raster/rt_png.h"
#include "seam/server_seam.h"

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
    const rt_raster_inspected inspected = rt_raster_inspect(data, static_cast<std::uint32_t>(size));
    if (inspected.raster == nullptr)
        return 0;
    const rt_raster_t &raster = *inspected.raster;
    const std::vector<std::vector<std::int32_t>> lists = {{1}, {2, 1, 2}, {3, 2, 1, 4}, {0}, {1, 1}};
    for (std::size_t i = 0; i <= lists.size(); ++i) {
        const std::int32_t *bands = i == 0 ? nullptr : lists[i - 1].data();
        const int count = i == 0 ? 0 : static_cast<int>(lists[i - 1].size());
        std::size_t length = 0;
        std::uint8_t *png = rt_raster_to_png(raster, bands, count, RT_PNG_LEVELS, 4, SIZE_MAX, &length);
        if (png == nullptr)
            continue;
        const DecodedPng decoded = DecodePng(png + 4, length - 4);
        server_free(png);
        require(decoded.error.empty() && decoded.width == raster.width && decoded.height == raster.height);
        const int drawn = i == 0 ? raster.numBands : count;
        require(drawn == 1 || drawn == 3 || drawn == 4);
    }
    rt_raster_destroy_with_bands(inspected.raster, inspected.raster->numBands);
    return 0;
}
