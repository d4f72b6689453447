/*
 * Checks how raster WKB is turned into a raster in memory, and which inputs are refused with a
 * null result. Inputs come from WkbBuilder, partly through one_band, and raw bytes are appended
 * where a test needs malformed input or exact bit patterns. Many tests run in both byte orders,
 * since the decoded fields must not depend on the order. Some results are compared through
 * serialize, which turns a whole raster into one byte vector. The rules tested build on each
 * other: header length, then each band's flags, nodata and data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "raster/testing/wkb_builder.h"
#include "raster/tests/owned_raster.h"

namespace {

constexpr std::uint8_t kOrders[] = {WKB_BIG_ENDIAN, WKB_LITTLE_ENDIAN};

// The flag bits are given apart from the pixel type and share one byte with it: 0x40 says that
// nodata is set, 0x20 that the band is all nodata. The caller supplies width * height pixels, as
// the list is passed on unchanged.
std::vector<std::uint8_t> one_band(std::uint8_t order, rt_pixtype pixtype, std::uint8_t flagBits, double nodata,
                                   std::uint16_t width, std::uint16_t height, const std::vector<double> &pixels)
{
    RasterHeader h;
    h.numBands = 1;
    h.width = width;
    h.height = height;
    return WkbBuilder(order).header(h).band(pixtype, flagBits, nodata, pixels).bytes;
}

TEST(WkbReader, HeaderOnlyRasterInBothOrders)
{
    for (std::uint8_t order : kOrders) {
        RasterHeader h;
        h.width = 640;
        h.height = 480;
        h.srid = 32633;
        const std::vector<std::uint8_t> wkb = WkbBuilder(order).header(h).bytes;
        // One byte for the order, 2 for the version, 2 for the band count, 48 for six doubles, 4
        // for the srid and 2 each for width and height make 61.
        ASSERT_EQ(wkb.size(), 61u);
        OwnedRaster raster = read_wkb(wkb);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->numBands, 0);
        EXPECT_EQ(raster->bands, nullptr);
        EXPECT_EQ(raster->scaleX, h.scaleX);
        EXPECT_EQ(raster->scaleY, h.scaleY);
        EXPECT_EQ(raster->ipX, h.ipX);
        EXPECT_EQ(raster->ipY, h.ipY);
        EXPECT_EQ(raster->skewX, h.skewX);
        EXPECT_EQ(raster->skewY, h.skewY);
        EXPECT_EQ(raster->srid, 32633);
        EXPECT_EQ(raster->width, 640);
        EXPECT_EQ(raster->height, 480);

        // One byte less cuts into the height, the last field, and the whole header is refused.
        const std::vector<std::uint8_t> shortWkb(wkb.begin(), wkb.end() - 1);
        EXPECT_EQ(read_wkb(shortWkb), nullptr);
    }
    EXPECT_EQ(rt_raster_from_wkb(nullptr, 0), nullptr);
}

TEST(WkbReader, AnyVersionIsAcceptedAndOnlyByteOrdersZeroAndOneAreRead)
{
    RasterHeader h;
    h.version = 0xBEEF;
    EXPECT_NE(read_wkb(WkbBuilder(WKB_LITTLE_ENDIAN).header(h).bytes), nullptr);
    for (std::uint8_t order : {2, 0x80, 0xFF}) {
        // A complete band follows the header, so that the byte order is the reason for the refusal
        // and not input that ends early.
        h.numBands = 1;
        h.width = h.height = 1;
        const std::vector<std::uint8_t> wkb =
            WkbBuilder(static_cast<std::uint8_t>(order)).header(h).band(PT_16BUI, 0, 0, {7}).bytes;
        EXPECT_EQ(read_wkb(wkb), nullptr) << order;
    }
}

// Negative values become 0 and values above 999000 become 999000; both ends of the range are
// themselves kept. Clamping never refuses the raster.
TEST(WkbReader, SridIsClampedToTheKnownRange)
{
    const struct {
        std::int32_t in, out;
    } cases[] = {{-5, 0}, {INT32_MIN, 0}, {0, 0}, {1, 1}, {998999, 998999}, {999000, 999000}, {2000000, 999000}};
    for (const auto &c : cases) {
        for (std::uint8_t order : kOrders) {
            RasterHeader h;
            h.srid = c.in;
            OwnedRaster raster = read_wkb(WkbBuilder(order).header(h).bytes);
            ASSERT_NE(raster, nullptr);
            EXPECT_EQ(raster->srid, c.out) << c.in;
        }
    }
}

// Nodata bytes are given raw, so each row shows what the reader makes of them.
TEST(WkbReader, NodataValueOfEachPixelType)
{
    // Types narrower than a byte keep only their low bits: 0xFE as 2BUI is 0xFE & 3 = 2, and 0xFF
    // as 4BUI is 15. The signed rows show sign extension: the bytes 0x00, 0x80 are 0x8000, which
    // is -32768 as 16BSI.
    const struct {
        rt_pixtype pixtype;
        std::vector<std::uint8_t> littleEndianBytes;
        double expected;
    } cases[] = {
        {PT_1BB, {0xFF}, 1},
        {PT_2BUI, {0xFE}, 2},
        {PT_4BUI, {0xFF}, 15},
        {PT_8BSI, {0xFF}, -1},
        {PT_8BUI, {0xFF}, 255},
        {PT_16BSI, {0x00, 0x80}, -32768},
        {PT_16BUI, {0xFF, 0xFF}, 65535},
        {PT_32BSI, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
        {PT_32BUI, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {PT_32BF, {0x00, 0x00, 0xC0, 0x3F}, 1.5},
        {PT_64BF, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF}, -0.1},
    };
    for (const auto &c : cases) {
        for (std::uint8_t order : kOrders) {
            RasterHeader h;
            h.numBands = 1;
            WkbBuilder wkb(order);
            wkb.header(h).u8(static_cast<std::uint8_t>(c.pixtype | 0x40));
            std::vector<std::uint8_t> nodata = c.littleEndianBytes;
            // The table is in little-endian order, so only the value's bytes are turned round;
            // one-byte types are the same either way.
            if (order == WKB_BIG_ENDIAN)
                std::reverse(nodata.begin(), nodata.end());
            wkb.bytes.insert(wkb.bytes.end(), nodata.begin(), nodata.end());
            wkb.u8(0);  // the byte that must follow the nodata value
            OwnedRaster raster = read_wkb(wkb.bytes);
            ASSERT_NE(raster, nullptr) << rt_pixtype_name(c.pixtype);
            EXPECT_EQ(raster->bands[0]->nodataval, c.expected) << rt_pixtype_name(c.pixtype);
            EXPECT_EQ(raster->bands[0]->hasnodata, 1);
        }
    }
}

// Nodata and pixels are treated differently: a nodata byte of 0xFF is accepted for a 1BB band and
// masked, while a pixel of 2 makes the reader refuse the raster. For the 8-bit types each bit
// pattern is a valid pixel, so 0x80 passes as 8BSI.
TEST(WkbReader, SubByteNodataIsMaskedWhilePixelsOutOfRangeAreRefused)
{
    const struct {
        rt_pixtype pixtype;
        std::uint8_t pixel;
        bool accepted;
    } cases[] = {
        {PT_1BB, 0, true},   {PT_1BB, 1, true},   {PT_1BB, 2, false},   {PT_1BB, 0xFF, false}, {PT_2BUI, 3, true},
        {PT_2BUI, 4, false}, {PT_4BUI, 15, true}, {PT_4BUI, 16, false}, {PT_8BUI, 255, true},  {PT_8BSI, 0x80, true},
    };
    for (const auto &c : cases) {
        // Two pixels so that the offending one is not the first byte checked.
        const std::vector<std::uint8_t> wkb =
            one_band(WKB_LITTLE_ENDIAN, c.pixtype, 0x40, 0xFF, 2, 1, {0, static_cast<double>(c.pixel)});
        OwnedRaster raster = read_wkb(wkb);
        EXPECT_EQ(raster != nullptr, c.accepted) << rt_pixtype_name(c.pixtype) << " " << int{c.pixel};
        if (raster) {
            // The stored byte is compared unchanged, as an accepted pixel is not masked.
            EXPECT_EQ(raster->bands[0]->data.mem[1], c.pixel);
            EXPECT_LE(raster->bands[0]->nodataval, 255);
        }
    }
}

// Bit 0x10 has no effect, and 0x20 counts only together with 0x40: 0x20 alone gives isnodata 0,
// while 0x60 gives 1. The serializer does not apply this rule; it writes isnodata by itself if a
// band has it set.
TEST(WkbReader, FlagBits)
{
    const struct {
        std::uint8_t bits;
        int hasnodata, isnodata;
    } cases[] = {{0x00, 0, 0}, {0x10, 0, 0}, {0x20, 0, 0}, {0x40, 1, 0}, {0x60, 1, 1}, {0x70, 1, 1}};
    for (const auto &c : cases) {
        OwnedRaster raster = read_wkb(one_band(WKB_LITTLE_ENDIAN, PT_8BUI, c.bits, 9, 1, 1, {4}));
        ASSERT_NE(raster, nullptr);
        const rt_band_t &band = *raster->bands[0];
        EXPECT_EQ(band.pixtype, PT_8BUI) << int{c.bits};
        EXPECT_EQ(band.offline, 0);
        EXPECT_EQ(band.hasnodata, c.hasnodata) << int{c.bits};
        EXPECT_EQ(band.isnodata, c.isnodata) << int{c.bits};
        // The nodata value is read and stored even when the flags say that the band has none.
        EXPECT_EQ(band.nodataval, 9);
        EXPECT_EQ(band.ownsdata, 1);
        // Each band points back to its raster and repeats the raster's width and height.
        EXPECT_EQ(band.raster, raster.get());
        EXPECT_EQ(band.width, 1);
        EXPECT_EQ(band.height, 1);
    }
}

// An offline band stores a band number and a NUL-terminated path in place of pixels, so ownsdata
// is 0 and offlineMem stays null after reading. The 300 x 200 size in the header calls for no
// pixel bytes here.
TEST(WkbReader, OfflineBands)
{
    // With the empty path the NUL comes straight after the band number.
    for (const std::string path : {"/srv/tiles/t1.tif", ""}) {
        RasterHeader h;
        h.numBands = 2;
        h.width = 300;
        h.height = 200;
        const std::vector<std::uint8_t> wkb = WkbBuilder(WKB_BIG_ENDIAN)
                                                  .header(h)
                                                  .offline_band(PT_16BSI, 0x40, -9999, 3, path)
                                                  .offline_band(PT_8BUI, 0, 0, 0, "b")
                                                  .bytes;
        OwnedRaster raster = read_wkb(wkb);
        ASSERT_NE(raster, nullptr) << path;
        const rt_band_t &band = *raster->bands[0];
        EXPECT_EQ(band.offline, 1);
        EXPECT_EQ(band.ownsdata, 0);
        EXPECT_EQ(band.nodataval, -9999);
        EXPECT_EQ(band.data.offline.bandNum, 3);
        EXPECT_STREQ(band.data.offline.path, path.c_str());
        EXPECT_EQ(band.data.offline.offlineMem, nullptr);
        // Finding the second path intact shows that the reader stepped over the first path and
        // exactly one NUL.
        EXPECT_STREQ(raster->bands[1]->data.offline.path, "b");
    }
}

TEST(WkbReader, PixelsEndingExactlyAtTheEndAndEmptyBandsAreRead)
{
    // Nothing follows the last of the four pixels, so a bounds check that is off by one would
    // refuse this. 70000 does not fit in 16 bits, which makes all four bytes of a pixel count.
    OwnedRaster exact = read_wkb(one_band(WKB_BIG_ENDIAN, PT_32BSI, 0, 0, 2, 2, {1, -2, 70000, -70000}));
    ASSERT_NE(exact, nullptr);
    std::int32_t pixels[4];
    std::memcpy(pixels, exact->bands[0]->data.mem, sizeof pixels);
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[1], -2);
    EXPECT_EQ(pixels[2], 70000);
    EXPECT_EQ(pixels[3], -70000);

    // No pixel bytes, but one byte must still follow the nodata value.
    std::vector<std::uint8_t> noPixels = one_band(WKB_LITTLE_ENDIAN, PT_16BUI, 0, 5, 0, 7, {});
    EXPECT_EQ(read_wkb(noPixels), nullptr);
    noPixels.push_back(0xAA);
    OwnedRaster empty = read_wkb(noPixels);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->bands[0]->nodataval, 5);
}

// The second raster has to serialize to the same bytes as the first, so the five extra bytes leave
// no trace in its header, nodata or pixels.
TEST(WkbReader, TrailingBytesAreIgnored)
{
    std::vector<std::uint8_t> wkb = one_band(WKB_LITTLE_ENDIAN, PT_8BUI, 0, 1, 2, 1, {3, 4});
    OwnedRaster plain = read_wkb(wkb);
    ASSERT_NE(plain, nullptr);
    const std::vector<std::uint8_t> expected = serialize(plain.get());
    wkb.insert(wkb.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0xFF});
    OwnedRaster trailing = read_wkb(wkb);
    ASSERT_NE(trailing, nullptr);
    EXPECT_EQ(serialize(trailing.get()), expected);
}

// Each row is refused with nothing returned; rows with earlier good bands
// show under the leak checker that those bands are released.
TEST(WkbReader, EveryRefusalReturnsNothingAndReleasesBandsReadSoFar)
{
    RasterHeader three;
    three.numBands = 3;
    three.width = 2;
    three.height = 1;
    // Writes a header announcing three bands and two good ones, one with pixels and one offline.
    // The caller appends the third, so a failure there comes when the reader already holds two
    // bands.
    auto good_bands = [&](std::uint8_t order) {
        WkbBuilder wkb(order);
        wkb.header(three).band(PT_16BUI, 0x40, 1, {2, 3}).offline_band(PT_8BUI, 0, 0, 1, "/x");
        return wkb;
    };
    // Codes 9 and 12 are followed by twelve zero bytes, enough for a four-byte nodata value and
    // two pixels, so it is the code that is refused. In 0xFF the low four bits give type 15. The
    // row where nodata ends the input lacks the byte that must follow nodata. For the pixels cut
    // short, two 64BF pixels need 16 bytes and only 12 are present.
    const struct {
        const char *name;
        std::function<void(WkbBuilder &)> third;
    } cases[] = {
        {"missing band: no flags byte", [](WkbBuilder &) {}},
        {"pixtype 13", [](WkbBuilder &w) { w.u8(13).u8(0).u8(0); }},
        {"pixtype 15", [](WkbBuilder &w) { w.u8(0xFF).u8(0).u8(0); }},
        {"pixtype 9", [](WkbBuilder &w) { w.u8(9).u32(0).u32(0).u32(0); }},
        {"pixtype 12", [](WkbBuilder &w) { w.u8(12).u32(0).u32(0).u32(0); }},
        {"nodata cut short", [](WkbBuilder &w) { w.u8(PT_32BF).u8(0).u8(0); }},
        {"nodata ends the input", [](WkbBuilder &w) { w.u8(PT_8BUI).u8(0); }},
        {"offline: no bandNum and NUL", [](WkbBuilder &w) { w.u8(PT_8BUI | 0x80).u8(0).u8(1); }},
        {"offline: path without NUL", [](WkbBuilder &w) { w.u8(PT_8BUI | 0x80).u8(0).u8(1).text("/no/nul"); }},
        {"pixels cut short", [](WkbBuilder &w) { w.band(PT_64BF, 0, 0, {1}).u32(0); }},
        {"sub-byte pixel too large",
         [](WkbBuilder &w) {
             // The first pixel is 3, the largest 2BUI value, and the second is one too many, so
             // the check has to reach the last pixel.
             w.band(PT_2BUI, 0, 0, {3, 4});
         }},
    };
    for (const auto &c : cases) {
        for (std::uint8_t order : kOrders) {
            WkbBuilder wkb = good_bands(order);
            // The control: the same two bands with a good third one must be read, so each refusal
            // below is due to the third band. It works on a copy of the builder, which leaves wkb
            // ready for the bad band.
            ASSERT_NE(read_wkb(WkbBuilder(wkb).band(PT_8BUI, 0, 0, {1, 2}).bytes), nullptr);
            c.third(wkb);
            EXPECT_EQ(read_wkb(wkb.bytes), nullptr) << c.name << " order " << int{order};
        }
    }
}

// The header promises 65535 * 65535 * 8 = 34,358,689,800 bytes of pixels while only 24 are
// present. That product does not fit in 32 bits, so the length check must be done in a wider type
// or it would compare against a wrapped number.
TEST(WkbReader, LargestPixelCountIsBoundsCheckedWithoutOverflow)
{
    RasterHeader h;
    h.numBands = 1;
    h.width = 65535;
    h.height = 65535;
    const std::vector<std::uint8_t> wkb = WkbBuilder(WKB_LITTLE_ENDIAN).header(h).band(PT_64BF, 0, 0, {1, 2, 3}).bytes;
    EXPECT_EQ(read_wkb(wkb), nullptr);
}

// The same raster in both byte orders, every multi-byte field reversed.
TEST(WkbReader, BigEndianAndLittleEndianTwinsGiveIdenticalRasters)
{
    // The bands cover pixel sizes of 1, 2, 4 and 8 bytes, signed, unsigned and floating, plus an
    // offline band at the end. Values at the limits of each integer type and a negative zero make
    // lost signs or bits visible.
    auto build = [](std::uint8_t order) {
        RasterHeader h;
        h.numBands = 6;
        h.width = 3;
        h.height = 2;
        h.srid = 3857;
        WkbBuilder wkb(order);
        wkb.header(h)
            .band(PT_16BSI, 0x40, -1, {-32768, -1, 0, 1, 258, 32767})
            .band(PT_32BUI, 0x60, 4294967295.0, {0, 1, 65536, 16777216, 3000000000.0, 4294967295.0})
            .band(PT_32BF, 0x40, -3.5f, {0.5, -1.25, 1e30, -1e-30, 0, 3})
            .band(PT_64BF, 0, 1e300, {std::numbers::pi, -std::numbers::e, 1e-300, -0.0, 42, 7})
            .band(PT_8BSI, 0x40, -128, {-128, -1, 0, 1, 2, 127})
            .offline_band(PT_16BUI, 0x40, 65535, 2, "/ext/band.tif");
        return wkb.bytes;
    };
    OwnedRaster big = read_wkb(build(WKB_BIG_ENDIAN));
    OwnedRaster little = read_wkb(build(WKB_LITTLE_ENDIAN));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(little, nullptr);
    ASSERT_EQ(big->numBands, 6);
    // Compares the fixed header fields as one block. The band pointers differ between two rasters
    // and cannot be part of such a comparison, so the bands are compared one at a time below.
    EXPECT_EQ(std::memcmp(big.get(), little.get(), sizeof(rt_raster_serialized_t)), 0);
    // Stops before the sixth band, which is offline and has no pixels in data.mem; the comparison
    // of the serialized forms at the end covers it.
    for (int i = 0; i < 5; ++i) {
        const rt_band_t &b = *big->bands[i];
        const rt_band_t &l = *little->bands[i];
        EXPECT_EQ(b.pixtype, l.pixtype);
        EXPECT_EQ(b.nodataval, l.nodataval) << i;
        // Six pixels, from the 3 x 2 size.
        const std::size_t bytes = 6 * static_cast<std::size_t>(rt_pixtype_size(b.pixtype));
        EXPECT_EQ(std::memcmp(b.data.mem, l.data.mem, bytes), 0) << i;
    }
    // Checks one pixel against a known number, since two rasters that were both read wrongly could
    // still match. Byte 8 is the fifth 16-bit pixel, 258 or 0x0102; with its bytes swapped it
    // would be 513.
    std::int16_t first;
    std::memcpy(&first, big->bands[0]->data.mem + 8, sizeof first);
    EXPECT_EQ(first, 258);
    const std::vector<std::uint8_t> serialized = serialize(big.get());
    // Without this, two failed serializations would count as equal.
    ASSERT_FALSE(serialized.empty());
    EXPECT_EQ(serialized, serialize(little.get()));
}

}  // namespace
