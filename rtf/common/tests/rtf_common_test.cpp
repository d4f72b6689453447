/*
 * Checks the shared byte helpers against results worked out by other means: literal tables for
 * UTF-8, plain comparisons for the SSE2 masks, a shifted load for PackBytes and a hand-laid table
 * for the keyword index. Multi-byte output that the encoder gets right is also measured by the
 * validator, so the two must agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "rtf/common/byte_scan.h"
#include "rtf/common/keyword_index.h"
#include "rtf/common/utf8.h"

namespace {

const unsigned char *Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

TEST(Utf8SequenceLength, AcceptsExactlyTheWellFormedSequences)
{
    struct Case {
        std::string_view bytes;
        std::size_t length;
    };
    // Rows sit on both sides of each boundary: E0 A0 80 is U+0800, while E0 9F BF would be an
    // overlong U+07FF. Likewise F4 8F BF BF is U+10FFFF and F4 90 80 80 lies just past it.
    const Case cases[] = {
        {"\xC2\x80", 2},         {"\xC1\xBF", 0},         {"\xDF\xBF", 2},         {"\xC3(", 0},
        {"\xE0\xA0\x80", 3},     {"\xE0\x9F\xBF", 0},     {"\xED\x9F\xBF", 3},     {"\xED\xA0\x80", 0},
        {"\xEF\xBF\xBF", 3},     {"\xE2\x82", 0},         {"\xF0\x90\x80\x80", 4}, {"\xF0\x8F\xBF\xBF", 0},
        {"\xF4\x8F\xBF\xBF", 4}, {"\xF4\x90\x80\x80", 0}, {"\xF5\x80\x80\x80", 0}, {"\xF0\x9F\x98", 0},
        {"\x80\x80", 0},
    };
    for (const Case &c : cases) {
        // The end pointer comes from the view's size, so a cut sequence such as E2 82 must be
        // refused by its length.
        EXPECT_EQ(rtf_common::Utf8SequenceLength(Bytes(c.bytes), Bytes(c.bytes) + c.bytes.size()), c.length)
            << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(EncodeUtf8, WritesEachFormAtItsBoundariesAndTheCheckTakesItWhole)
{
    struct Case {
        char32_t codePoint;
        std::string_view bytes;
    };
    const Case cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case &c : cases) {
        char out[4] = {};
        const std::size_t length = rtf_common::EncodeUtf8(c.codePoint, out);
        EXPECT_EQ(std::string_view(out, length), c.bytes) << std::hex << std::uint32_t{c.codePoint};
        // One-byte forms are left out because Utf8SequenceLength returns 0 for an ASCII lead.
        if (length > 1) {
            EXPECT_EQ(rtf_common::Utf8SequenceLength(Bytes(c.bytes), Bytes(c.bytes) + length), length);
        }
    }
}

#if defined(__SSE2__)
// Every byte value at every position of a block, against the byte tests.
TEST(BlockMasks, AgreeWithTheByteTestsForEveryByte)
{
    // Sixteen blocks run through 0 to 255 in order; '\\' (0x5C) is byte 12 of the block that
    // starts at 0x50.
    for (int first = 0; first < 256; first += 16) {
        unsigned char block[16];
        for (int i = 0; i < 16; ++i)
            block[i] = static_cast<unsigned char>(first + i);
        const __m128i loaded = rtf_common::LoadBlock(block);
        const int letters = rtf_common::AsciiLetterMask(loaded);
        const int markup = rtf_common::ByteSetMask<'\\', '{', '}', '\0'>(loaded);
        const int high = rtf_common::HighByteMask(loaded);
        // Bit i of a mask answers for byte i. In the block from 0x70, '{' and '}' set bits 11 and
        // 13, so markup is 0x2800.
        for (int i = 0; i < 16; ++i) {
            const unsigned char byte = block[i];
            EXPECT_EQ((letters >> i) & 1, rtf_common::IsAsciiLetter(byte) ? 1 : 0) << int{byte};
            // The line above takes IsAsciiLetter as its reference, so that function is itself
            // checked against the plain ranges here.
            EXPECT_EQ(rtf_common::IsAsciiLetter(byte), (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'));
            EXPECT_EQ((markup >> i) & 1, byte == '\\' || byte == '{' || byte == '}' || byte == 0 ? 1 : 0) << int{byte};
            EXPECT_EQ((high >> i) & 1, byte >= 0x80 ? 1 : 0) << int{byte};
        }
    }
}
#endif

TEST(PackBytes, IsTheMaskedLittleEndianLoadOfTheFirstEightBytes)
{
    const unsigned char letters[] = "abcdefghijkl";
    std::uint64_t loaded = 0;
    // Going from index 7 down leaves 'a' in the lowest byte on a machine of either byte order.
    for (int i = 7; i >= 0; --i)
        loaded = loaded << 8 | letters[i];
    // Counts 9 to 12 go past the word's eight bytes but stay inside the twelve letters.
    for (std::size_t count = 0; count <= 12; ++count) {
        EXPECT_EQ(rtf_common::PackBytes(letters, count), rtf_common::LowBytes(loaded, count)) << count;
    }
    static_assert(rtf_common::PackBytes("par", 3) == 0x726170);
}

struct Row {
    std::size_t home;
};

TEST(LayOutKeywordIndex, ProbesOnFromTheHomeSlotAndWrapsAround)
{
    static constexpr Row rows[] = {{2}, {2}, {3}, {7}, {7}};
    constexpr auto layout = rtf_common::LayOutKeywordIndex<8>(rows, [](const Row &row) { return row.home; });
    // Row 1 finds slot 2 taken and moves to 3, which pushes row 2 to 4; row 4 finds 7 taken and
    // wraps to 0. Empty slots hold -1.
    const std::int16_t expected[8] = {4, -1, 0, 1, 2, -1, -1, 3};
    for (std::size_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(layout.rowAt[slot], expected[slot]) << slot;
    EXPECT_EQ(layout.longestProbe, 1u);

    constexpr auto ownSlots = rtf_common::LayOutKeywordIndex<8>(rows, [](const Row &) { return std::size_t{0}; });
    // With one shared home the rows fill slots 0 to 4, so the last is four steps away.
    EXPECT_EQ(ownSlots.longestProbe, 4u);
}

}  // namespace
