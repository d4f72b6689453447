// Word-processor output against the structure of the source it was made
// from. The RTF fixtures were written by LibreOffice (from the .fodt) and
// pandoc (from the .md); what is expected below is read off those sources.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "rtf/html/tests/rtf_to_html_test_support.h"

namespace {

// A file that cannot be opened fails the test without ending it: the result is then an empty
// string, and the comparisons made with it run on. Binary mode keeps every byte of the RTF and the
// picture as stored.
std::string ReadFixture(const std::string &name)
{
    std::ifstream file(std::string(RTF_HTML_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The rendering without inline marks, for checks of the block structure.
std::string Blocks(const std::string &html)
{
    // The pattern takes bare tags alone, so <a href=...>, <img ...> and block tags with a style
    // attribute stay. The footnote's <sup> goes too, which is why that reference is looked for in
    // the unstripped html.
    return std::regex_replace(html, std::regex("</?(b|i|u|s|sup|sub)>"), "");
}

// Encodes the fixture picture here, apart from the writer under test, so that the expected data
// URL does not rest on the writer's own encoder.
std::string Base64Picture()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string png = ReadFixture("picture.png");
    std::string out;
    for (std::size_t i = 0; i < png.size(); i += 3) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise spread its
        // sign over the upper bits, and triple >> 18 would no longer be an index below 64.
        unsigned triple = static_cast<unsigned char>(png[i]) << 16;
        if (i + 1 < png.size())
            triple |= static_cast<unsigned char>(png[i + 1]) << 8;
        if (i + 2 < png.size())
            triple |= static_cast<unsigned char>(png[i + 2]);
        out += kAlphabet[triple >> 18];
        out += kAlphabet[(triple >> 12) & 63];
        // One byte left over gives two characters and "==", two give three and "=". With 4 bytes
        // the last round has i = 3, and both 4 < 4 and 5 < 4 fail, so both places are padded.
        out += i + 1 < png.size() ? kAlphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < png.size() ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

void ExpectContains(const std::string &html, const std::string &part, const char *fixture)
{
    // The check does not stop the test, so one run reports each part that is lacking, with the
    // fixture's name to tell the loop rounds apart.
    EXPECT_NE(html.find(part), std::string::npos) << fixture << " lacks " << part << "\nin " << html;
}

TEST(RtfToHtmlFidelity, BothWritersKeepHeadingsMarksLinksScriptsPicturesAndFootnotes)
{
    for (const char *fixture : {"html_fidelity_libreoffice.rtf", "html_fidelity_pandoc.rtf"}) {
        const std::string html = Render(ReadFixture(fixture));
        const std::string blocks = Blocks(html);
        ExpectContains(blocks, "<h1>Quarterly report</h1>", fixture);
        for (const char *heading : {"<h2>Links and scripts</h2>", "<h2>Lists</h2>", "<h2>Table</h2>"})
            ExpectContains(blocks, heading, fixture);
        for (const char *mark :
             {"<b>strong words</b>", "<i>slanted words</i>", "<u>underlined words</u>", "<s>struck words</s>"})
            ExpectContains(html, mark, fixture);
        // The ampersand of the address has to arrive as &amp;, since it stands in an attribute
        // value.
        ExpectContains(blocks, "<a href=\"https://example.org/report?year=2024&amp;q=1\">full report</a>", fixture);
        ExpectContains(html, "Café déjà vu; Съешь ещё булок; Ξεσκεπάζω ψυχοφθόρα; 日本語のテキスト。", fixture);
        ExpectContains(html,
                       "The figure <img src=\"data:image/png;base64," + Base64Picture() +
                           "\" alt=\"\" width=\"48\" height=\"24\"> shows",
                       fixture);
        ExpectContains(html, "A claim with a source<sup><a href=\"#fn1\" id=\"fnref1\">1</a></sup> ends here.",
                       fixture);
        // The $ holds the note list to the very end of the rendering. A no-break space (two bytes
        // in UTF-8) or a tab may come before the note's text, left from what separates it from its
        // number.
        EXPECT_TRUE(std::regex_search(
            html, std::regex("<ol><li id=\"fn1\"><p>(\xC2\xA0|\t)?The source of the claim\\.</p></li></ol>$")))
            << fixture << html;
    }
}

TEST(RtfToHtmlFidelity, LibreOfficeListsTablesAndAlignment)
{
    const std::string html = Render(ReadFixture("html_fidelity_libreoffice.rtf"));
    const std::string blocks = Blocks(html);
    // The numbered list has to sit inside the li of Apples, before that closes; a list placed
    // directly in the ul would not be valid HTML.
    ExpectContains(blocks, "<ul><li>Apples<ol><li>Green ones</li><li>Red ones</li></ol></li><li>Pears</li></ul>",
                   "libreoffice");
    // The second row has two cells only, because its third column is covered by the rowspan of
    // Total.
    ExpectContains(blocks,
                   "<table><tr><td colspan=\"2\"><p>Region and quarter</p></td><td rowspan=\"2\"><p>Total</p></td></tr>"
                   "<tr><td><p>North</p></td><td><p>Q1</p></td></tr></table>",
                   "libreoffice");
    ExpectContains(blocks, "<p style=\"text-align:center\">Café", "libreoffice");
}

TEST(RtfToHtmlFidelity, LibreOfficeNestedTable)
{
    ExpectContains(
        Render(ReadFixture("html_nested_libreoffice.rtf")),
        "<table><tr><td><p>Outer one</p><table><tr><td><p>Inner a</p></td><td><p>Inner b</p></td></tr></table>"
        "<p>After inner</p></td><td><p>Outer two</p></td></tr></table><p>Below</p>",
        "libreoffice nested");
}

// pandoc writes list items as paragraphs with their bullet or number as
// text, and tables without merged cells.
TEST(RtfToHtmlFidelity, PandocListsAndTables)
{
    const std::string blocks = Blocks(Render(ReadFixture("html_fidelity_pandoc.rtf")));
    // The three escaped bytes are the bullet U+2022 in UTF-8.
    ExpectContains(blocks, "<p>\xE2\x80\xA2\tApples</p><p>1.\tGreen ones</p>", "pandoc");
    ExpectContains(blocks,
                   "<table><tr><td><p>Region</p></td><td><p>Quarter</p></td><td><p>Total</p></td></tr>"
                   "<tr><td><p>North</p></td><td><p>Q1</p></td><td><p>10</p></td></tr></table>",
                   "pandoc");
}

// A document stored as bytes renders as its text form wherever a text value
// could hold it; raw bytes of its code page, which a text value cannot, are
// read by that page.
TEST(RtfToHtmlFidelity, BytesFormAgainstTextForm)
{
    for (const char *fixture : {"html_fidelity_libreoffice.rtf", "html_fidelity_pandoc.rtf"}) {
        const std::string document = ReadFixture(fixture);
        EXPECT_EQ(Render(document, RtfInputForm::kBytes), Render(document)) << fixture;
    }
    const std::string raw = "{\\rtf1\\ansi\\ansicpg1251 \xCF\xF0\xE8\xE2\xE5\xF2 \xD0\x9F}";
    // As bytes, everything is read by code page 1251, so D0 9F gives two letters, U+0420 and
    // U+045F.
    EXPECT_EQ(Render(raw, RtfInputForm::kBytes), "<p>\u041f\u0440\u0438\u0432\u0435\u0442 \u0420\u045f</p>");
    // As text, D0 9F is valid UTF-8 for the one letter U+041F. The six bytes before it form no
    // valid UTF-8 sequence and still come out by the code page, so the first word is the same in
    // both forms.
    EXPECT_EQ(Render(raw), "<p>\u041f\u0440\u0438\u0432\u0435\u0442 \u041f</p>");
}

}  // namespace
