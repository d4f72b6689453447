/*
 * Tests the PNG encoder by round trip: generated samples are encoded, read back by the separate
 * decoder and compared. Encode drives a writer through its whole life, from PngBegin through the
 * rows to PngFinish, and the tests of refusals and row counts call the writer directly. All
 * writers take memory from one counting heap, whose static counters are shared by the tests. The
 * fixture resets the failure setting before each test and checks afterwards that everything
 * allocated was released.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "image/png_writer.h"
#include "image/testing/png_decoder.h"

namespace {

// Counts what is outstanding, and refuses the allocation numbered
// fail_at (counting from 1) when set.
struct CountingHeap {
    // The allocator's callbacks take no context pointer, so the counts have to be static.
    static inline long outstanding = 0;
    static inline long calls = 0;
    static inline long fail_at = 0;
    static void *Allocate(std::size_t size)
    {
        // The call is counted before it is refused, so numbering starts at 1 and a fail_at of 0
        // refuses nothing. A refused call leaves outstanding alone, as there is nothing to
        // release.
        if (++calls == fail_at)
            return nullptr;
        ++outstanding;
        return std::malloc(size);
    }
    static void Release(void *pointer)
    {
        --outstanding;
        std::free(pointer);
    }
};
const PngAllocator kHeap = {CountingHeap::Allocate, CountingHeap::Release};

// Three samples in seven copy the one before: samples 7, 8 and 9 repeat sample 6, a run of four.
// The mask keeps values within the depth, which PackPngRow needs, and a fixed seed gives the same
// samples on every run.
std::vector<std::uint16_t> RandomSamples(const PngFormat &format, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint16_t> samples(std::size_t{format.width} * format.height * PngChannels(format.color));
    // Runs of repeated values as well as noise, so that every filter wins somewhere.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>((i % 7 < 3 && i > 0 ? samples[i - 1] : random()) &
                                                ((1u << format.bit_depth) - 1));
    return samples;
}

// Writes the samples as a PNG, both compressors at `level`; the status of the first step that failed,
// or kOk with the PNG (without the header room) in *png.
PngStatus Encode(const PngFormat &format, const std::vector<std::uint16_t> &samples, int level,
                 std::vector<std::uint8_t> *png, std::size_t header_room = 0, std::size_t limit = SIZE_MAX)
{
    PngStatus status;
    PngWriter *writer = PngBegin(format, {level, level}, header_room, limit, kHeap, &status);
    if (writer == nullptr)
        return status;
    const std::size_t per_row = std::size_t{format.width} * PngChannels(format.color);
    for (std::uint32_t y = 0; y < format.height; ++y) {
        const auto row = PackPngRow(samples.data() + y * per_row, per_row, format.bit_depth);
        EXPECT_EQ(row.size(), PngRowBytes(format));
        std::memcpy(PngRow(writer), row.data(), row.size());
        status = PngWriteRow(writer);
        if (status != PngStatus::kOk) {
            // A failed row leaves the writer with the caller, so it is abandoned here; PngFinish
            // below releases it even when it fails.
            PngAbandon(writer);
            return status;
        }
    }
    std::size_t length = 0;
    std::uint8_t *bytes = PngFinish(writer, &length, &status);
    if (bytes == nullptr)
        return status;
    // The length already includes the header room, so the PNG ends at bytes + length.
    png->assign(bytes + header_room, bytes + length);
    CountingHeap::Release(bytes);
    return PngStatus::kOk;
}

class PngWriterTest : public ::testing::Test {
protected:
    // The counter is static and would otherwise carry a refusal over from an earlier test.
    void SetUp() override { CountingHeap::fail_at = 0; }
    void TearDown() override { EXPECT_EQ(CountingHeap::outstanding, 0); }
};

TEST_F(PngWriterTest, EveryColourAndDepthDecodesToItsSamples)
{
    const struct {
        PngColor color;
        std::uint8_t depth;
    } kinds[] = {{PngColor::kGrey, 1},       {PngColor::kGrey, 2},    {PngColor::kGrey, 4},
                 {PngColor::kGrey, 8},       {PngColor::kGrey, 16},   {PngColor::kGreyAlpha, 8},
                 {PngColor::kGreyAlpha, 16}, {PngColor::kRgb, 8},     {PngColor::kRgb, 16},
                 {PngColor::kRgba, 8},       {PngColor::kRgba, 16},   {PngColor::kPalette, 1},
                 {PngColor::kPalette, 2},    {PngColor::kPalette, 4}, {PngColor::kPalette, 8}};
    std::uint8_t palette[256 * 3];
    for (int i = 0; i < 256 * 3; ++i)
        palette[i] = static_cast<std::uint8_t>(i * 7);
    // Widths 5 and 33 leave padding bits at the small depths: 33 one-bit samples take 5 bytes with
    // 7 bits unused.
    const std::uint32_t sizes[][2] = {{1, 1}, {5, 3}, {33, 17}, {300, 2}};
    unsigned seed = 1;
    for (const auto &kind : kinds) {
        for (const auto &size : sizes) {
            for (int level : {0, 1, 9}) {
                PngFormat format = {size[0], size[1], kind.color, kind.depth, false, 0};
                if (kind.color == PngColor::kPalette) {
                    format.palette = palette;
                    // A full palette, 16 entries at depth 4, makes every random index valid; the
                    // decoder refuses an index past the end.
                    format.palette_entries = static_cast<std::uint16_t>(1u << kind.depth);
                }
                SCOPED_TRACE(testing::Message() << "colour " << int(kind.color) << " depth " << int(kind.depth) << " "
                                                << size[0] << "x" << size[1] << " level " << level);
                // Each combination gets its own seed, yet the sequence is the same on every run.
                const auto samples = RandomSamples(format, seed++);
                std::vector<std::uint8_t> png;
                ASSERT_EQ(Encode(format, samples, level, &png), PngStatus::kOk);
                const DecodedPng decoded = DecodePng(png.data(), png.size());
                ASSERT_EQ(decoded.error, "");
                EXPECT_EQ(decoded.width, size[0]);
                EXPECT_EQ(decoded.height, size[1]);
                EXPECT_EQ(decoded.bit_depth, kind.depth);
                EXPECT_EQ(decoded.color_type, static_cast<unsigned>(kind.color));
                EXPECT_FALSE(decoded.has_transparent_grey);
                EXPECT_EQ(decoded.samples, samples);
                // For the other colour types palette_entries is 0, so this expects no palette at
                // all.
                EXPECT_EQ(decoded.palette, std::vector<std::uint8_t>(palette, palette + 3 * format.palette_entries));
            }
        }
    }
}

TEST_F(PngWriterTest, AnImageTooLargeToCompressAtOnceStreams)
{
    // Over 4 MB of filtered rows: compressed row by row, not at once.
    const PngFormat format = {1500, 1400, PngColor::kGreyAlpha, 16, false, 0};
    // A row is 1500 pixels of 4 bytes plus a filter byte, 6001 bytes; 1400 of them make 8,401,400.
    const auto samples = RandomSamples(format, 11);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(Encode(format, samples, 1, &png, 4), PngStatus::kOk);
    const DecodedPng decoded = DecodePng(png.data(), png.size());
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.samples, samples);
}

TEST_F(PngWriterTest, TransparentGreyAndHeaderRoom)
{
    // Nine 4-bit samples end in half a byte, so padding is covered as well; 11 is within the 0 to
    // 15 that the depth allows.
    const PngFormat format = {9, 4, PngColor::kGrey, 4, true, 11};
    const auto samples = RandomSamples(format, 7);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(Encode(format, samples, 6, &png, 4), PngStatus::kOk);
    const DecodedPng decoded = DecodePng(png.data(), png.size());
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.has_transparent_grey);
    EXPECT_EQ(decoded.transparent_grey, 11);
    EXPECT_EQ(decoded.samples, samples);
}

TEST_F(PngWriterTest, RefusesFormatsPngDoesNotHave)
{
    static const std::uint8_t kThreeColours[9] = {};
    // Some entries sit just past a bound: a width of 0x80000000 is one more than PNG's largest, a
    // transparent grey of 4 needs three bits where the depth has two, and three colours are one
    // more than a 1-bit index can reach.
    const PngFormat refused[] = {
        {0, 1, PngColor::kGrey, 8, false, 0},
        {1, 0, PngColor::kGrey, 8, false, 0},
        {0x80000000u, 1, PngColor::kGrey, 8, false, 0},
        {1, 1, PngColor::kGrey, 3, false, 0},
        {1, 1, PngColor::kRgb, 4, false, 0},
        {1, 1, PngColor::kGreyAlpha, 1, false, 0},
        {1, 1, static_cast<PngColor>(3), 8, false, 0},
        {1, 1, PngColor::kGrey, 2, true, 4},
        {1, 1, PngColor::kRgb, 8, true, 0},
        {1, 1, PngColor::kPalette, 8, false, 0},  // no palette
        {1, 1, PngColor::kPalette, 1, false, 0, kThreeColours, 3},
        {1, 1, PngColor::kPalette, 16, false, 0, kThreeColours, 3},
        {1, 1, PngColor::kRgb, 8, false, 0, kThreeColours, 3},
    };
    for (const PngFormat &format : refused) {
        // Starting from kOk shows that PngBegin itself sets the reason.
        PngStatus status = PngStatus::kOk;
        EXPECT_EQ(PngBegin(format, {6, 6}, 0, SIZE_MAX, kHeap, &status), nullptr);
        EXPECT_EQ(status, PngStatus::kBadFormat);
    }
    const PngFormat format = {1, 1, PngColor::kGrey, 8, false, 0};
    // Each level is put out of range on its own. A 1 by 1 image is far too small to be streamed,
    // yet a bad streamed level must still be refused.
    for (const PngLevels levels : {PngLevels{10, 6}, PngLevels{6, 10}, PngLevels{-1, 6}, PngLevels{6, -1}}) {
        PngStatus status = PngStatus::kOk;
        EXPECT_EQ(PngBegin(format, levels, 0, SIZE_MAX, kHeap, &status), nullptr)
            << levels.whole << "/" << levels.streamed;
        EXPECT_EQ(status, PngStatus::kBadFormat);
    }
}

TEST_F(PngWriterTest, RowsMustMatchTheHeight)
{
    const PngFormat format = {2, 2, PngColor::kGrey, 8, false, 0};
    PngStatus status;
    PngWriter *writer = PngBegin(format, {6, 6}, 0, SIZE_MAX, kHeap, &status);
    ASSERT_NE(writer, nullptr);
    std::memset(PngRow(writer), 0, 2);
    ASSERT_EQ(PngWriteRow(writer), PngStatus::kOk);
    std::size_t length = 0;
    // One row of two was written. The refusal still releases the writer, so it is not abandoned
    // and the variable can be reused.
    EXPECT_EQ(PngFinish(writer, &length, &status), nullptr);
    EXPECT_EQ(status, PngStatus::kBadFormat);

    writer = PngBegin(format, {6, 6}, 0, SIZE_MAX, kHeap, &status);
    for (int y = 0; y < 2; ++y)
        ASSERT_EQ(PngWriteRow(writer), PngStatus::kOk);
    // A third row for a height of two is refused, but the writer remains the caller's to release.
    EXPECT_EQ(PngWriteRow(writer), PngStatus::kBadFormat);
    PngAbandon(writer);
}

TEST_F(PngWriterTest, TheLimitBoundsTheResult)
{
    // Noise at level 0 cannot come out shorter than its samples.
    const PngFormat format = {64, 64, PngColor::kRgb, 8, false, 0};
    const auto samples = RandomSamples(format, 3);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(Encode(format, samples, 0, &png), PngStatus::kOk);
    // The limit counts the header room, so the smallest one that works is the PNG's length plus 4.
    const std::size_t exact = png.size() + 4;
    EXPECT_EQ(Encode(format, samples, 0, &png, 4, exact), PngStatus::kOk);
    EXPECT_EQ(Encode(format, samples, 0, &png, 4, exact - 1), PngStatus::kTooLarge);
    // The samples alone are 64 * 64 * 3 = 12288 bytes, so this limit is exceeded by far, not by a
    // single byte as above.
    EXPECT_EQ(Encode(format, samples, 0, &png, 4, 100), PngStatus::kTooLarge);
}

TEST_F(PngWriterTest, EveryRefusedAllocationIsOutOfMemoryAndLeaksNothing)
{
    const PngFormat format = {200, 50, PngColor::kRgba, 8, false, 0};
    const auto samples = RandomSamples(format, 5);
    std::vector<std::uint8_t> reference;
    ASSERT_EQ(Encode(format, samples, 6, &reference), PngStatus::kOk);
    // Refuses the first allocation, then the second, and so on, until a run makes fewer
    // allocations than fail_at and succeeds.
    for (long fail_at = 1;; ++fail_at) {
        // Numbering must restart for each run, as the reference encoding and earlier passes have
        // already advanced the count.
        CountingHeap::calls = 0;
        CountingHeap::fail_at = fail_at;
        std::vector<std::uint8_t> png;
        const PngStatus status = Encode(format, samples, 6, &png);
        // Checked on every pass, so that a leak is reported with the allocation that caused it.
        ASSERT_EQ(CountingHeap::outstanding, 0) << "allocation " << fail_at;
        if (status == PngStatus::kOk) {
            EXPECT_EQ(png, reference);
            // Success at 5 or later means at least four allocations were each refused in turn; an
            // earlier one would mean the heap was hardly used.
            EXPECT_GT(fail_at, 4);
            break;
        }
        ASSERT_EQ(status, PngStatus::kOutOfMemory) << "allocation " << fail_at;
    }
}

}  // namespace
