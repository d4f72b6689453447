// Rasters drawn as PNG, decoded again by the tests' own reader and compared
// sample for sample, for every pixel type, band count and nodata case, from
// WKB in both byte orders and from the serialized form.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "image/testing/png_decoder.h"
#include "raster/rt_inspect.h"
#include "raster/rt_png.h"
#include "raster/testing/wkb_builder.h"
#include "raster/tests/owned_raster.h"
#include "raster/tests/png_cases.h"
#include "seam/server_seam_system.h"

namespace {

// When drawn is false, either no raster came out of the bytes or the drawing returned null, and
// the other fields keep their defaults.
struct Drawing {
    bool drawn = false;
    DecodedPng png;
    std::size_t length = 0;  // of the PNG and its 4 bytes of header room
};

// Takes bytes the whole way: inspects them, draws the raster and decodes the PNG. A null bands
// pointer asks for the default choice of bands, while a list is passed on as it is, wrong numbers
// included, so that refusals can be tested.
Drawing Draw(const Bytes &form, const std::vector<std::int32_t> *bands = nullptr)
{
    const rt_raster_inspected inspected = rt_raster_inspect(form.data(), static_cast<std::uint32_t>(form.size()));
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_NE(inspected.form, rt_form::kNeither);
    if (inspected.raster == nullptr)
        return {};
    OwnedRaster raster(inspected.raster);
    std::size_t length = 0;
    // With 4 bytes of room the PNG starts at png + 4, and length counts the room too, so length -
    // 4 bytes are decoded.
    std::uint8_t *png =
        rt_raster_to_png(*raster, bands != nullptr ? bands->data() : nullptr,
                         bands != nullptr ? static_cast<int>(bands->size()) : 0, RT_PNG_LEVELS, 4, SIZE_MAX, &length);
    if (png == nullptr)
        return {};
    Drawing drawing{true, DecodePng(png + 4, length - 4), length};
    server_free(png);
    EXPECT_EQ(drawing.png.error, "");
    return drawing;
}

// The raster as WKB in both byte orders and in the serialized form.
std::vector<Bytes> EveryForm(const std::vector<Band> &bands, std::uint16_t width = 3, std::uint16_t height = 2)
{
    // The order is relied on: the serialized form comes third, and EveryPixelTypeAndBandCount
    // labels index 2 as such. It is made from the raster read back from the big-endian WKB.
    std::vector<Bytes> forms = {RasterWkb(WKB_BIG_ENDIAN, bands, width, height),
                                RasterWkb(WKB_LITTLE_ENDIAN, bands, width, height)};
    OwnedRaster raster = read_wkb(forms[0]);
    EXPECT_NE(raster, nullptr);
    const Bytes serialized = serialize(raster.get());
    forms.emplace_back(serialized.begin() + 4, serialized.end());
    return forms;
}

TEST(RasterPng, EveryPixelTypeAndBandCount)
{
    for (const PngCase &c : PngCases()) {
        SCOPED_TRACE(c.name);
        int form_number = 0;
        for (const Bytes &form : EveryForm(c.bands)) {
            SCOPED_TRACE(form_number++ == 2 ? "serialized" : "wkb");
            const Drawing drawing = Draw(form);
            ASSERT_TRUE(drawing.drawn);
            EXPECT_EQ(drawing.png.width, 3u);
            EXPECT_EQ(drawing.png.height, 2u);
            EXPECT_EQ(drawing.png.bit_depth, c.depth);
            EXPECT_EQ(drawing.png.color_type, c.color_type);
            // Checked in both directions, so a case without a transparent grey fails if the PNG
            // carries one.
            EXPECT_EQ(drawing.png.has_transparent_grey, c.transparent_grey.has_value());
            if (c.transparent_grey) {
                EXPECT_EQ(drawing.png.transparent_grey, *c.transparent_grey);
            }
            // Samples are compared at the image's own depth, without scaling to 8 bits.
            EXPECT_EQ(drawing.png.samples, c.samples);
        }
    }
}

TEST(RasterPng, BandsPickAndOrder)
{
    const std::vector<Band> bands = {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
                                     {PT_8BUI, 0, 0, {10, 20, 30, 40, 50, 60}},
                                     {PT_16BUI, 0, 0, {7, 8, 9, 7, 8, 9}},
                                     {PT_8BUI, 0, 0, {0, 0, 0, 0, 0, 0}},
                                     {PT_8BUI, 0, 0, {0, 0, 0, 0, 0, 0}}};
    const Bytes wkb = RasterWkb(WKB_LITTLE_ENDIAN, bands);
    // Band numbers start at 1 and may repeat: the first pixel takes 10 from band 2 and then 1
    // twice from band 1.
    const std::vector<std::int32_t> second_then_first = {2, 1, 1};
    Drawing drawing = Draw(wkb, &second_then_first);
    ASSERT_TRUE(drawing.drawn);
    EXPECT_EQ(drawing.png.color_type, 2u);
    EXPECT_EQ(drawing.png.samples,
              (std::vector<std::uint16_t>{10, 1, 1, 20, 2, 2, 30, 3, 3, 40, 4, 4, 50, 5, 5, 60, 6, 6}));
    // A single 16BUI band becomes 16-bit grey, and its values 7, 8 and 9 come back unscaled.
    const std::vector<std::int32_t> third = {3};
    drawing = Draw(wkb, &third);
    ASSERT_TRUE(drawing.drawn);
    EXPECT_EQ(drawing.png.bit_depth, 16u);
    EXPECT_EQ(drawing.png.samples, (std::vector<std::uint16_t>{7, 8, 9, 7, 8, 9}));

    // Five bands have no default drawing; lists that do not fit draw nothing.
    EXPECT_FALSE(Draw(wkb).drawn);
    // The first three lists have lengths that fit no drawing: 0, 2 and 5. The others have a usable
    // length but name a band outside 1 to 5; in {1, 2, 99} only the last number is wrong.
    for (const std::vector<std::int32_t> &refused :
         {std::vector<std::int32_t>{}, {1, 2}, {1, 2, 3, 4, 5}, {0}, {6}, {-1, 1, 1}, {1, 2, 99}}) {
        SCOPED_TRACE(testing::PrintToString(refused));
        EXPECT_FALSE(Draw(wkb, &refused).drawn);
    }
}

// Draw also expects the bytes to be recognised as a raster form, so unreadable input cannot pass
// here as a refusal unnoticed.
TEST(RasterPng, WhatCannotBeDrawnIsNull)
{
    // No pixels (the reader wants a byte after a band without pixels).
    for (const auto &size : {std::pair<std::uint16_t, std::uint16_t>{0, 2}, {3, 0}}) {
        Bytes empty = RasterWkb(WKB_BIG_ENDIAN, {{PT_8BUI, 0, 0, {}}}, size.first, size.second);
        empty.push_back(0);
        EXPECT_FALSE(Draw(empty).drawn);
    }
    // No bands.
    EXPECT_FALSE(Draw(RasterWkb(WKB_LITTLE_ENDIAN, {})).drawn);
    // An offline band.
    RasterHeader h;
    h.numBands = 1;
    h.width = 3;
    h.height = 2;
    WkbBuilder offline(WKB_LITTLE_ENDIAN);
    offline.header(h).offline_band(PT_8BUI, 0, 0, 1, "/tmp/elsewhere.tif");
    EXPECT_FALSE(Draw(offline.bytes).drawn);
    // A band of an undefined type, which only a raster built by hand holds.
    OwnedRaster undefined = read_wkb(RasterWkb(WKB_LITTLE_ENDIAN, {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}}}));
    ASSERT_NE(undefined, nullptr);
    // 9 is the gap inside the range of codes and 12 the first number after 64BF. The drawing is
    // called directly because Draw starts from bytes.
    for (int code : {9, 12}) {
        undefined->bands[0]->pixtype = static_cast<rt_pixtype>(code);
        std::size_t length = 0;
        EXPECT_EQ(rt_raster_to_png(*undefined, nullptr, 0, RT_PNG_LEVELS, 0, SIZE_MAX, &length), nullptr) << code;
    }
}

TEST(RasterPng, LargeRasterServesInterruptsAndKeepsEveryRow)
{
    // A static can be used by the hook's lambda without a capture. The reset makes a repeated run
    // of the test in the same process start from zero.
    static int checks = 0;
    checks = 0;
    system_interrupt_hook = [] { ++checks; };
    const std::uint16_t width = 1500, height = 1400;
    std::vector<Band> bands(3, Band{PT_8BUI, 0, 0, {}});
    // The multipliers 3, 4 and 5 tell the bands apart, and i / width shifts the rows: in band 0,
    // pixel 1500 is (4500 + 1) % 251 = 234. The remainder keeps values within 8BUI.
    for (int b = 0; b < 3; ++b)
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
            bands[b].pixels.push_back(static_cast<double>((i * (b + 3) + i / width) % 251));
    const Drawing drawing = Draw(RasterWkb(WKB_BIG_ENDIAN, bands, width, height));
    // Cleared before the assertions, since a failing ASSERT returns at once and would leave the
    // hook set for later tests.
    system_interrupt_hook = nullptr;
    ASSERT_TRUE(drawing.drawn);
    // The hook was set during the whole of Draw, inspection included, so this is just a lower
    // bound.
    EXPECT_GE(checks, 2);
    ASSERT_EQ(drawing.png.samples.size(), std::size_t{width} * height * 3);
    // A step of 997 is shorter than the width of 1500, so at least one pixel of every row is
    // compared.
    for (std::size_t i = 0; i < std::size_t{width} * height; i += 997)
        for (int b = 0; b < 3; ++b)
            ASSERT_EQ(drawing.png.samples[i * 3 + b], bands[b].pixels[i]) << "pixel " << i;
}

}  // namespace

TEST(RasterPng, AStreamedRasterIsNoLargerThanZlibsLevelThreeMakesIt)
{
    // 2048 rows of 2049 filtered bytes: more than is compressed at once, so
    // the rows stream through zlib.
    const std::uint16_t side = 2048;
    for (const rt_pixtype type : {PT_8BUI, PT_32BF}) {
        SCOPED_TRACE(rt_pixtype_name(type));
        // Terrain-like values: smooth waves with a little noise.
        Band band{type, 0, 0, {}};
        // The fixed seed repeats the same noise on each run, which keeps the size comparison below
        // from varying.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const double wave = std::sin(x / 23.0) * std::cos(y / 31.0) + 0.3 * std::sin((x + y) / 7.0);
                // The waves stay within 1.3 of zero, so the 8BUI values lie between 128 - 117 - 3
                // = 8 and 248 and need no clamping.
                band.pixels.push_back(type == PT_8BUI ? std::round(128 + 90 * wave + 3 * noise(random))
                                                      : 1234.5 + 300 * wave + 0.5 * noise(random));
            }
        }
        const Drawing drawing = Draw(RasterWkb(WKB_LITTLE_ENDIAN, {band}, side, side));
        ASSERT_TRUE(drawing.drawn);
        // zlib gets the very rows found in the PNG, already filtered, so the comparison measures
        // compression and not the choice of filters.
        const std::vector<std::uint8_t> &rows = drawing.png.filtered_rows;
        std::vector<Bytef> deflated(compressBound(rows.size()));
        // Goes in as the buffer's capacity and comes back as the compressed length. compressBound
        // makes the buffer large enough for a single call.
        uLongf level_three = deflated.size();
        ASSERT_EQ(compress2(deflated.data(), &level_three, rows.data(), rows.size(), 3), Z_OK);
        // The length includes the PNG's chunks and the 4 bytes of room, which the 5 percent must
        // cover as well: against 1,000,000 bytes from zlib, 1,050,000 pass.
        EXPECT_LE(static_cast<double>(drawing.length), 1.05 * static_cast<double>(level_three));
    }
}
