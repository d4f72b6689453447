// The styled rendering: what each property of a document's look becomes,
// the stylesheet's layers, and hostile tables and numbers, whose CSS must
// keep to the validator's grammar (Render checks every result with it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rtf/html/tests/rtf_to_html_test_support.h"

namespace {

struct Case {
    const char *name;
    const char *rtf;
    std::string html;
};

// The wrapper of a document that sets no defaults, and a paragraph with no
// spacing of its own.
const std::string kDiv = "<div style=\"font-size:12pt\">";
const std::string kP = "<p style=\"margin-top:0pt;margin-bottom:0pt\">";

std::string InDiv(const std::string &html)
{
    return kDiv + html + "</div>";
}

class StyledTable : public ::testing::TestWithParam<Case> {};

TEST_P(StyledTable, Renders)
{
    const Case &c = GetParam();
    EXPECT_EQ(RenderStyled(c.rtf), c.html) << c.rtf;
    // The plain rendering carries the same text.
    EXPECT_EQ(TextOf(Render(c.rtf)), TextOf(c.html)) << c.rtf;
}

std::string CaseName(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

const Case kCharacters[] = {
    {"ColorsAndBackgrounds",
     R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red {\cf2 blue}{\highlight2 back}{\chcbpat1\cf0 b}\cf0 auto})",
     InDiv(kP + "<span style=\"color:#ff0000\">red </span><span style=\"color:#0000ff\">blue</span>"
                "<span style=\"color:#ff0000;background-color:#0000ff\">back</span>"
                "<span style=\"background-color:#ff0000\">b</span>auto</p>")},
    {"SizesInPoints", R"({\rtf1\fs24 same\fs23 half\fs-5 ignored\fs0 too\fs99999999999 capped})",
     InDiv(kP + "same<span style=\"font-size:11.5pt\">halfignoredtoo</span><span "
                "style=\"font-size:1638pt\">capped</span></p>")},
    // Only names of letters, digits, spaces and hyphens are written; the
    // generic family stays when the name is refused.
    {"FontNamesSanitized",
     R"({\rtf1\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Ari\'e9l;}{\f2\fmodern x";background:url(a);}{\f3\fnil\u1046? Z;}{\f4\fscript 'q';}{\f5\fdecor  Old-Style 2 ;}{\f6\fnil Sym\{bol;}})"
     R"(\f1 a\f2 b\f3 c\f4 d\f5 e\f6 f\f0 g\f99 h})",
     "<div style=\"font-family:&#39;Times New Roman&#39;,serif;font-size:12pt\">" + kP +
         "<span style=\"font-family:sans-serif\">a</span><span style=\"font-family:monospace\">b</span>c"
         "<span style=\"font-family:cursive\">d</span><span style=\"font-family:&#39;Old-Style "
         "2&#39;,fantasy\">e</span>"
         "fgh</p></div>"},
    {"CapitalsAndUnderlines", R"({\rtf1 {\caps c}{\scaps s}{\uldb d}{\ulwave w}{\ul u}{\uld t}{\uldb\ulnone n}})",
     InDiv(kP + "<span style=\"text-transform:uppercase\">c</span><span style=\"font-variant:small-caps\">s</span>"
                "<span style=\"text-decoration-line:underline;text-decoration-style:double\">d</span>"
                "<span style=\"text-decoration-line:underline;text-decoration-style:wavy\">w</span><u>u</u>"
                "<span style=\"text-decoration-line:underline;text-decoration-style:dotted\">t</span>n</p>")},
    // A right-to-left run takes the associated weight, slant, size and font;
    // a left-to-right one its own; \dbch text the East Asian font.
    {"AssociatedProperties",
     R"({\rtf1{\fonttbl{\f0 A;}{\f1 B;}{\f2 C;}}\f0\rtlch\ab\afs28\af1 arabic\ltrch latin {\rtlch\ai0\i plain}{\rtlch\ab0\b x}\loch\f0\dbch\af2 y\loch z})",
     InDiv(kP +
           "<span style=\"font-size:14pt;font-family:&#39;B&#39;\"><b>arabic</b></span>"
           "<span style=\"font-family:&#39;A&#39;\">latin </span>"
           "<span style=\"font-size:14pt;font-family:&#39;B&#39;\"><b>plain</b>x</span>"
           "<span style=\"font-family:&#39;C&#39;\">y</span><span style=\"font-family:&#39;A&#39;\">z</span></p>")},
    {"RightToLeftWithoutAssociatedPropertiesKeepsItsOwn", R"({\rtf1\rtlch\b\fs28 bold})",
     InDiv(kP + "<span style=\"font-size:14pt\"><b>bold</b></span></p>")},
    {"PlainResetsTheLook", R"({\rtf1{\colortbl;\red1\green2\blue3;}\cf1\fs30\caps a\plain b})",
     InDiv(kP + "<span style=\"color:#010203;font-size:15pt;text-transform:uppercase\">a</span>b</p>")},
};
INSTANTIATE_TEST_SUITE_P(Characters, StyledTable, ::testing::ValuesIn(kCharacters), CaseName);

const Case kParagraphs[] = {
    {"IndentsAndSpacing", R"({\rtf1\pard\li720\fi-360\sb120\sa240 x\par\pard\ri1440\qc y\par})",
     InDiv("<p style=\"margin-top:6pt;margin-bottom:12pt;margin-left:36pt;text-indent:-18pt\">x</p>"
           "<p style=\"text-align:center;margin-top:0pt;margin-bottom:0pt;margin-right:72pt\">y</p>")},
    {"LineSpacing", R"({\rtf1\pard\sl360\slmult1 m\par\pard\sl-240 e\par\pard\sl300\slmult0 a\par})",
     InDiv("<p style=\"margin-top:0pt;margin-bottom:0pt;line-height:1.5\">m</p>"
           "<p style=\"margin-top:0pt;margin-bottom:0pt;line-height:12pt\">e</p>"
           "<p style=\"margin-top:0pt;margin-bottom:0pt;line-height:15pt\">a</p>")},
    {"AutoSpacing", R"({\rtf1\pard\sbauto1\sb100\saauto1\sa100 x\par})",
     InDiv("<p style=\"margin-top:14pt;margin-bottom:14pt\">x</p>")},
    // \lin and \rin are on the side lines begin: the right in a right-to-left paragraph.
    {"RightToLeftParagraphs", R"({\rtf1\pard\rtlpar\lin720 r\par\pard\ltrpar\lin720\rin360 l\par})",
     InDiv("<p style=\"margin-top:0pt;margin-bottom:0pt;margin-right:36pt\" dir=\"rtl\">r</p>"
           "<p style=\"margin-top:0pt;margin-bottom:0pt;margin-left:36pt;margin-right:18pt\">l</p>")},
    {"HugeAndNegativeLengths", R"({\rtf1\pard\li-99999999999\ri99999999\sb-40\fi2147483648\sl-2147483648 h\par})",
     InDiv("<p style=\"margin-top:0pt;margin-bottom:0pt;margin-left:-1584pt;margin-right:1584pt;text-indent:1584pt;"
           "line-height:1584pt\">h</p>")},
    {"ParagraphShading", R"({\rtf1{\colortbl;\red255\green255\blue0;}\pard\cbpat1 s\par})",
     InDiv("<p style=\"margin-top:0pt;margin-bottom:0pt;background-color:#ffff00\">s</p>")},
};
INSTANTIATE_TEST_SUITE_P(Paragraphs, StyledTable, ::testing::ValuesIn(kParagraphs), CaseName);

const Case kStylesheet[] = {
    // A paragraph style's character look lies under the text's own and ends
    // with the paragraph; \sbasedon chains add up; a character style is the
    // text's own; a chain that loops ends. Style 0's size is the wrapper's.
    {"Styles",
     R"({\rtf1{\colortbl;\red0\green0\blue255;\red255\green0\blue255;})"
     R"({\stylesheet{\s0\fs22 Normal;}{\s1\sbasedon0\b\cf1\fs32\sb240\sa120 heading 1;}{\s2\sbasedon1\i\fs28 heading 2;})"
     R"({\*\cs10\additive\cf2\ul Strong;}{\s3\sbasedon4 Loop A;}{\s4\sbasedon3\fs40 Loop B;}})"
     R"(\pard\s1 Title {\cf0 plain}\par\pard\s2 Sub\par\pard body {\cs10 strong} text\par\pard\s3 loop\par})",
     "<div style=\"font-size:11pt\"><h1 style=\"font-size:11pt;font-weight:normal;margin-top:12pt;margin-bottom:6pt\">"
     "<span style=\"color:#0000ff;font-size:16pt\"><b>Title </b></span><span "
     "style=\"font-size:16pt\"><b>plain</b></span></h1>"
     "<h2 style=\"font-size:11pt;font-weight:normal;margin-top:12pt;margin-bottom:6pt\">"
     "<span style=\"color:#0000ff;font-size:14pt\"><b><i>Sub</i></b></span></h2>" +
         kP + "body <span style=\"color:#ff00ff\"><u>strong</u></span> text</p>" + kP +
         "<span style=\"font-size:20pt\">loop</span></p></div>"},
    // An entry that names no number is style 0, as word processors write
    // Normal.
    {"EntryWithoutNumberIsStyleZero", R"({\rtf1{\stylesheet{\fs20 Normal;}{\*\cs10\fs28 Big;}}\pard a {\cs10 b}\par})",
     "<div style=\"font-size:10pt\">" + kP + "a <span style=\"font-size:14pt\">b</span></p></div>"},
    {"DocumentDefaults",
     R"({\rtf1{\*\defchp\fs20\f1}{\*\defpap\sa200\sl276\slmult1}{\fonttbl{\f0\froman Times;}{\f1\fswiss Calibri;}}\f1 one\par\pard two\par})",
     "<div style=\"font-family:&#39;Calibri&#39;,sans-serif;font-size:10pt\">"
     "<p style=\"margin-top:0pt;margin-bottom:10pt;line-height:1.15\">one</p>"
     "<p style=\"margin-top:0pt;margin-bottom:10pt;line-height:1.15\">two</p></div>"},
};
INSTANTIATE_TEST_SUITE_P(Stylesheet, StyledTable, ::testing::ValuesIn(kStylesheet), CaseName);

// A level's number format, first number, bullet character and indent; an
// item's own indent (\li) before the level's, less that of the item around it.
const Case kLists[] = {
    {"LevelLooks",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc1\levelstartat3{\leveltext\'02\'00.;}\fi-360\li720})"
     R"({\listlevel\levelnfc23{\leveltext\'01o;}\fi-360\li1440}\listid5}{\list{\listlevel\levelnfc23{\leveltext\'01\u9642 ?;}\li360}\listid6}})"
     R"({\*\listoverridetable{\listoverride\listid5\listoverridecount0\ls1}{\listoverride\listid6\listoverridecount0\ls2}})"
     R"(\pard\ls1\ilvl0\fi-360\li720 three\par\pard\ls1\ilvl1 circle\par\pard\ls1\li1080 four\par\pard\ls2 square\par})",
     InDiv("<ol style=\"margin-top:0pt;margin-bottom:0pt;padding-left:0pt;list-style-type:upper-roman\" start=\"3\">"
           "<li style=\"margin-top:0pt;margin-bottom:0pt;margin-left:36pt\">three"
           "<ul style=\"margin-top:0pt;margin-bottom:0pt;padding-left:0pt;list-style-type:circle\">"
           "<li style=\"margin-top:0pt;margin-bottom:0pt;margin-left:36pt\">circle</li></ul></li>"
           "<li style=\"margin-top:0pt;margin-bottom:0pt;margin-left:54pt\">four</li></ol>"
           "<ul style=\"margin-top:0pt;margin-bottom:0pt;padding-left:0pt;list-style-type:square\">"
           "<li style=\"margin-top:0pt;margin-bottom:0pt;margin-left:18pt\">square</li></ul>")},
    // A list's levels count wherever its \listid stands in it.
    {"LevelsAfterTheListId",
     R"({\rtf1{\*\listtable{\list\listid5{\listlevel\levelnfc4{\leveltext\'02\'00.;}}}})"
     R"({\*\listoverridetable{\listoverride\listid5\ls1}}\pard\ls1 a\par})",
     InDiv("<ol style=\"margin-top:0pt;margin-bottom:0pt;padding-left:0pt;list-style-type:lower-alpha\">"
           "<li style=\"margin-top:0pt;margin-bottom:0pt;margin-left:36pt\">a</li></ol>")},
};
INSTANTIATE_TEST_SUITE_P(Lists, StyledTable, ::testing::ValuesIn(kLists), CaseName);

// Column widths from the edges and the left edge, borders, shading,
// vertical alignment and padding from the row definition, and header rows
// as the table's head.
const Case kTables[] = {
    {"GridAndCells",
     R"({\rtf1{\colortbl;\red255\green0\blue0;\red221\green221\blue221;})"
     R"(\trowd\trgaph108\trleft-108\trhdr\clbrdrt\brdrs\brdrw10\clbrdrb\brdrdb\brdrw30\brdrcf1\clcbpat2\cellx2000)"
     R"(\clvertalc\clbrdrl\brdrdot\cellx6000\pard\intbl Head A\cell Head B\cell\row)"
     R"(\trowd\trgaph108\trleft-108\clbrdrt\brdrs\cellx2000\cellx6000\pard\intbl a\cell b\cell\row})",
     InDiv("<table style=\"border-collapse:collapse;table-layout:fixed;width:305.4pt;margin-left:-5.4pt\">"
           "<colgroup><col style=\"width:105.4pt\"><col style=\"width:200pt\"></colgroup><thead><tr>"
           "<th style=\"border-top:0.5pt solid #000000;border-bottom:2.25pt double #ff0000;background-color:#dddddd;"
           "padding-left:5.4pt;padding-right:5.4pt\">" +
           kP +
           "Head A</p></th>"
           "<th style=\"border-left:0.5pt dotted "
           "#000000;vertical-align:middle;padding-left:5.4pt;padding-right:5.4pt\">" +
           kP +
           "Head B</p></th></tr></thead><tr>"
           "<td style=\"border-top:0.5pt solid #000000;padding-left:5.4pt;padding-right:5.4pt\">" +
           kP + "a</p></td><td style=\"padding-left:5.4pt;padding-right:5.4pt\">" + kP + "b</p></td></tr></table>")},
    // A row span ends with its row group: the head ends before the header
    // rows that a merge ties to the body (after chained merges end), which
    // stay header cells there, so that g stands under f and not under e.
    {"MergesKeepTheHeadClosed",
     R"({\rtf1\trowd\trhdr\clvmgf\cellx1000\cellx2000\pard\intbl a\cell b\cell\row)"
     R"(\trowd\trhdr\clvmrg\cellx1000\clvmgf\cellx2000\pard\intbl \cell c\cell\row)"
     R"(\trowd\trhdr\cellx1000\clvmrg\cellx2000\pard\intbl d\cell\cell\row)"
     R"(\trowd\trhdr\clvmgf\cellx1000\cellx2000\pard\intbl e\cell f\cell\row)"
     R"(\trowd\clvmrg\cellx1000\cellx2000\pard\intbl \cell g\cell\row})",
     InDiv("<table style=\"border-collapse:collapse;table-layout:fixed;width:100pt\"><colgroup><col "
           "style=\"width:50pt\"><col style=\"width:50pt\"></colgroup><thead><tr><th rowspan=\"2\">" +
           kP + "a</p></th><th>" + kP + "b</p></th></tr><tr><th rowspan=\"2\">" + kP + "c</p></th></tr><tr><th>" + kP +
           "d</p></th></tr></thead><tr><th rowspan=\"2\">" + kP + "e</p></th><th>" + kP + "f</p></th></tr><tr><td>" +
           kP + "g</p></td></tr></table>")},
    // Hostile widths, colours and counts stay within the grammar's forms.
    {"HostileNumbers",
     R"({\rtf1\trowd\trgaph-5\trleft99999999\clbrdrt\brdrs\brdrw-4\brdrcf99999\cellx-99999999\clbrdrb\brdrth\brdrw9999)"
     R"(\cellx99999999\pard\intbl x\cell y\cell\row})",
     InDiv("<table style=\"border-collapse:collapse;margin-left:1584pt\"><tr><td style=\"border-top:0.5pt solid "
           "#000000\">" +
           kP + "x</p></td><td style=\"border-bottom:12.75pt solid #000000\">" + kP + "y</p></td></tr></table>")},
};
INSTANTIATE_TEST_SUITE_P(Tables, StyledTable, ::testing::ValuesIn(kTables), CaseName);

const Case kHostile[] = {
    // Components out of range are clamped; an entry without any is the
    // automatic colour; an index past the table is no colour.
    {"ColorTable", R"({\rtf1{\colortbl;\red999\green-5\blue300;;\green16;}\cf1 a\cf2 b\cf3 c\cf4 d\cf-1 e\cf99999 f})",
     InDiv(kP + "<span style=\"color:#ff00ff\">a</span>b<span style=\"color:#001000\">c</span>def</p>")},
    {"MarkupInTheTables",
     R"({\rtf1{\fonttbl{\f0 a</span><script>;}{\f1 x'y;}}{\colortbl;\red1\green1\blue1 "><b>;}\f0 one\f1\cf1 two})",
     InDiv(kP + "one<span style=\"color:#010101\">two</span></p>")},
    {"PlainTextIsTheSame", "plain <text>\nline", "<p>plain &lt;text&gt;<br>line</p>"},
};
INSTANTIATE_TEST_SUITE_P(Hostile, StyledTable, ::testing::ValuesIn(kHostile), CaseName);

// Tables of the largest sizes allowed, and a stylesheet whose styles are
// all based on one another, stay bounded and valid.
TEST(RtfToHtmlStyled, LargeTablesAndLongChainsStayValid)
{
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 6000; ++i)
        rtf += "{\\f" + std::to_string(i) + "\\fswiss Font " + std::to_string(i) + ";}";
    rtf += "}{\\colortbl;";
    for (int i = 0; i < 40000; ++i)
        rtf += "\\red" + std::to_string(i % 256) + "\\green9\\blue9;";
    rtf += "}{\\stylesheet";
    for (int i = 1; i < 5000; ++i)
        rtf += "{\\s" + std::to_string(i) + "\\sbasedon" + std::to_string(i - 1) + "\\fs" +
               std::to_string(10 + i % 30) + " s;}";
    rtf += "}";
    for (int i = 0; i < 200; ++i)
        rtf += "\\pard\\s" + std::to_string(i * 25) + "\\f" + std::to_string(i * 30) + "\\cf" +
               std::to_string(i * 200) + " x\\par";
    rtf += "}";
    const std::string html = RenderStyled(rtf);
    EXPECT_NE(html.find("font-family:&#39;Font 30&#39;,sans-serif"), std::string::npos);
    EXPECT_NE(html.find("color:#c70909"), std::string::npos);  // entry 200, the 200th after the automatic one
}

// A definition's columns are written by every table whose rows take it: a
// definition that many nested tables take counts for each of them.
TEST(RtfToHtmlStyled, ColumnsCountForEveryTableThatTakesThem)
{
    std::string rtf = "{\\rtf1\\pard\\intbl\\itap2{\\*\\nesttableprops\\trowd";
    for (int edge = 1; edge <= 200; ++edge)
        rtf += "\\cellx" + std::to_string(edge * 10);
    rtf += "\\nestrow}";
    for (int table = 0; table < 100; ++table)
        rtf += "\\itap2 x\\nestcell\\nestrow\\itap1 y\\cell\\row";
    rtf += "}";
    const std::string html = RenderStyled(rtf);
    EXPECT_LE(html.size(), RtfToHtmlLimit(rtf.size()));
    EXPECT_NE(html.find("<colgroup><col style=\"width:0.5pt\">"), std::string::npos);
}

// What only the styled rendering reads leaves the text as the plain one
// has it: the colour table and the defaults hold no note, and the words of
// the defaults and of a list level's text are words only where they belong.
TEST(RtfToHtmlStyled, WhatOnlyItReadsLeavesTheText)
{
    for (const char *rtf : {R"({\rtf1 a{\colortbl;{\footnote y}} b})", R"({\rtf1 a{\*\defchp{\footnote y}} b})",
                            R"({\rtf1 a{\*\defpap{\footnote y}} b})", R"({\rtf1 a{\defchp T} b})",
                            R"({\rtf1 a{\defpap T} b})", R"({\rtf1 a{\leveltext T} b})"})
        EXPECT_EQ(TextOf(RenderStyled(rtf)), TextOf(Render(rtf))) << rtf;
}

// The documents of the tree's test fixtures, fuzz corpora and examples,
// each with its path. A corpus file that begins with its fuzz target's own
// bytes gives the document from its first "{\rtf" on as well.
std::vector<std::pair<std::string, std::string>> TreeDocuments()
{
    namespace fs = std::filesystem;
    const fs::path root = QUORVALE_SOURCE_DIR;
    std::vector<std::pair<std::string, std::string>> documents;
    for (const char *top : {"rtf", "examples"}) {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / top)) {
            const std::string path = entry.path().lexically_relative(root).generic_string();
            if (!entry.is_regular_file() ||
                (path.rfind("examples/", 0) != 0 && path.find("/fixtures/") == std::string::npos &&
                 path.find("/corpus/") == std::string::npos))
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream read;
            read << file.rdbuf();
            const std::string contents = read.str();
            documents.emplace_back(path, contents);
            const std::size_t start = contents.find("{\\rtf");
            if (start != std::string::npos && start > 0)
                documents.emplace_back(path + " from its {\\rtf", contents.substr(start));
        }
    }
    return documents;
}

// On every document of the tree the styled rendering holds the same text
// as the plain one, in either input form, and passes the styled grammar.
TEST(RtfToHtmlStyled, SameTextAsThePlainRenderingOnEveryFixture)
{
    int documents = 0;
    for (const auto &[path, rtf] : TreeDocuments()) {
        for (const RtfInputForm form : {RtfInputForm::kText, RtfInputForm::kBytes})
            EXPECT_EQ(TextOf(Render(rtf, form, true)), TextOf(Render(rtf, form))) << path;
        ++documents;
    }
    EXPECT_GT(documents, 5);
}

// A styled table costs the room it takes, however deep it is nested: a
// document whose whole rendering fits its bound is rendered whole, with
// the text of the plain rendering.
TEST(RtfToHtmlStyled, DeepTablesLeaveRoomForWhatFollows)
{
    // Sixteen levels opened by one word and closed one at a time, with text after each.
    std::string sixteen = "{\\rtf1 x\\par\\intbl\\itap16 deep";
    for (int depth = 15; depth > 0; --depth)
        sixteen += "\\nestcell\\nestrow\\itap" + std::to_string(depth) + " u" + std::to_string(depth);
    sixteen += "\\cell\\row\\pard after\\par}";
    for (const std::string &rtf :
         {std::string(R"({\rtf1 x\par\itap5\intbl a\cell\row after\par})"),
          std::string(R"({\rtf1 x\par\itap3\intbl a\cell\row after\par})"),
          std::string(R"({\rtf1\itap2147483647\intbl a\nestcell\nestrow\itap-1 b\cell\row})"), sixteen,
          // Tables written out leave the room they did not take to the tables after them.
          std::string(R"({\rtf1\itap16\intbl a\nestcell\nestrow\itap1 b\cell\row\pard)"
                      R"(\itap16\intbl c\nestcell\nestrow\itap1 d\cell\row})")}) {
        const std::string whole = RenderWithRoom(rtf, true);
        ASSERT_LE(whole.size(), RtfToHtmlLimit(rtf.size())) << rtf;
        EXPECT_EQ(RenderStyled(rtf), whole) << rtf;
        EXPECT_EQ(TextOf(whole), TextOf(Render(rtf))) << rtf;
    }
}

}  // namespace

namespace {

// The styled rendering shows an uncompressed bitmap as a PNG at its goal
// size; the plain rendering, and the styled one for a bitmap it cannot
// convert, show none.
TEST(RtfToHtmlStyled, BitmapsAsPng)
{
    // 2 x 2 pixels of 24 bits, and the same bitmap run-length compressed.
    const std::string header = "28000000020000000200000001001800";
    const std::string rows = "ff0000ffffff00000000ff00ff000000";
    const std::string dib = "{\\rtf1{\\pict\\dibitmap0\\picwgoal300\\pichgoal300 " + header +
                            "000000001000000000000000000000000000000000000000" + rows + "}}";
    const std::string compressed =
        "{\\rtf1{\\pict\\dibitmap0 " + header + "010000001000000000000000000000000000000000000000" + rows + "}}";
    const std::string styled = RenderStyled(dib);
    const std::string png_base64 = "data:image/png;base64,iVBORw0KGgo";  // the PNG signature
    EXPECT_NE(styled.find("<img src=\"" + png_base64), std::string::npos) << styled;
    EXPECT_NE(styled.find("width=\"20\" height=\"20\""), std::string::npos) << styled;
    EXPECT_EQ(Render(dib).find("<img"), std::string::npos);
    // The same bits as \bin data, which the renderer reads from the input.
    std::string bin = "{\\rtf1{\\pict\\dibitmap0\\bin56 ";
    for (std::size_t i = 0; i < 112; i += 2)
        bin += static_cast<char>(
            std::stoi((header + "000000001000000000000000000000000000000000000000" + rows).substr(i, 2), nullptr, 16));
    bin += "}}";
    EXPECT_NE(RenderStyled(bin).find("<img src=\"" + png_base64), std::string::npos);
    EXPECT_EQ(RenderStyled(compressed).find("<img"), std::string::npos);
}

}  // namespace
