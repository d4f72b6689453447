// The pixel loops give the host its interrupts between slices, and an
// interrupt it serves without an error changes nothing in the result.
#include <gtest/gtest.h>

#include <vector>

#include "raster/rt_deserialize.h"
#include "raster/rt_slice.h"
#include "raster/rt_wkb_writer.h"
#include "raster/testing/wkb_builder.h"
#include "raster/tests/owned_raster.h"
#include "seam/server_seam_system.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

int checks = 0;

struct CountedChecks {
    CountedChecks()
    {
        checks = 0;
        system_interrupt_hook = [] { ++checks; };
    }
    ~CountedChecks() { system_interrupt_hook = nullptr; }
};

// 64 MiB of big-endian 64BF pixels in one band, and a 16 MiB 4BUI band.
Bytes large_wkb()
{
    RasterHeader h;
    h.numBands = 2;
    h.width = 4096;
    h.height = 2048;
    WkbBuilder wkb(WKB_BIG_ENDIAN);
    wkb.header(h).u8(PT_64BF).f64(0);
    const std::size_t count = std::size_t{h.width} * h.height;
    wkb.bytes.reserve(wkb.bytes.size() + count * 9 + 2);
    for (std::size_t i = 0; i < count; ++i)
        wkb.f64(static_cast<double>(i));
    wkb.u8(PT_4BUI).u8(0);
    for (std::size_t i = 0; i < count; ++i)
        wkb.u8(static_cast<std::uint8_t>(i % 16));
    return wkb.bytes;
}

TEST(Interrupts, EveryPixelLoopChecksBetweenSlicesAndAServedInterruptChangesNothing)
{
    const Bytes wkb = large_wkb();
    const std::size_t pixelBytes = std::size_t{4096} * 2048 * 9;
    // Each loop over n bytes checks between its slices: n / slice - 1 times
    // for each band's bytes, here exact multiples of the slice.
    const int perPass = static_cast<int>(pixelBytes / RT_PIXEL_SLICE) - 2;

    OwnedRaster quiet = read_wkb(wkb);
    ASSERT_NE(quiet, nullptr);
    const Bytes quietForm = serialize(quiet.get());

    CountedChecks counted;
    OwnedRaster raster = read_wkb(wkb);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(checks, perPass) << "reader";
    const Bytes form = serialize(raster.get());
    EXPECT_EQ(checks, 2 * perPass) << "serializer";
    EXPECT_EQ(form, quietForm);

    const Bytes payload(form.begin() + 4, form.end());
    OwnedRaster back(rt_raster_from_serialized(payload.data(), static_cast<std::uint32_t>(payload.size())));
    ASSERT_NE(back, nullptr);
    // Only the sub-byte band's range check loops over pixels here.
    EXPECT_EQ(checks, 2 * perPass + static_cast<int>(std::size_t{4096} * 2048 / RT_PIXEL_SLICE) - 1) << "form reader";

    const int before = checks;
    std::uint32_t length = 0;
    std::uint8_t *written = rt_raster_to_wkb(back.get(), WKB_BIG_ENDIAN, 0, &length);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(checks - before, perPass) << "writer";
    EXPECT_EQ(Bytes(written, written + length), wkb);
    server_free(written);
}

}  // namespace
