// Rasters of every pixel type, band count and nodata case, 3 x 2 pixels,
// and the samples their PNG must decode to: for the decoding test and for
// the page that has Chromium check the same images.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "raster/rt_wkb.h"
#include "raster/testing/wkb_builder.h"

using Bytes = std::vector<std::uint8_t>;

// The flag bits as they stand in a WKB band's flags byte; the builder ORs them with the pixel
// type.
constexpr std::uint8_t kHasNodata = 0x40;
// Used in the table together with kHasNodata. The case that sets it holds pixels 1 to 6 with
// nodata 9 and expects six samples of 9, so the flag overrides the stored pixels.
constexpr std::uint8_t kIsNodata = 0x20;

// Pixels run row by row. The nodata value is written to the WKB even when flags lacks kHasNodata,
// and is then just a filler of the right width.
struct Band {
    rt_pixtype type;
    std::uint8_t flags;
    double nodata;
    std::vector<double> pixels;
};

// 3 x 2 pixels in every band.
inline Bytes RasterWkb(std::uint8_t order, const std::vector<Band> &bands, std::uint16_t width = 3,
                       std::uint16_t height = 2)
{
    // A caller that passes another size must give each band width x height pixels, since the
    // builder writes the list as it is and checks no count.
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

struct PngCase {
    const char *name;
    std::vector<Band> bands;
    // Grey bands of 1, 2 and 4 bits keep their own depth. Depth 16 needs every band to be 16BUI:
    // beside an 8BUI band, the 16BUI values 1000, 2000 and 3000 are scaled to 0, 128 and 255.
    unsigned depth;
    // PNG's colour types: 0 grey, 2 RGB, 4 grey with alpha, 6 RGB with alpha. Six pixels therefore
    // give 6, 18, 12 or 24 samples.
    unsigned color_type;
    // Set when an unscaled grey image marks its nodata value as transparent, and empty when no
    // pixel holds that value, as in the second 2BUI case. Scaled grey and colour images show
    // nodata through an alpha channel instead.
    std::optional<std::uint16_t> transparent_grey;
    // Channels interleaved pixel by pixel, at the image's own depth: 2BUI samples stay 0 to 3 and
    // are not stretched to 255.
    std::vector<std::uint16_t> samples;
};

// The table is built on the first call and shared from then on, so the reference stays valid for
// later callers.
inline const std::vector<PngCase> &PngCases()
{
    static const double kNaN = std::nan("");
    // Scaled bands map their smallest to largest value onto 0 to 255, rounding to nearest with
    // halves up; nodata, NaN and infinities stay out of that range. In the 16BSI case it runs from
    // -100 to 100, so 50 gives 150 / 200 x 255 = 191.25, hence 191, and 0 gives 127.5, hence 128.
    // Infinities draw as 0 or 255, NaN as 0 with alpha 0, and a band of one value as 0. From
    // -1e308 to 1e308 the plain difference overflows a double, yet 0 must still give 128.
    static const std::vector<PngCase> cases = {
        {"1BB grey at depth 1", {{PT_1BB, 0, 0, {0, 1, 1, 0, 1, 0}}}, 1, 0, {}, {0, 1, 1, 0, 1, 0}},
        {"2BUI grey, nodata marked", {{PT_2BUI, kHasNodata, 2, {0, 1, 2, 3, 3, 0}}}, 2, 0, 2, {0, 1, 2, 3, 3, 0}},
        {"2BUI nodata no pixel holds", {{PT_2BUI, kHasNodata, 2, {0, 1, 3, 3, 3, 0}}}, 2, 0, {}, {0, 1, 3, 3, 3, 0}},
        {"4BUI grey", {{PT_4BUI, 0, 0, {0, 15, 7, 8, 1, 14}}}, 4, 0, {}, {0, 15, 7, 8, 1, 14}},
        {"8BUI grey, nodata",
         {{PT_8BUI, kHasNodata, 17, {0, 17, 255, 16, 18, 17}}},
         8,
         0,
         17,
         {0, 17, 255, 16, 18, 17}},
        {"16BUI grey at depth 16",
         {{PT_16BUI, 0, 0, {0, 65535, 1000, 256, 1, 40000}}},
         16,
         0,
         {},
         {0, 65535, 1000, 256, 1, 40000}},
        {"8BUI flagged all nodata",
         {{PT_8BUI, kHasNodata | kIsNodata, 9, {1, 2, 3, 4, 5, 6}}},
         8,
         0,
         9,
         {9, 9, 9, 9, 9, 9}},
        {"8BSI scaled", {{PT_8BSI, 0, 0, {-128, 0, 127, -1, 1, -128}}}, 8, 0, {}, {0, 128, 255, 127, 129, 0}},
        {"16BSI nodata gains alpha",
         {{PT_16BSI, kHasNodata, -32768, {-32768, -100, 100, 0, 50, -32768}}},
         8,
         4,
         {},
         {0, 0, 0, 255, 255, 255, 128, 255, 191, 255, 0, 0}},
        {"32BSI scaled",
         {{PT_32BSI, 0, 0, {-2000000000, 0, 2000000000, 1000000000, -1000000000, 0}}},
         8,
         0,
         {},
         {0, 128, 255, 191, 64, 128}},
        {"32BUI scaled",
         {{PT_32BUI, 0, 0, {0, 4000000000.0, 2000000000, 1, 0, 4000000000.0}}},
         8,
         0,
         {},
         {0, 255, 128, 0, 0, 255}},
        {"32BF NaN, infinities",
         {{PT_32BF, 0, 0, {kNaN, -1.5, 1.5, INFINITY, -INFINITY, 0}}},
         8,
         4,
         {},
         {0, 0, 0, 255, 255, 255, 255, 255, 0, 255, 128, 255}},
        {"64BF one value draws 0", {{PT_64BF, 0, 0, {2.5, 2.5, 2.5, 2.5, 2.5, 2.5}}}, 8, 0, {}, {0, 0, 0, 0, 0, 0}},
        {"64BF range wider than the largest double",
         {{PT_64BF, 0, 0, {-1e308, 0, 1e308, -5e307, 5e307, 1e308}}},
         8,
         0,
         {},
         {0, 128, 255, 64, 191, 255}},
        {"64BF nodata",
         {{PT_64BF, kHasNodata, -9999, {-9999, 10, 20, 30, -9999, 20}}},
         8,
         4,
         {},
         {0, 0, 0, 255, 128, 255, 255, 255, 0, 0, 128, 255}},
        {"1BB among three bands is scaled",
         {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}}, {PT_1BB, 0, 0, {0, 1, 0, 1, 0, 1}}, {PT_4BUI, 0, 0, {3, 3, 3, 3, 3, 3}}},
         8,
         2,
         {},
         {1, 0, 0, 2, 255, 0, 3, 0, 0, 4, 255, 0, 5, 0, 0, 6, 255, 0}},
        {"RGB 8BUI, nodata in any band is transparent",
         {{PT_8BUI, 0, 0, {10, 20, 30, 40, 50, 60}},
          {PT_8BUI, kHasNodata, 0, {0, 1, 2, 0, 4, 5}},
          {PT_8BUI, 0, 0, {7, 7, 7, 7, 7, 7}}},
         8,
         6,
         {},
         {10, 0, 7, 0, 20, 1, 7, 255, 30, 2, 7, 255, 40, 0, 7, 0, 50, 4, 7, 255, 60, 5, 7, 255}},
        {"RGB 16BUI at depth 16",
         {{PT_16BUI, 0, 0, {0, 1, 2, 3, 4, 65535}},
          {PT_16BUI, 0, 0, {300, 301, 302, 303, 304, 305}},
          {PT_16BUI, 0, 0, {9, 9, 9, 9, 9, 9}}},
         16,
         2,
         {},
         {0, 300, 9, 1, 301, 9, 2, 302, 9, 3, 303, 9, 4, 304, 9, 65535, 305, 9}},
        {"RGBA 16BUI, nodata in the colour",
         {{PT_16BUI, kHasNodata, 5, {5, 1, 2, 3, 4, 5}},
          {PT_16BUI, 0, 0, {1, 1, 1, 1, 1, 1}},
          {PT_16BUI, 0, 0, {2, 2, 2, 2, 2, 2}},
          {PT_16BUI, 0, 0, {100, 200, 300, 400, 500, 65535}}},
         16,
         6,
         {},
         {0, 1, 2, 0, 1, 1, 2, 200, 2, 1, 2, 300, 3, 1, 2, 400, 4, 1, 2, 500, 0, 1, 2, 0}},
        {"RGBA 8BUI, nodata in the alpha band",
         {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_8BUI, kHasNodata, 128, {255, 128, 0, 64, 128, 1}}},
         8,
         6,
         {},
         {1, 1, 1, 255, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 64, 5, 5, 5, 0, 6, 6, 6, 1}},
        {"RGB mixed types: 16BUI scaled beside 8BUI",
         {{PT_8BUI, 0, 0, {1, 2, 3, 4, 5, 6}},
          {PT_16BUI, 0, 0, {1000, 2000, 3000, 1000, 2000, 3000}},
          {PT_32BF, 0, 0, {0.5, 0.25, 0, 1, 0.75, 0.5}}},
         8,
         2,
         {},
         {1, 0, 128, 2, 128, 64, 3, 255, 0, 4, 0, 255, 5, 128, 191, 6, 255, 128}},
    };
    // In the colour cases nodata in any band, the alpha band included, sets that pixel's alpha to
    // 0. The nodata sample itself becomes 0 while the other channels keep theirs: 5, 1, 2 with
    // alpha 100 and nodata 5 in the first band decodes to 0, 1, 2, 0.
    return cases;
}
