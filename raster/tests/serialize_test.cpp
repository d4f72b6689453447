/*
 * Pins the serialized form byte for byte: a 64-byte header, then band sections padded to multiples
 * of 8. Rasters come from WKB built by WkbBuilder and parsed by read_wkb, or from HandBuiltRaster
 * where the records need values set directly. Both go through serialize, whose result keeps the
 * length at its front, so offsets here count from that length. The expected bytes are written low
 * byte first, so the tests need a little-endian host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "raster/rt_wkb_writer.h"
#include "raster/testing/wkb_builder.h"
#include "raster/tests/owned_raster.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out, since an offset in a byte vector need not be aligned for T. The caller
// must make sure that offset + sizeof(T) lies within the vector.
template <typename T>
T at(const Bytes &bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(Serialize, HeaderCarriesTheRasterFieldsInHostOrder)
{
    RasterHeader h;
    h.version = 7;
    h.width = 1234;
    h.height = 65535;
    h.srid = 998999;
    // With no bands the serialized form is the header alone, hence 64 bytes.
    OwnedRaster raster = read_wkb(WkbBuilder(WKB_BIG_ENDIAN).header(h).bytes);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(rt_raster_serialized_size(raster.get()), 64u);
    const Bytes out = serialize(raster.get());
    ASSERT_EQ(out.size(), 64u);
    EXPECT_EQ(raster->size, 64u);
    // The version 7 given in the WKB is not carried over: both the record and the serialized form
    // hold 0.
    EXPECT_EQ(raster->version, 0);
    // The length at the front counts its own four bytes.
    EXPECT_EQ(at<std::uint32_t>(out, 0), 64u);
    EXPECT_EQ(at<std::uint16_t>(out, 4), 0);
    EXPECT_EQ(at<std::uint16_t>(out, 6), 0);
    EXPECT_EQ(at<double>(out, 8), h.scaleX);
    EXPECT_EQ(at<double>(out, 16), h.scaleY);
    EXPECT_EQ(at<double>(out, 24), h.ipX);
    EXPECT_EQ(at<double>(out, 32), h.ipY);
    EXPECT_EQ(at<double>(out, 40), h.skewX);
    EXPECT_EQ(at<double>(out, 48), h.skewY);
    EXPECT_EQ(at<std::int32_t>(out, 56), 998999);
    EXPECT_EQ(at<std::uint16_t>(out, 60), 1234);
    EXPECT_EQ(at<std::uint16_t>(out, 62), 65535);
}

// Whole band sections after the header: flags, zero fill, nodata, data and
// padding, for each layout that differs.
TEST(Serialize, BandLayoutAndAlignment)
{
    // The bands function appends the band sections to a WKB header, and expected holds what must
    // follow the 64 header bytes.
    const struct {
        const char *name;
        std::uint16_t width, height, numBands;
        std::function<void(WkbBuilder &)> bands;
        Bytes expected;
    } cases[] = {
        {"1x1 8BUI", 1, 1, 1, [](WkbBuilder &w) { w.band(PT_8BUI, 0x40, 7, {200}); }, {0x44, 7, 200, 0, 0, 0, 0, 0}},
        {"2x2 16BUI",
         2,
         2,
         1,
         [](WkbBuilder &w) {
             // The flags byte is followed by one zero so that the nodata value starts at a
             // multiple of 2. Flags, fill, nodata and four pixels make 1 + 1 + 2 + 8 = 12 bytes,
             // padded to 16.
             w.band(PT_16BUI, 0, 0x1234, {1, 2, 0x0304, 0xFFFF});
         },
         {0x06, 0, 0x34, 0x12, 1, 0, 2, 0, 4, 3, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"1x1 64BF", 1, 1, 1, [](WkbBuilder &w) { w.band(PT_64BF, 0, 0, {-2}); }, {0x0B, 0, 0, 0, 0, 0, 0, 0,
                                                                                   0,    0, 0, 0, 0, 0, 0, 0,
                                                                                   0,    0, 0, 0, 0, 0, 0, 0xC0}},
        {"offline 8BUI, one-character path",
         500,
         500,
         1,
         [](WkbBuilder &w) { w.offline_band(PT_8BUI, 0x60, 9, 4, "p"); },
         {0xE4, 9, 4, 'p', 0, 0, 0, 0}},
        {"offline 16BSI, empty path",
         1,
         1,
         1,
         [](WkbBuilder &w) { w.offline_band(PT_16BSI, 0, -2, 1, ""); },
         {0x85, 0, 0xFE, 0xFF, 1, 0, 0, 0}},
        {"3x1 8BUI then 32BSI",
         3,
         1,
         2,
         [](WkbBuilder &w) {
             // The first band takes 1 + 1 + 3 = 5 bytes and is padded to 8, so the second starts
             // aligned. That one takes 4 + 4 + 12 = 20 and is padded to 24.
             w.band(PT_8BUI, 0, 1, {1, 2, 3}).band(PT_32BSI, 0, -1, {1, 2, 3});
         },
         {0x04, 1, 1, 2, 3, 0, 0, 0, 0x07, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
          1,    0, 0, 0, 2, 0, 0, 0, 3,    0, 0, 0, 0,    0,    0,    0}},
        {"0x0 32BF",
         0,
         0,
         1,
         [](WkbBuilder &w) { w.band(PT_32BF, 0, 1, {}).u8(0); },
         {0x0A, 0, 0, 0, 0, 0, 0x80, 0x3F}},
    };
    for (const auto &c : cases) {
        RasterHeader h;
        h.numBands = c.numBands;
        h.width = c.width;
        h.height = c.height;
        WkbBuilder wkb(WKB_LITTLE_ENDIAN);
        wkb.header(h);
        c.bands(wkb);
        OwnedRaster raster = read_wkb(wkb.bytes);
        ASSERT_NE(raster, nullptr) << c.name;
        const Bytes out = serialize(raster.get());
        ASSERT_EQ(out.size(), 64 + c.expected.size()) << c.name;
        // The length stored in the form, the size computed beforehand and the bytes handed out
        // must agree.
        EXPECT_EQ(at<std::uint32_t>(out, 0), out.size()) << c.name;
        EXPECT_EQ(rt_raster_serialized_size(raster.get()), out.size()) << c.name;
        EXPECT_EQ(Bytes(out.begin() + 64, out.end()), c.expected) << c.name;
    }
}

// A raster of one offline band made without the reader, so a test can give it a type or nodata
// value of its choice. The records point at one another inside the object, so a copy would still
// point into the original. Nothing is allocated, so it must not go to the destroy functions.
struct HandBuiltRaster {
    rt_band_t band{};
    rt_band bands[1] = {&band};
    rt_raster_t raster{};

    HandBuiltRaster(rt_pixtype pixtype, double nodataval)
    {
        band.pixtype = pixtype;
        band.offline = 1;
        band.hasnodata = 1;
        band.nodataval = nodataval;
        // The empty path is a string literal behind the cast, so it may be read but not written or
        // released.
        band.data.offline.path = const_cast<char *>("");
        raster.numBands = 1;
        raster.bands = bands;
    }
};

TEST(Serialize, NodataEncodingOfEachTypeIncludingOutOfRangeValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Examples of the conversion: -2.9 is cut to -2, whose low byte is 0xFE, and 256 keeps a low
    // byte of 0. 1e300 saturates to 2^63 - 1, whose low 16 bits are all ones, while -1e300
    // saturates to -2^63, whose low 32 bits are zero.
    const struct {
        rt_pixtype pixtype;
        double nodataval;
        Bytes expected;
    } cases[] = {
        {PT_1BB, 1, {1}},
        {PT_4BUI, 15.9, {15}},
        {PT_8BSI, -2.9, {0xFE}},
        {PT_8BUI, 255, {0xFF}},
        {PT_8BUI, 256, {0x00}},
        {PT_16BSI, -1, {0xFF, 0xFF}},
        {PT_16BUI, 65535, {0xFF, 0xFF}},
        {PT_32BSI, -2147483648.0, {0x00, 0x00, 0x00, 0x80}},
        {PT_32BUI, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {PT_32BF, 1.5, {0x00, 0x00, 0xC0, 0x3F}},
        {PT_64BF, -0.1, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF}},
        // Out of range: saturated to the 64-bit range, NaN as 0, then the low bits.
        {PT_16BUI, 1e300, {0xFF, 0xFF}},
        {PT_32BSI, -1e300, {0x00, 0x00, 0x00, 0x00}},
        {PT_8BUI, nan, {0x00}},
        {PT_32BUI, -std::numeric_limits<double>::infinity(), {0x00, 0x00, 0x00, 0x00}},
        {PT_32BF, 1e300, {0x00, 0x00, 0x80, 0x7F}},
        {PT_32BF, -1e300, {0x00, 0x00, 0x80, 0xFF}},
    };
    for (const auto &c : cases) {
        HandBuiltRaster hand(c.pixtype, c.nodataval);
        const Bytes out = serialize(&hand.raster);
        const std::size_t pixbytes = static_cast<std::size_t>(rt_pixtype_size(c.pixtype));
        // Guards the slice below. The flags byte and its fill take up one pixel size, so the
        // nodata value starts at 64 + pixbytes: at 65 for 8BUI and at 72 for 64BF.
        ASSERT_GE(out.size(), 64 + 2 * pixbytes) << rt_pixtype_name(c.pixtype);
        EXPECT_EQ(Bytes(out.begin() + 64 + pixbytes, out.begin() + 64 + 2 * pixbytes), c.expected)
            << rt_pixtype_name(c.pixtype) << " " << c.nodataval;
    }
}

// A 32BF nodata value read from WKB is written back bit for bit: NaNs keep
// their sign, their payload and whether they signal.
TEST(Serialize, SinglePrecisionNodataKeepsItsBits)
{
    // Bit 0x00400000 marks a quiet NaN, so the first three signal and the next two do not.
    // Infinity, the smallest denormal, -0 and 1.5 follow.
    for (std::uint32_t bits : {0x7F800001u, 0xFF800001u, 0x7FBFFFFFu, 0x7FC00000u, 0xFFC12345u, 0x7F800000u,
                               0x00000001u, 0x80000000u, 0x3FC00000u}) {
        for (std::uint8_t order : {WKB_LITTLE_ENDIAN, WKB_BIG_ENDIAN}) {
            RasterHeader h;
            h.numBands = 1;
            h.width = 1;
            h.height = 1;
            WkbBuilder wkb(order);
            // The nodata value goes in as raw bits with u32, because band would take it as a
            // double and convert it. The last u32 is the single pixel.
            wkb.header(h).u8(PT_32BF | 0x40).u32(bits).u32(0);
            OwnedRaster raster = read_wkb(wkb.bytes);
            ASSERT_NE(raster, nullptr);
            const Bytes out = serialize(raster.get());
            // The band takes 4 bytes of flags and fill, 4 of nodata and 4 of pixel, padded from 12
            // to 16, which puts the nodata value at 68.
            ASSERT_EQ(out.size(), 80u);
            EXPECT_EQ(at<std::uint32_t>(out, 68), bits) << std::hex << bits;
        }
    }
}

TEST(Serialize, FlagsByteCarriesExactlyTheBandsFlags)
{
    HandBuiltRaster hand(PT_8BUI, 0);
    // isnodata without hasnodata is written as it stands, giving 0xA4: neither flag implies or
    // clears the other.
    hand.band.hasnodata = 0;
    hand.band.isnodata = 1;
    EXPECT_EQ(serialize(&hand.raster).at(64), 0x80 | 0x20 | PT_8BUI);
    hand.band.offline = 0;
    hand.band.isnodata = 0;
    // The raster is 0 x 0, so there are no pixels to copy and a null pointer is enough.
    hand.band.data.mem = nullptr;
    EXPECT_EQ(serialize(&hand.raster).at(64), PT_8BUI);
}

// Refusal shows as a size of 0 and as null from both the serializer and the WKB writer.
TEST(Serialize, RefusesUnknownPixelTypesAndLengthsBeyond32Bits)
{
    for (int code : {9, 12, 13, -1}) {
        HandBuiltRaster hand(static_cast<rt_pixtype>(code), 0);
        EXPECT_EQ(rt_raster_serialized_size(&hand.raster), 0u) << code;
        EXPECT_EQ(rt_raster_serialize(&hand.raster), nullptr) << code;
        std::uint32_t length = 0;
        EXPECT_EQ(rt_raster_to_wkb(&hand.raster, WKB_LITTLE_ENDIAN, 0, &length), nullptr) << code;
    }
    // 65535 x 65535 x 2 bytes would wrap a 32-bit length to a small buffer.
    HandBuiltRaster huge(PT_16BUI, 0);
    huge.band.offline = 0;
    // There are no pixels behind this band, so the length has to be refused before any pixel is
    // read.
    huge.band.data.mem = nullptr;
    huge.raster.width = huge.raster.height = 65535;
    EXPECT_EQ(rt_raster_serialized_size(&huge.raster), 0u);
    EXPECT_EQ(rt_raster_serialize(&huge.raster), nullptr);
}

}  // namespace
