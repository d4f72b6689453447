// The serialized form read back, WKB written back, a refusal's report, and
// the two forms told apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster/rt_deserialize.h"
#include "raster/rt_inspect.h"
#include "raster/rt_problem.h"
#include "raster/rt_wkb_writer.h"
#include "raster/testing/wkb_builder.h"
#include "raster/tests/owned_raster.h"
#include "seam/diagnostics.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A make_raster result as SQL holds it: the serialized form less its length word.
Bytes payload_of(const Bytes &wkb)
{
    OwnedRaster raster = read_wkb(wkb);
    if (raster == nullptr)
        return {};
    // serialize returns the whole form, so the four bytes of the length word are dropped here. An
    // empty result means the reader refused the WKB.
    const Bytes form = serialize(raster.get());
    return Bytes(form.begin() + 4, form.end());
}

OwnedRaster read_payload(const Bytes &payload)
{
    return OwnedRaster(rt_raster_from_serialized(payload.data(), static_cast<std::uint32_t>(payload.size())));
}

// Copies the writer's buffer and frees it at once, so callers hold no server memory; a refusal
// gives an empty vector.
Bytes to_wkb(rt_raster raster, std::uint8_t order)
{
    std::uint32_t length = 0;
    std::uint8_t *buffer = rt_raster_to_wkb(raster, order, 0, &length);
    if (buffer == nullptr)
        return {};
    Bytes wkb(buffer, buffer + length);
    server_free(buffer);
    return wkb;
}

RasterHeader header(std::uint16_t bands, std::uint16_t width, std::uint16_t height)
{
    // The remaining fields keep the builder's defaults, among them srid 4326 and version 0.
    RasterHeader h;
    h.numBands = bands;
    h.width = width;
    h.height = height;
    return h;
}

// Accepted rasters of each layout that differs, as WKB in either order.
std::vector<Bytes> accepted_wkbs()
{
    std::vector<Bytes> wkbs;
    for (std::uint8_t order : {WKB_LITTLE_ENDIAN, WKB_BIG_ENDIAN}) {
        // No bands: the WKB is the 61-byte header alone, whatever the width and height say.
        wkbs.push_back(WkbBuilder(order).header(header(0, 3, 2)).bytes);
        // Pixel widths of 1, 2, 4 and 8 bytes in one raster. The 16BSI band carries both nodata
        // flags (0x60) although its pixels are not -1, so the flag must survive as stored and not
        // be worked out from the pixels.
        wkbs.push_back(WkbBuilder(order)
                           .header(header(4, 2, 1))
                           .band(PT_8BUI, 0x40, 7, {1, 2})
                           .band(PT_16BSI, 0x60, -1, {-300, 300})
                           .band(PT_32BF, 0, 0.5, {1.25, -2})
                           .band(PT_64BF, 0x40, -0.125, {1e300, 3})
                           .bytes);
        // Offline bands carry no pixels, so 9 x 9 asks for no pixel bytes here. The second path is
        // empty and leaves just its NUL.
        wkbs.push_back(WkbBuilder(order)
                           .header(header(2, 9, 9))
                           .offline_band(PT_4BUI, 0x40, 15, 3, "/tiles/a.tif")
                           .offline_band(PT_64BF, 0, 2.5, 0, "")
                           .bytes);
        // Zero width leaves the band without pixels, and the extra u8(0) is the spare byte the
        // writer adds after such a last band. Without it the byte-for-byte comparison with the
        // writer's output would fail.
        wkbs.push_back(WkbBuilder(order).header(header(1, 0, 5)).band(PT_32BUI, 0, 4e9, {}).u8(0).bytes);
        // Even 1BB takes a whole byte for each pixel, so three pixels are three bytes.
        wkbs.push_back(WkbBuilder(order).header(header(1, 3, 1)).band(PT_1BB, 0, 1, {0, 1, 1}).bytes);
    }
    return wkbs;
}

TEST(Deserialize, EveryMakeRasterResultReadsBackToTheSameSerializedBytes)
{
    for (const Bytes &wkb : accepted_wkbs()) {
        const Bytes payload = payload_of(wkb);
        // An empty payload would mean the WKB was refused, and the comparison below would then
        // test nothing.
        ASSERT_FALSE(payload.empty());
        OwnedRaster raster = read_payload(payload);
        ASSERT_NE(raster, nullptr);
        const Bytes again = serialize(raster.get());
        EXPECT_EQ(Bytes(again.begin() + 4, again.end()), payload);
    }
}

// Bytes the serializer never writes for a raster the reader builds.
TEST(Deserialize, RefusesAnythingTheSerializerWouldNotWrite)
{
    const Bytes good =
        payload_of(WkbBuilder(WKB_LITTLE_ENDIAN).header(header(1, 2, 1)).band(PT_2BUI, 0x40, 3, {1, 2}).bytes);
    // Payload offsets: header 0-59, flags 60, nodata 61, pixels 62-63, padding 64-67.
    const Bytes offline16 =
        payload_of(WkbBuilder(WKB_LITTLE_ENDIAN).header(header(1, 1, 1)).offline_band(PT_16BUI, 0, 9, 1, "ab").bytes);
    // Each case alters one byte of a payload that is otherwise accepted. Offset 55 is the top byte
    // of the srid at 52-55, so 0x7F lifts 4326 to 0x7F0010E6. In offline16 the flags are at 60,
    // filler at 61, nodata at 62-63, the band number at 64, and "ab" with its NUL at 65-67. The
    // flags value 0x52 also turns the type into 4BUI, which still permits the nodata and pixels,
    // leaving bit 0x10 as the reason to refuse.
    const struct {
        const char *name;
        Bytes payload;
        std::size_t offset;
        std::uint8_t value;
    } cases[] = {
        {"version 1", good, 0, 1},
        {"srid above the maximum", good, 55, 0x7F},
        {"undefined pixel type 9", good, 60, 0x49},
        {"flag bit 0x10", good, 60, 0x52},
        {"isnodata without hasnodata", good, 60, 0x21},
        {"sub-byte nodata out of range", good, 61, 4},
        {"sub-byte pixel out of range", good, 63, 4},
        {"padding not zero", good, 67, 1},
        {"filler after the flags not zero", offline16, 61, 1},
        {"path without its NUL", offline16, 67, 'c'},
    };
    // Both bases must be accepted unaltered, or a refusal below could come from something other
    // than the changed byte.
    ASSERT_NE(read_payload(good), nullptr);
    ASSERT_NE(read_payload(offline16), nullptr);
    for (const auto &c : cases) {
        Bytes bad = c.payload;
        bad[c.offset] = c.value;
        EXPECT_EQ(read_payload(bad), nullptr) << c.name;
    }
    // Tries each shorter length from 0 to 67; the cuts from 64 on lose nothing but zero padding
    // and must still be refused.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(read_payload(Bytes(good.begin(), good.begin() + cut)), nullptr) << cut;
    // Eight zero bytes take the form with its length word from 72 to 80, still a multiple of 8, so
    // the refusal cannot be put down to alignment or to a nonzero byte.
    Bytes longer = good;
    longer.resize(good.size() + 8, 0);
    EXPECT_EQ(read_payload(longer), nullptr);
}

TEST(WkbWriter, WritesTheWkbItWasReadFromInEitherOrder)
{
    for (const Bytes &wkb : accepted_wkbs()) {
        OwnedRaster raster = read_wkb(wkb);
        ASSERT_NE(raster, nullptr);
        // The first byte of a WKB names its byte order, so passing it back asks for the same order
        // and the bytes must match exactly.
        EXPECT_EQ(to_wkb(raster.get(), wkb[0]), wkb);
        // In the other order the bytes differ by design, so the twin is read again and compared
        // through the serialized form, which does not depend on the WKB's order.
        const Bytes twin = to_wkb(raster.get(), wkb[0] == WKB_BIG_ENDIAN ? WKB_LITTLE_ENDIAN : WKB_BIG_ENDIAN);
        OwnedRaster twinRaster = read_wkb(twin);
        ASSERT_NE(twinRaster, nullptr);
        EXPECT_EQ(serialize(twinRaster.get()), serialize(raster.get()));
    }
}

TEST(WkbWriter, RoomBeforeTheWkbIsLeftForAHeader)
{
    OwnedRaster raster = read_wkb(WkbBuilder(WKB_LITTLE_ENDIAN).header(header(0, 1, 1)).bytes);
    std::uint32_t length = 0;
    std::uint8_t *buffer = rt_raster_to_wkb(raster.get(), WKB_BIG_ENDIAN, 4, &length);
    ASSERT_NE(buffer, nullptr);
    // The length leaves out the four bytes of room: 1 + 2 + 2 + 48 + 4 + 2 + 2 = 61 for a raster
    // without bands. The buffer is freed from its start, not from where the WKB begins.
    EXPECT_EQ(length, 61u);
    EXPECT_EQ(buffer[4], WKB_BIG_ENDIAN);
    server_free(buffer);
}

TEST(Problem, TheFirstRefusalReportOrNothing)
{
    // Messages are compared in full, down to the double space in the size report. Sixty bytes is
    // one short of the header, and the bad 1BB pixel sits in the second band, behind a valid first
    // one. Trailing bytes are accepted in WKB, unlike in the serialized form.
    const struct {
        const char *name;
        Bytes wkb;
        const char *problem;  // null: accepted
    } cases[] = {
        {"accepted", WkbBuilder(WKB_BIG_ENDIAN).header(header(1, 1, 1)).band(PT_8BUI, 0, 0, {9}).bytes, nullptr},
        {"accepted with trailing bytes", WkbBuilder(WKB_LITTLE_ENDIAN).header(header(0, 1, 1)).u8(7).bytes, nullptr},
        {"short", Bytes(60, 1), "rt_raster_from_wkb: wkb size (60)  < min size (61)"},
        {"pixel out of range",
         WkbBuilder(WKB_LITTLE_ENDIAN).header(header(2, 1, 1)).band(PT_8BUI, 0, 0, {1}).band(PT_1BB, 0, 0, {2}).bytes,
         "rt_band_from_wkb: Invalid value 2 for pixel of type 1BB"},
        {"pixel type 12", WkbBuilder(WKB_LITTLE_ENDIAN).header(header(1, 1, 1)).u8(12).u8(0).u8(0).bytes,
         "rt_pixtype_name: Unknown pixeltype 12"},
    };
    for (const auto &c : cases) {
        char message[RT_PROBLEM_CAPACITY];
        const bool refused = rt_raster_wkb_problem(c.wkb.data(), static_cast<std::uint32_t>(c.wkb.size()), message);
        EXPECT_EQ(refused, c.problem != nullptr) << c.name;
        // An accepted WKB must leave an empty string in the buffer, which starts uninitialised.
        EXPECT_EQ(std::string(message), c.problem != nullptr ? c.problem : "") << c.name;
        EXPECT_EQ(AttachDiagnosticReader(nullptr), nullptr) << c.name;
    }
}

TEST(Inspect, TellsTheFormsApart)
{
    for (const Bytes &wkb : accepted_wkbs()) {
        const rt_raster_inspected fromWkb = rt_raster_inspect(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
        // The result holds a bare pointer, so it is wrapped before any assertion can leave the
        // test and leak it.
        OwnedRaster wkbRaster(fromWkb.raster);
        EXPECT_EQ(fromWkb.form, rt_form::kWkb);
        const Bytes payload = payload_of(wkb);
        const rt_raster_inspected fromPayload =
            rt_raster_inspect(payload.data(), static_cast<std::uint32_t>(payload.size()));
        OwnedRaster payloadRaster(fromPayload.raster);
        EXPECT_EQ(fromPayload.form, rt_form::kSerialized);
        ASSERT_NE(wkbRaster, nullptr);
        ASSERT_NE(payloadRaster, nullptr);
        EXPECT_EQ(serialize(wkbRaster.get()), serialize(payloadRaster.get()));
    }
    RasterHeader versioned = header(0, 1, 1);
    // The two bytes of the version differ, so reading them in the wrong order would give 0x0201.
    versioned.version = 0x0102;
    for (std::uint8_t order : {WKB_LITTLE_ENDIAN, WKB_BIG_ENDIAN}) {
        const Bytes wkb = WkbBuilder(order).header(versioned).bytes;
        const rt_raster_inspected read = rt_raster_inspect(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
        OwnedRaster raster(read.raster);
        EXPECT_EQ(read.version, 0x0102);
    }
    // Too short for either form, or long enough for a WKB header but starting with 2 or 0xFF,
    // neither of which is a byte order.
    const Bytes neither[] = {{}, {0, 0}, Bytes(64, 2), Bytes(61, 0xFF)};
    for (const Bytes &bytes : neither) {
        const rt_raster_inspected read = rt_raster_inspect(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(read.form, rt_form::kNeither);
        EXPECT_EQ(read.raster, nullptr);
    }
}

}  // namespace
