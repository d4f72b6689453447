// Code pages decode the same whatever the process decoded before: after
// hundreds of other pages, with a table that must evict at every switch,
// and through the general reader as through the inline one.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "rtf/text/tests/rtf_to_text_test_support.h"
#include "rtf/text/text_codepage.h"

namespace {

std::string Hex(int byte)
{
    static const char digits[] = "0123456789abcdef";
    return std::string("\\'") + digits[byte >> 4] + digits[byte & 15];
}

const int kDoubleBytePages[] = {932, 936, 949, 950};

// Every byte from 0x80 up as an escape, then, for double-byte pages, lead
// bytes with trails across the trail range.
std::string PageDocument(int page, const std::string &separator = "")
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg" + std::to_string(page) + " ";
    for (int byte = 0x80; byte < 0x100; ++byte)
        rtf += Hex(byte) + " ";
    for (const int double_byte : kDoubleBytePages) {
        if (double_byte != page)
            continue;
        for (int lead = 0x81; lead < 0xFF; ++lead) {
            for (const int trail : {0x40, 0x5B, 0x7E, 0x80, 0xA1, 0xB0, 0xFE})
                rtf += Hex(lead) + separator + Hex(trail);
            rtf += "A";
        }
    }
    return rtf + "}";
}

std::vector<std::string> Probes()
{
    std::vector<std::string> probes;
    for (const int page : {874,  932,  936,  949,   950, 1250, 1251, 1252,  1253,  1254, 1255,
                           1256, 1257, 1258, 10000, 437, 850,  866,  20866, 28595, 1361, 4242}) {
        probes.push_back(PageDocument(page));
    }
    probes.push_back("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 C;}{\\f2\\fcharset128 "
                     "J;}{\\f3\\cpg1253 G;}}"
                     "\\'e0\\f1\\'e0{\\f2\\'82\\'a0\\'b1}\\f3\\'e1\\plain\\'e1 \xcf\xf0}");
    return probes;
}

TEST(CodePageTable, ResultsDoNotDependOnEarlierCalls)
{
    rtf_text::CodePageTable fresh(64);
    RtfReaderOptions with_fresh;
    with_fresh.code_pages = &fresh;
    const std::vector<std::string> probes = Probes();
    std::vector<std::string> expected;
    for (const std::string &probe : probes)
        expected.push_back(Extract(probe, 0, with_fresh));

    // Hundreds of distinct pages through the process's table, known and not.
    for (int page = 1; page <= 1400; page += 3)
        Extract("{\\rtf1\\ansicpg" + std::to_string(page) + " \\'e9\\'82\\'a0}");
    for (int page = 28591; page <= 28606; ++page)
        Extract("{\\rtf1\\ansicpg" + std::to_string(page) + " \\'e9}");

    rtf_text::CodePageTable tiny(1);
    RtfReaderOptions with_tiny;
    with_tiny.code_pages = &tiny;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(Extract(probes[i]), expected[i]) << "process table, probe " << i;
        EXPECT_EQ(Extract(probes[i], 0, with_tiny), expected[i]) << "one-page table, probe " << i;
    }
    // An unknown page is always Windows-1252.
    EXPECT_EQ(Extract(PageDocument(4242)), Extract(PageDocument(1252)));
    EXPECT_NE(Extract(PageDocument(1251)), Extract(PageDocument(1252)));
}

// The inline reader takes a lead byte with its trail; a line break between
// them sends both through the general reader, which must agree.
TEST(CodePageTable, DoubleBytePairsReadTheSameEitherWay)
{
    for (const int page : kDoubleBytePages) {
        EXPECT_EQ(Extract(PageDocument(page)), Extract(PageDocument(page, "\r\n"))) << page;
    }
}

// Each pair that iconv maps gives iconv's character.
TEST(CodePageTable, PairsAreWhatIconvSays)
{
    for (const int page : kDoubleBytePages) {
        const iconv_t converter = iconv_open("UTF-8", ("CP" + std::to_string(page)).c_str());
        ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << page;
        int mapped = 0;
        for (int lead = 0x81; lead < 0xFF; lead += 5) {
            for (int trail = 0x40; trail < 0xFF; trail += 7) {
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char converted[16];
                char *in = pair;
                char *out = converted;
                std::size_t in_left = 2;
                std::size_t out_left = sizeof converted;
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1))
                    continue;
                const std::string expected(converted, sizeof converted - out_left);
                EXPECT_EQ(Extract("{\\rtf1\\ansicpg" + std::to_string(page) + " " + Hex(lead) + Hex(trail) + "}"),
                          expected)
                    << page << " " << lead << " " << trail;
                ++mapped;
            }
        }
        iconv_close(converter);
        EXPECT_GT(mapped, 100) << page;
    }
}

}  // namespace
