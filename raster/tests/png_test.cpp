// Rasters drawn as PNG, decoded again by the tests' own reader and compared
// sample for sample, for every pixel type, band count and nodata case, from
// WKB in both byte orders and from the serialized form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "owned_raster.h"
#include "png_decoder.h"
#include "rt_inspect.h"
#include "rt_png.h"
#include "server_seam_system.h"
#include "wkb_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kHasNodata = 0x40;
constexpr std::uint8_t kIsNodata = 0x20;

struct Band {
    rt_pixtype type;
    std::uint8_t flags;
    double nodata;
    std::vector<double> pixels;
};

// 3 x 2 pixels in every band.
Bytes RasterWkb(std::uint8_t order, const std::vector<Band> &bands, std::uint16_t width = 3, std::uint16_t height = 2)
{
    RasterHeader h;
    h.numBands = static_cast<std::uint16_t>(bands.size());
    h.width = width;
    h.height = height;
    WkbBuilder wkb(order);
    wkb.header(h);
    for (const Band &band : bands)
        wkb.band(band.type, band.flags, band.nodata, band.pixels);
    return wkb.bytes;
}

struct Drawing {
    bool drawn = false;
    DecodedPng png;
};

Drawing Draw(const Bytes &form, const std::vector<std::int32_t> *bands = nullptr)
{
    const rt_raster_inspected inspected = rt_raster_inspect(form.data(), static_cast<std::uint32_t>(form.size()));
    EXPECT_NE(inspected.form, rt_form::kNeither);
    if (inspected.raster == nullptr)
        return {};
    OwnedRaster raster(inspected.raster);
    std::size_t length = 0;
    std::uint8_t *png =
        rt_raster_to_png(*raster, bands != nullptr ? bands->data() : nullptr,
                         bands != nullptr ? static_cast<int>(bands->size()) : 0, RT_PNG_LEVEL, 4, SIZE_MAX, &length);
    if (png == nullptr)
        return {};
    Drawing drawing{true, DecodePng(png + 4, length - 4)};
    server_free(png);
    EXPECT_EQ(drawing.png.error, "");
    return drawing;
}

// The raster as WKB in both byte orders and in the serialized form.
std::vector<Bytes> EveryForm(const std::vector<Band> &bands, std::uint16_t width = 3, std::uint16_t height = 2)
{
    std::vector<Bytes> forms = {RasterWkb(WKB_BIG_ENDIAN, bands, width, height),
                                RasterWkb(WKB_LITTLE_ENDIAN, bands, width, height)};
    OwnedRaster raster = read_wkb(forms[0]);
    EXPECT_NE(raster, nullptr);
    const Bytes serialized = serialize(raster.get());
    forms.emplace_back(serialized.begin() + 4, serialized.end());
    return forms;
}

struct Case {
    const char *name;
    std::vector<Band> bands;
    unsigned depth;
    unsigned color_type;
    std::optional<std::uint16_t> transparent_grey;
    std::vector<std::uint16_t> samples;
};

const double kNaN = std::nan("");

TEST(RasterPng, EveryPixelTypeAndBandCount)
{
    const Case cases[] = {
        {"1BB grey at depth 1", {{PT_1BB, 0, 0, {0, 1, 1, 0, 1, 0}}}, 1, 0, {}, {0, 1, 1, 0, 1, 0}},
        {"2BUI grey, nodata marked", {{PT_2BUI, kHasNodata, 2, {0, 1, 2, 3, 3, 0}}}, 2, 0, 2, {0, 1, 2, 3, 3, 0}},
        {"2BUI nodata no pixel holds", {{PT_2BUI, kHasNodata, 2, {0, 1, 3, 3, 3, 0}}}, 2, 0, {}, {0, 1, 3, 3, 3, 0}},
        {"4BUI grey", {{PT_4BUI, 0, 0, {0, 15, 7, 8, 1, 14}}}, 4, 0, {}, {0, 15, 7, 8, 1, 14}},
        {"8BUI grey, nodata", {{PT_8BUI, kHasNodata, 17, {0, 17, 255, 16, 18, 17}}}, 8, 0, 17,
         {0, 17, 255, 16, 18, 17}},
        {"16BUI grey at depth 16", {{PT_16BUI, 0, 0, {0, 65535, 1000, 256, 1, 40000}}}, 16, 0, {},
         {0, 65535, 1000, 256, 1, 40000}},
        {"8BUI flagged all nodata", {{PT_8BUI, kHasNodata | kIsNodata, 9, {1, 2, 3, 4, 5, 6}}}, 8, 0, 9,
         {9, 9, 9, 9, 9, 9}},
        {"8BSI scaled", {{PT_8BSI, 0, 0, {-128, 0, 127, -1, 1, -128}}}, 8, 0, {}, {0, 128, 255, 127, 129, 0}},
        {"16BSI nodata gains alpha", {{PT_16BSI, kHasNodata, -32768, {-32768, -100, 100, 0, 50, -32768}}}, 8, 4, {},
         {0, 0, 0, 255, 255, 255, 128, 255, 191, 255, 0, 0}},
        {"32BSI scaled", {{PT_32BSI, 0, 0, {-2000000000, 0, 2000000000, 1000000000, -1000000000, 0}}}, 8, 0, {},
         {0, 128, 255, 191, 64, 128}},
        {"32BUI scaled", {{PT_32BUI, 0, 0, {0, 4000000000.0, 2000000000, 1, 0, 4000000000.0}}}, 8, 0, {},
         {0, 255, 128, 0, 0, 255}},
        {"32BF NaN, infinities", {{PT_32BF, 0, 0, {kNaN, -1.5, 1.5, INFINITY, -INFINITY, 0}}}, 8, 4, {},
         {0, 0, 0, 255, 255, 255, 255, 255, 0, 255, 128, 255}},
        {"64BF one value draws 0", {{PT_64BF, 0, 0, {2.5, 2.5, 2.5, 2.5, 2.5, 2.5}}}, 8, 0, {}, {0, 0, 0, 0, 0, 0}},
        {"64BF nodata", {{PT_64BF, kHasNodata, -9999, {-9999, 10, 20, 30, -9999, 20}}}, 8, 4, {},
         {0, 0, 0, 255, 128, 255, 255, 255, 0, 0, 128, 255}},
        {"1BB among three bands is scaled",
         {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_1BB, 0, 0, {0, 1, 0, 1, 0, 1}},
          {PT_4BUI, 0, 0, {3, 3, 3, 3, 3, 3}}},
         8, 2, {}, {1, 0, 0, 2, 255, 0, 3, 0, 0, 4, 255, 0, 5, 0, 0, 6, 255, 0}},
        {"RGB 8BUI, any band's nodata is transparent",
         {{PT_8BUI, 0, 0, {10, 20, 30, 40, 50, 60}},
          {PT_8BUI, kHasNodata, 0, {0, 1, 2, 0, 4, 5}},
          {PT_8BUI, 0, 0, {7, 7, 7, 7, 7, 7}}},
         8, 6, {}, {10, 0, 7, 0, 20, 1, 7, 255, 30, 2, 7, 255, 40, 0, 7, 0, 50, 4, 7, 255, 60, 5, 7, 255}},
        {"RGB 16BUI at depth 16",
         {{PT_16BUI, 0, 0, {0, 1, 2, 3, 4, 65535}},
          {PT_16BUI, 0, 0, {300, 301, 302, 303, 304, 305}},
          {PT_16BUI, 0, 0, {9, 9, 9, 9, 9, 9}}},
         16, 2, {}, {0, 300, 9, 1, 301, 9, 2, 302, 9, 3, 303, 9, 4, 304, 9, 65535, 305, 9}},
        {"RGBA 16BUI, nodata in the colour",
         {{PT_16BUI, kHasNodata, 5, {5, 1, 2, 3, 4, 5}},
          {PT_16BUI, 0, 0, {1, 1, 1, 1, 1, 1}},
          {PT_16BUI, 0, 0, {2, 2, 2, 2, 2, 2}},
          {PT_16BUI, 0, 0, {100, 200, 300, 400, 500, 65535}}},
         16, 6, {}, {0, 1, 2, 0, 1, 1, 2, 200, 2, 1, 2, 300, 3, 1, 2, 400, 4, 1, 2, 500, 0, 1, 2, 0}},
        {"RGBA 8BUI, nodata in the alpha band",
         {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_8BUI, kHasNodata, 128, {255, 128, 0, 64, 128, 1}}},
         8, 6, {}, {1, 1, 1, 255, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 64, 5, 5, 5, 0, 6, 6, 6, 1}},
        {"RGB mixed types: 16BUI scaled beside 8BUI",
         {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_16BUI, 0, 0, {1000, 2000, 3000, 1000, 2000, 3000}},
          {PT_32BF, 0, 0, {0.5, 0.25, 0, 1, 0.75, 0.5}}},
         8, 2, {}, {1, 0, 128, 2, 128, 64, 3, 255, 0, 4, 0, 255, 5, 128, 191, 6, 255, 128}},
    };
    for (const Case &c : cases) {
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
            EXPECT_EQ(drawing.png.has_transparent_grey, c.transparent_grey.has_value());
            if (c.transparent_grey) {
                EXPECT_EQ(drawing.png.transparent_grey, *c.transparent_grey);
            }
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
    const std::vector<std::int32_t> second_then_first = {2, 1, 1};
    Drawing drawing = Draw(wkb, &second_then_first);
    ASSERT_TRUE(drawing.drawn);
    EXPECT_EQ(drawing.png.color_type, 2u);
    EXPECT_EQ(drawing.png.samples,
              (std::vector<std::uint16_t>{10, 1, 1, 20, 2, 2, 30, 3, 3, 40, 4, 4, 50, 5, 5, 60, 6, 6}));
    const std::vector<std::int32_t> third = {3};
    drawing = Draw(wkb, &third);
    ASSERT_TRUE(drawing.drawn);
    EXPECT_EQ(drawing.png.bit_depth, 16u);
    EXPECT_EQ(drawing.png.samples, (std::vector<std::uint16_t>{7, 8, 9, 7, 8, 9}));

    // Five bands have no default drawing; lists that do not fit draw nothing.
    EXPECT_FALSE(Draw(wkb).drawn);
    for (const std::vector<std::int32_t> &refused :
         {std::vector<std::int32_t>{}, {1, 2}, {1, 2, 3, 4, 5}, {0}, {6}, {-1, 1, 1}, {1, 2, 99}}) {
        SCOPED_TRACE(testing::PrintToString(refused));
        EXPECT_FALSE(Draw(wkb, &refused).drawn);
    }
}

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
}

TEST(RasterPng, LargeRasterServesInterruptsAndKeepsEveryRow)
{
    static int checks = 0;
    checks = 0;
    system_interrupt_hook = [] { ++checks; };
    const std::uint16_t width = 1500, height = 1400;
    std::vector<Band> bands(3, Band{PT_8BUI, 0, 0, {}});
    for (int b = 0; b < 3; ++b)
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
            bands[b].pixels.push_back(static_cast<double>((i * (b + 3) + i / width) % 251));
    const Drawing drawing = Draw(RasterWkb(WKB_BIG_ENDIAN, bands, width, height));
    system_interrupt_hook = nullptr;
    ASSERT_TRUE(drawing.drawn);
    EXPECT_GE(checks, 2);
    ASSERT_EQ(drawing.png.samples.size(), std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < std::size_t{width} * height; i += 997)
        for (int b = 0; b < 3; ++b)
            ASSERT_EQ(drawing.png.samples[i * 3 + b], bands[b].pixels[i]) << "pixel " << i;
}

}  // namespace
