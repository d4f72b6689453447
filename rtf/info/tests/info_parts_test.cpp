/*
 * Checks four helpers of the info reader on literal values, with no RTF document read: date fields
 * to ISO text, language identifiers to tags, a filled RtfInfo to JSON, and text sizes with a
 * budget to one cut length. The two larger tests walk a table of cases, where a null pointer or
 * SIZE_MAX stands for "no result" or "no cut". The tests share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rtf/info/info_fit.h"
#include "rtf/info/info_json.h"
#include "rtf/info/info_language.h"
#include "rtf/info/info_time.h"

namespace {

using rtf_info::kTextBudget;
using rtf_info::RtfDateTime;

// Missing time parts count as zero, but a missing year, month or day leaves the whole value out.
// 1900 divides by 100 and not by 400, so it has no 29 February, while 2000 has one.
TEST(InfoTime, IsoLocalDateTimes)
{
    struct Case {
        RtfDateTime time;
        const char *iso;  // nullptr: left out
    };
    const std::vector<Case> cases = {
        {{2024, 2, 29, 13, 45, 7}, "2024-02-29T13:45:07"},
        {{2024, 3, 1, {}, {}, {}}, "2024-03-01T00:00:00"},
        {{1, 1, 1, 0, 0, 0}, "0001-01-01T00:00:00"},
        {{9999, 12, 31, 23, 59, 59}, "9999-12-31T23:59:59"},
        {{2000, 2, 29, 0, 0, 0}, "2000-02-29T00:00:00"},
        {{1900, 2, 29, 0, 0, 0}, nullptr},
        {{2023, 2, 29, 0, 0, 0}, nullptr},
        {{2024, 4, 31, 0, 0, 0}, nullptr},
        {{2024, 13, 1, 0, 0, 0}, nullptr},
        {{2024, 0, 1, 0, 0, 0}, nullptr},
        {{2024, 1, 0, 0, 0, 0}, nullptr},
        {{2024, 1, 1, 24, 0, 0}, nullptr},
        {{2024, 1, 1, 0, 60, 0}, nullptr},
        {{2024, 1, 1, 0, 0, 60}, nullptr},
        {{2024, 1, 1, -1, 0, 0}, nullptr},
        {{0, 1, 1, 0, 0, 0}, nullptr},
        {{10000, 1, 1, 0, 0, 0}, nullptr},
        {{2024, 1, {}, 0, 0, 0}, nullptr},
        {{{}, 1, 1, 0, 0, 0}, nullptr},
        {{INT64_MAX, INT64_MAX, INT64_MAX, 0, 0, 0}, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> iso = rtf_info::IsoLocalDateTime(c.time);
        if (c.iso == nullptr) {
            // The streamed value is evaluated only when the expectation fails, so an empty
            // optional is not dereferenced here.
            EXPECT_FALSE(iso.has_value()) << *iso;
        } else {
            // An empty optional compares unequal to any text, so a date wrongly left out fails
            // here without being dereferenced.
            EXPECT_EQ(iso, c.iso);
        }
    }
}

TEST(InfoLanguage, TagsForLcids)
{
    EXPECT_EQ(rtf_info::LanguageTagForLcid(1033), "en-US");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(2057), "en-GB");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(1031), "de-DE");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(0x0804), "zh-CN");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(0x0404), "zh-TW");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(0x0C0A), "es-ES");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(0x042C), "az-Latn-AZ");
    EXPECT_EQ(rtf_info::LanguageTagForLcid(0x540A), "es-US");  // the last entry
    EXPECT_EQ(rtf_info::LanguageTagForLcid(0x0401), "ar-SA");  // the first
    // 0x10409 is 0x0409 (1033, en-US) with bit 16 set, so cutting the identifier to 16 bits would
    // wrongly find a tag. Likewise -1033 must not match by its magnitude.
    for (const std::int64_t none : {std::int64_t{0}, std::int64_t{0x0400}, std::int64_t{0x0800}, std::int64_t{-1033},
                                    std::int64_t{0x10409}, std::int64_t{0xFFFF}}) {
        EXPECT_EQ(rtf_info::LanguageTagForLcid(none), "") << none;
    }
}

TEST(InfoJson, EscapesWhatJsonRequires)
{
    RtfInfo info;
    info.is_rtf = true;
    // Quotes, backslashes and bytes below 0x20 need escapes; é, the slash and 0x7F must come out
    // as they are.
    info.title = "q\" b\\ \x01 \x1f \b\f\n\r\t \u00e9 / \x7f";
    info.hyperlinks = {"a\"b"};
    info.converts = false;
    info.convert_code = 4;
    info.fault_offset = 12;
    EXPECT_EQ(RtfInfoToJson(info),
              R"({"is_rtf": true, "title": "q\" b\\ \u0001 \u001f \b\f\n\r\t é / )"
              "\x7f"
              R"(", "pictures": {}, "tables": 0, "fields": 0, "hyperlinks": ["a\"b"], "complete": false, )"
              R"("converts": false, "convert_code": 4, "fault_offset": 12})");
}

// The longest texts are cut first, all to one length, the largest that
// fits; nothing is cut when the whole fits.
TEST(InfoFit, LongestTextsAreCutToOneLength)
{
    struct Case {
        std::vector<std::size_t> sizes;
        std::size_t budget;
        std::size_t longest;
    };
    // For sizes 300, 1000 and 7 with a budget of 108, the 7 stays whole and leaves 101 for two
    // texts, so each keeps 50 and one byte goes unused. SIZE_MAX means that no text is cut.
    const std::vector<Case> cases = {
        {{}, 0, SIZE_MAX},
        {{10, 20, 30}, 60, SIZE_MAX},  // exactly full
        {{10, 20, 31}, 60, 30},        // the longest gives up a byte
        {{5, 1000}, 100, 95},          // a short text stays whole
        {{300, 1000, 7}, 107, 50},     // two long ones share the room
        {{300, 1000, 7}, 108, 50},     // one byte short of 51 each
        {{40, 40, 40}, 100, 33},       // all cut: 99 bytes of 100
        {{1, 1}, 0, 0},                // no room at all
        {{kTextBudget + 1, 0}, kTextBudget, kTextBudget},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rtf_info::LongestKept(c.sizes, c.budget), c.longest) << c.budget;
    }
}

}  // namespace
