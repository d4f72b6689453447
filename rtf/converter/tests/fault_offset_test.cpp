// Where a failed conversion found its fault, and that asking for it changes
// no result.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtf/converter/rtf_converter.h"
#include "rtf/converter/tests/conversion_harness.h"

namespace {

// Runs each document twice, without and with a place for the offset, and expects the same code
// from both.
TEST(FaultOffset, NamesTheByteOrTheEnd)
{
    struct Case {
        std::string document;
        std::int32_t limit;
        std::int32_t code;
        // Counted from zero. For a bad byte it is that byte's position, `g` at 10 in `{\rtf1
        // \'4g}`; for input that ends too soon it is the document's length.
        std::uint64_t offset;
    };
    const std::vector<Case> cases = {
        {"{\\rtf1 a}}", rtfNoLimit, ecCloseWithoutOpen, 9},
        {"}", rtfNoLimit, ecCloseWithoutOpen, 0},
        {"{\\rtf1 a", rtfNoLimit, ecGroupOpenAtEnd, 8},
        {"{\\rtf1 abcdefghijklmno", 16, ecGroupOpenAtEnd, 22},
        {"{\\rtf1 \\'4g}", rtfNoLimit, ecBadHexDigit, 10},
        {"{\\rtf1 \\'\n4G}", rtfNoLimit, ecBadHexDigit, 11},
        {"abc\\", rtfNoLimit, ecEscapeAtEnd, 4},
        {"abc\\foo-", rtfNoLimit, ecEscapeAtEnd, 8},
        {"{\\rtf1 ok}", rtfNoLimit, ecSuccess, 0},
        {"{\\rtf1 abcdefghijklmno", 5, ecSuccess, 0},
    };
    for (const Case &c : cases) {
        const ConversionResult plain = RunConversion(c.document, c.limit);
        std::vector<char> buffer(c.document.begin(), c.document.end());
        // Room for the four bytes of the suffix and the terminating zero, which can follow a text
        // as long as the document.
        buffer.resize(c.document.size() + 5, '\0');
        const std::uint64_t length = c.document.size();
        // Larger than any offset in the table. Zero would not do, since the lone `}` reports its
        // fault at 0.
        std::uint64_t offset = 123456;
        const std::int32_t code = ConvertRtf(
            buffer.data(), length, c.limit,
            RtfConversionHost{{nullptr, nullptr, 0}, {nullptr, nullptr, nullptr}, nullptr, nullptr}, &offset);
        EXPECT_EQ(code, c.code) << c.document;
        EXPECT_EQ(code, plain.code) << c.document;
        // A cut counts as success: with limit 5 the unclosed group is never reported, so no offset
        // is written.
        if (code == ecSuccess) {
            EXPECT_EQ(std::string(buffer.data()), plain.text) << c.document;
            EXPECT_EQ(offset, 123456u) << "untouched on success: " << c.document;
        } else {
            EXPECT_EQ(offset, c.offset) << c.document;
        }
    }
}

}  // namespace
