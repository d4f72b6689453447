/*
 * Checks two lookup tables used by the converter. The keyword test looks up each row of the symbol
 * table and then words that must miss; the other compares chosen Windows-1252 codes with their
 * UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "rtf/converter/rtf_keywords.h"
#include "rtf/converter/win1252_to_utf8.h"

namespace {

TEST(KeywordLookup, FindsEveryRowAndNothingElse)
{
    std::set<std::string> keywords;
    for (const RtfSymbol &row : rgsymRtf) {
        // Compares addresses, so finding a different row with an equal keyword fails too.
        EXPECT_EQ(FindRtfSymbol(row.keyword), &row) << row.keyword;
        keywords.insert(row.keyword);
    }
    EXPECT_EQ(keywords.size(), static_cast<std::size_t>(rtfSymbolCount)) << "duplicate keyword";
    // Near misses: the match must be of the whole word and its case.
    for (const char *unknown : {"", "B", "Par", "pa", "parx", "rtf", "f", "fonttb", "landscapes", "~", "x"}) {
        EXPECT_EQ(FindRtfSymbol(unknown), nullptr) << unknown;
    }
}

TEST(Win1252Table, MapsToUtf8)
{
    struct Row {
        int code;
        Win1252Utf8Row utf8;
    };
    for (const Row &row : {Row{0x80, {0xE2, 0x82, 0xAC}}, Row{0x81, {0, 0, 0}}, Row{0x8D, {0, 0, 0}},
                           Row{0x8F, {0, 0, 0}}, Row{0x90, {0, 0, 0}}, Row{0x9D, {0, 0, 0}}, Row{0x83, {0xC6, 0x92, 0}},
                           Row{0x99, {0xE2, 0x84, 0xA2}}, Row{0x9F, {0xC5, 0xB8, 0}}, Row{0xA0, {0xC2, 0xA0, 0}},
                           Row{0xE9, {0xC3, 0xA9, 0}}, Row{0xFF, {0xC3, 0xBF, 0}}}) {
        // Code 0xE9 is row 105, holding C3 A9 and a zero.
        EXPECT_EQ(Win1252ToUtf8Table[row.code - 0x80], row.utf8) << std::hex << row.code;
    }
}

}  // namespace
