/*
 * Runs a table of field instructions through HyperlinkTarget and compares each result with an
 * expected optional target. The rows cover quoting, escapes, switches, trimming and instructions
 * that yield no target.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rtf/common/hyperlink_instruction.h"

namespace {

TEST(HyperlinkTarget, TargetsOfFieldInstructions)
{
    struct Case {
        std::string instruction;
        // Without a target the result must be nullopt, not an empty string, even when quotes were
        // present but held only blanks.
        std::optional<std::string> target;
    };
    // 19 characters plus 5000 make 5019, so the row using it shows that a long target comes back
    // uncut.
    const std::string long_address = "http://example.org/" + std::string(5000, 'a');
    // Where rows carry a \l part, it follows the address after a "#", and the last \l wins:
    // "glued" then "last" gives "#last". Blanks and control bytes are expected to go from both
    // ends of a target, while inner spaces stay.
    const std::vector<Case> cases = {
        {R"(HYPERLINK "https://example.org/a b")", "https://example.org/a b"},
        {R"( hyperlink  "x" )", "x"},
        {R"(HYPERLINK http://unquoted.example)", "http://unquoted.example"},
        {R"(HYPERLINK \l "_Toc123")", "#_Toc123"},
        {R"(HYPERLINK "doc.rtf" \l "part")", "doc.rtf#part"},
        {R"(HYPERLINK \l"glued" \L "last")", "#last"},
        {R"(HYPERLINK \o "a tip" \t "_blank" "after.html")", "after.html"},
        {R"(HYPERLINK \o \l "x")", "#x"},  // a switch is no switch's argument
        {R"(HYPERLINK "C:\\Docs\\a \"b\".doc")", R"(C:\Docs\a "b".doc)"},
        {R"(HYPERLINK C:\\Docs)", R"(C:\\Docs)"},  // escapes hold inside quotes only
        {"HYPERLINK \xE2\x80\x9Chttp://x.example/a b\xE2\x80\x9D", "http://x.example/a b"},
        {"HYPERLINK \xE2\x80\x9D\\\\a \\\xE2\x80\x9D\xE2\x80\x9D\xE2\x80\x9D", "\\a \xE2\x80\x9D"},
        {"HYPERLINK \"a\xE2\x80\x9C\xE2\x80\x9D\"", "a\xE2\x80\x9C\xE2\x80\x9D"},
        {R"(HYPERLINK a"b")", "a"},
        {"HYPERLINK \" \x01http://x.example\x7F \" \\l \" top\t\"", "http://x.example#top"},
        {R"(HYPERLINK "x" \l "")", "x"},
        {R"(HYPERLINK \m "map.html" \n)", "map.html"},
        {R"(HYPERLINK "unclosed)", "unclosed"},
        {"HYPERLINK \\\u044f\u044f x", "\u044f"},  // a switch is a whole character
        {"HYPERLINK \"" + long_address + "\"", long_address},
        {R"(HYPERLINK)", std::nullopt},
        {R"(HYPERLINK "")", std::nullopt},
        {R"(HYPERLINK "  " \l " ")", std::nullopt},
        {R"(HYPERLINK \o "tip only")", std::nullopt},
        {R"(PAGE \* MERGEFORMAT)", std::nullopt},
        {R"(HYPERLINKS "x")", std::nullopt},
        {R"(\l "x")", std::nullopt},
        {R"()", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rtf_common::HyperlinkTarget(c.instruction), c.target) << c.instruction;
    }
}

}  // namespace
