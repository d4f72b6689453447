// Small documents per rule of the rendering, the nesting cases where RTF's
// group state and HTML's tree disagree, and hostile documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "rtf/html/rtf_to_html.h"
#include "rtf/html/tests/rtf_to_html_test_support.h"
#include "rtf/text/rtf_to_text.h"
#include "testing/case_name.h"

namespace {

// One row of a table below: RTF or plain text in, the whole HTML expected out. Both texts are C
// strings, so an input holding a zero byte cannot be a row here; it needs a test of its own that
// passes a length.
struct Case {
    // Goes into the name of the generated test. googletest wants the names within one
    // instantiation to differ, so two rows of the same table must not share one.
    const char *name;
    const char *rtf;
    // Compared in full with the result, so the order of attributes, the escaping and the white
    // space all count, and a deliberate change in the markup means editing each row it touches.
    const char *html;
};

// Holds no state of its own. Each table below is bound to it by its own INSTANTIATE line, whose
// prefix must stay unique for this class, and the single TEST_P body then runs for every row.
class RenderTable : public ::testing::TestWithParam<Case> {};

TEST_P(RenderTable, Renders)
{
    const Case &c = GetParam();
    EXPECT_EQ(Render(c.rtf), c.html) << c.rtf;
    // The styled rendering carries the same text.
    EXPECT_EQ(TextOf(RenderStyled(c.rtf)), TextOf(c.html)) << c.rtf;
}

// Outline levels count from 0 and HTML has six headings, so level 5 gives h6 and level 6 falls
// back to a paragraph. A style makes a heading by its name and not its number: style 2 is called
// "heading 3" and gives h3. "Heading 10" must not be taken for heading 1 by its first digit. \page
// and \sect end a paragraph just as \par does, while \line only breaks the line.
const Case kBlocks[] = {
    {"Paragraphs", R"({\rtf1 one\par two\par})", "<p>one</p><p>two</p>"},
    {"Alignment", R"({\rtf1\pard\qc c\par\pard\qr r\par\pard\qj j\par\pard l})",
     "<p style=\"text-align:center\">c</p><p style=\"text-align:right\">r</p>"
     "<p style=\"text-align:justify\">j</p><p>l</p>"},
    {"OutlineLevelHeadings", R"({\rtf1\pard\outlinelevel0 A\par\pard\outlinelevel5 F\par\pard\outlinelevel6 G\par})",
     "<h1>A</h1><h6>F</h6><p>G</p>"},
    {"StyleHeadingsAnyCase",
     R"({\rtf1{\stylesheet{\s0 Normal;}{\s1\b HEADING 1;}{\s2 heading 3;}{\s3 Heading 10;}})"
     R"(\pard\s1 T\par\pard\s2 S\par\pard\s3 N\par})",
     "<h1>T</h1><h3>S</h3><p>N</p>"},
    {"LineBreakPageAndSection", R"({\rtf1 a\line b\page c\sect d})", "<p>a<br>b</p><p>c</p><p>d</p>"},
    {"EmptyParagraphsVanish", R"({\rtf1\par\par x\par\par})", "<p>x</p>"},
};
INSTANTIATE_TEST_SUITE_P(Blocks, RenderTable, ::testing::ValuesIn(kBlocks), CaseName());

// Headings come from paragraph styles alone, in both renderings: a
// character, section or table style keeps its name and outline level, an
// entry of a number out of range is no style's, and one that names no
// style is style 0's.
const Case kStyleHeadings[] = {
    {"CharacterStyleNamedHeading",
     R"({\rtf1{\stylesheet{\s0 Normal;}{\*\cs10 heading 1;}{\s2 heading 2;}}\pard a\par\pard\s0 b\par\pard\s2 c\par})",
     "p p h2"},
    {"CharacterStyleOutlineLevel",
     R"({\rtf1{\stylesheet{\s1\outlinelevel0 H;}{\*\cs10\outlinelevel1 Strong;}}\pard\s1 a\par})", "h1"},
    {"UnstarredCharacterStyle",
     R"({\rtf1{\stylesheet{\s1 Body;}{\cs10\outlinelevel0 heading 2;}}\pard\s1 a\par\pard b\par})", "p p"},
    {"SectionStyle", R"({\rtf1{\stylesheet{\s1 Body;}{\ds2\outlinelevel0 heading 1;}}\pard\s1 a\par\pard b\par})",
     "p p"},
    {"TableStyles",
     R"({\rtf1{\stylesheet{\s1 Body;}{\ts3\tsrowd heading 1;}{\*\ts4\outlinelevel0 Grid;}}\pard\s1 a\par\pard b\par})",
     "p p"},
    {"NumberOutOfRange", R"({\rtf1{\stylesheet{\s1 Body;}{\s99999 heading 1;}}\pard\s1 a\par\pard b\par})", "p p"},
    {"EntryWithoutNumberIsStyleZero",
     R"({\rtf1{\stylesheet{\s1 Body;}{\outlinelevel1 Normal;}}\pard a\par\pard\s1 b\par})", "h2 p"},
};

class StyleHeadings : public ::testing::TestWithParam<Case> {};

// The names of a rendering's paragraphs and headings, in order.
std::string BlockTags(const std::string &html)
{
    std::string tags;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const std::size_t end = html.find_first_of(" >", at);
        const std::string name = html.substr(at + 1, end - at - 1);
        if (name == "p" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6'))
            tags += (tags.empty() ? "" : " ") + name;
    }
    return tags;
}

TEST_P(StyleHeadings, ComeFromParagraphStylesOnly)
{
    const Case &c = GetParam();
    EXPECT_EQ(BlockTags(Render(c.rtf)), c.html) << c.rtf;
    EXPECT_EQ(BlockTags(RenderStyled(c.rtf)), c.html) << "styled: " << c.rtf;
}
INSTANTIATE_TEST_SUITE_P(Blocks, StyleHeadings, ::testing::ValuesIn(kStyleHeadings), CaseName());

const Case kMarks[] = {
    {"Each",
     R"({\rtf1 {\b b}{\i i}{\ul u}{\uldb d}{\ulwave w}{\strike s}{\striked1 t}{\super p}{\sub q}{\up6 r}{\dn4 n}})",
     // Neighbouring groups with the same marks share one element.
     "<p><b>b</b><i>i</i><u>udw</u><s>st</s><sup>p</sup><sub>q</sub><sup>r</sup><sub>n</sub></p>"},
    {"OffWords", R"({\rtf1\b a\b0 b\ul c\ulnone d\ul e\ul0 f\super g\nosupersub h\striked1 i\striked0 j})",
     "<p><b>a</b>b<u>c</u>d<u>e</u>f<sup>g</sup>h<s>i</s>j</p>"},
    {"BoldAcrossTheEndOfAnItalicGroup", R"({\rtf1 {\i x\b y}z\b w})", "<p><i>x<b>y</b></i>z<b>w</b></p>"},
    {"BoldEndsInsideItalic", R"({\rtf1\b a{\i b\b0 c}d})", "<p><b>a<i>b</i></b><i>c</i><b>d</b></p>"},
    {"PlainResetsMarks", R"({\rtf1\b\i a\plain b})", "<p><b><i>a</i></b>b</p>"},
    {"NoEmptyElements", R"({\rtf1 {\b}{\i\i0}x{\ul }{\strike\~}})", "<p>x<s>\xC2\xA0</s></p>"},
    {"HiddenTextAndSkippedDestinations", R"({\rtf1 a{\v hidden}b{\*\unknown c}{\header h}d})", "<p>abd</p>"},
    {"UnicodeAndCodePages", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\u1046?\uc2\u8364??\'e8})", "<p>ПрЖ€и</p>"},
    // \uN pairs as the text extractor pairs it: groups and formatting
    // between the halves do not part them, text and paragraph ends do.
    {"SurrogatePair", R"({\rtf1 \u-10179?\u-8704?})", "<p>\U0001f600</p>"},
    {"PairAcrossAGroup", R"({\rtf1 \u55357?{\b}\u56832?})", "<p>\U0001f600</p>"},
    {"TwoHighsOneReplacement", R"({\rtf1 \u55357?\u55357?\u56832?})", "<p>\ufffd\U0001f600</p>"},
    {"ParagraphEndPartsThem", R"({\rtf1 a\u55357?\par\u56832?})", "<p>a\ufffd</p><p>\ufffd</p>"},
    {"LoneHighAtTheEnd", R"({\rtf1 x\u55357?})", "<p>x\ufffd</p>"},
};
INSTANTIATE_TEST_SUITE_P(Marks, RenderTable, ::testing::ValuesIn(kMarks), CaseName());

// A UTF-16 half that waits before a destination the renderer reads and the
// text skips (a field instruction, a picture, the colour table, a footnote)
// pairs, or stands alone, as in rtf_to_text: both renderings give the text's
// characters, and a footnote keeps its own halves.
struct PairingCase {
    const char *name;
    const char *rtf;
    const char *text;   // rtf_to_text's result, and the rendering's text
    const char *notes;  // the rendering's footnotes, which the text skips
};

class PairingTable : public ::testing::TestWithParam<PairingCase> {};

std::string WithoutMarkup(const std::string &html)
{
    return std::regex_replace(html, std::regex("<[^>]*>"), "");
}

TEST_P(PairingTable, EveryOutputGivesTheTextsCharacters)
{
    const PairingCase &c = GetParam();
    const std::string document = c.rtf;
    std::vector<char> text(RtfToTextBound(document.size()));
    const RtfToTextResult extracted = RtfToText(document.data(), document.size(), 0, text.data());
    ASSERT_EQ(extracted.status, RtfReaderStatus::kOk);
    EXPECT_EQ(std::string(text.data(), extracted.length), c.text) << c.rtf;
    for (const bool styled : {false, true}) {
        const std::string html =
            std::regex_replace(Render(document, RtfInputForm::kText, styled),
                               std::regex("<sup><a href=\"#fn[0-9]+\" id=\"fnref[0-9]+\">[0-9]+</a></sup>"), "");
        const std::size_t notes = std::min(html.find("<ol><li id=\"fn"), html.size());
        EXPECT_EQ(WithoutMarkup(html.substr(0, notes)), c.text) << c.rtf << (styled ? " styled" : "");
        EXPECT_EQ(WithoutMarkup(html.substr(notes)), c.notes) << c.rtf << (styled ? " styled" : "");
    }
}

const PairingCase kPairing[] = {
    {"LoneBeforeAFieldInstruction", R"({\rtf1 a\u-10179?{\field{\*\fldinst PAGE}}b})", "a\ufffdb", ""},
    {"PairAcrossAFieldInstruction", R"({\rtf1 a\u-10179?{\*\fldinst x}\u-8694?})", "a\U0001f60a", ""},
    {"PairIntoALinksResult", R"({\rtf1 a\u-10179?{\field{\*\fldinst HYPERLINK "http://x.y"}{\fldrslt \u-8694?}}})",
     "a\U0001f60a", ""},
    {"LoneBeforeAPicture", R"({\rtf1 a\u-10179?{\*\shppict{\pict\pngblip 00}}b})", "a\ufffdb", ""},
    {"LoneBeforeTheTables", R"({\rtf1 a\u-10179?{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}}b})",
     "a\ufffdb", ""},
    {"LoneBeforeAFootnote", R"({\rtf1 a\u-10179?{\footnote x}b})", "a\ufffdb", "x"},
    {"PairAcrossAFootnote", R"({\rtf1 a\u-10179?{\footnote x\u-8694?}\u-8694?})", "a\U0001f60a", "x\ufffd"},
    {"LoneAtTheEndOfAFootnote", R"({\rtf1 a{\footnote x\u-10179?}b})", "ab", "x\ufffd"},
    {"PairInsideAFootnote", R"({\rtf1 a{\footnote \u-10179?{\*\fldinst y}\u-8694?}b})", "ab", "\U0001f60a"},
};
INSTANTIATE_TEST_SUITE_P(Pairing, PairingTable, ::testing::ValuesIn(kPairing), CaseName());

// The instruction is RTF itself, so the doubled backslash before l and o reaches the field parser
// as a single one. The \l switch turns its argument into a fragment of the same page, and the \o
// tip is not written. The scheme is matched in any case but copied as spelled, hence "MAILTO:" in
// the href. \plain clears the marks inside a link without ending it, and input that stops early
// still gets its open elements closed.
const Case kLinks[] = {
    {"Http", R"({\rtf1{\field{\*\fldinst{HYPERLINK "https://example.org/a?b=1&c=2"}}{\fldrslt{\ul site}}}})",
     "<p><a href=\"https://example.org/a?b=1&amp;c=2\"><u>site</u></a></p>"},
    {"MailtoAndRelative",
     R"({\rtf1{\field{\*\fldinst HYPERLINK "MAILTO:a@b.c"}{\fldrslt m}} {\field{\*\fldinst HYPERLINK "docs/x.html"}{\fldrslt r}}})",
     "<p><a href=\"MAILTO:a@b.c\">m</a> <a href=\"docs/x.html\">r</a></p>"},
    {"BookmarkSwitch", R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "part2" \\o "tip"}{\fldrslt go}}})",
     "<p><a href=\"#part2\">go</a></p>"},
    {"PlainInsideALinkKeepsTheLink", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x.y"}{\fldrslt\b a\plain b}}c})",
     "<p><a href=\"http://x.y\"><b>a</b>b</a>c</p>"},
    {"OtherFieldsGiveTheirResult", R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt 3}}})", "<p>3</p>"},
    {"UnclosedGroupInsideALink", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x.y"}{\fldrslt {\b a)",
     "<p><a href=\"http://x.y\"><b>a</b></a></p>"},
    // A second \field in a group starts its field afresh, and the field
    // ends with the group: a result after it is no field's.
    {"FieldEndsWithItsGroup", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://a.org/"}\field}{\fldrslt x}})", "<p>x</p>"},
};
INSTANTIATE_TEST_SUITE_P(Links, RenderTable, ::testing::ValuesIn(kLinks), CaseName());

// Targets that must give the text without a link.
TEST(RtfToHtml, RefusesHostileLinkTargets)
{
    for (const char *target : {"javascript:alert(1)", "JavaScript:alert(1)", " javascript:x", "java\\tscript:x",
                               "java script:x", "data:text/html,x", "vbscript:x", "file:///etc/passwd",
                               "\\'01javascript:x", "jav\\u9?ascript:x", "\\u106?avascript:x",
                               // what escaping would leave out, down to an empty href
                               "\\u148?", "http://x/\\u128?", "a\\u64976?b", "a\\u65535?b"}) {
        const std::string rtf = std::string(R"({\rtf1{\field{\*\fldinst HYPERLINK ")") + target + R"("}{\fldrslt t}}})";
        EXPECT_EQ(Render(rtf), "<p>t</p>") << target;
    }
    // The address is an ordinary http one, so only the length of the instruction, swollen by a
    // 4096-letter tip, can be the reason for giving no link.
    const std::string long_instruction = R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x.example/" \\o ")" +
                                         std::string(4096, 't') + R"("}{\fldrslt t}}})";
    EXPECT_EQ(Render(long_instruction), "<p>t</p>");
}

const Case kSafety[] = {
    {"MarkupInText", R"({\rtf1 <script>alert("x")</script> & 'q'})",
     "<p>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;</p>"},
    {"EscapesThatMakeMarkup", R"({\rtf1 \'3cb\'3e\u60?i\u62?})", "<p>&lt;b&gt;&lt;i&gt;</p>"},
    {"ControlsLeftOut", R"({\rtf1 a\'01\'7f\u128?b})", "<p>ab</p>"},
    {"NothingButControlsOpensNothing", R"({\rtf1 {\b\'01}\par{\i\u128?}})", ""},
    {"MarkupInALinkTarget", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x/\u34?><img src=x>"}{\fldrslt t}}})",
     "<p><a href=\"http://x/\">t</a></p>"},
    {"PlainText", "a <b> & c\nnext line\n\n\nnew paragraph\r\n",
     "<p>a &lt;b&gt; &amp; c<br>next line</p><p>new paragraph</p>"},
    {"PlainTextInvalidUtf8", "caf\xE9", "<p>caf\xEF\xBF\xBD</p>"},
    {"Empty", "", ""},
    {"TruncatedInAnEscape", R"({\rtf1 a\'4)", "<p>a</p>"},
};
INSTANTIATE_TEST_SUITE_P(Safety, RenderTable, ::testing::ValuesIn(kSafety), CaseName());

const Case kLists[] = {
    {"ListTable",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}}{\listlevel\levelnfc0{\leveltext\'02\'01.;}}\listid7}})"
     R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})"
     R"(\pard\ls1\ilvl0{\listtext \u8226 ?\tab}a\par\pard\ls1\ilvl1{\listtext 1.\tab}b\par\pard\ls1\ilvl1{\listtext 2.\tab}c\par)"
     R"(\pard\ls1 d\par\pard e\par})",
     "<ul><li>a<ol><li>b</li><li>c</li></ol></li><li>d</li></ul><p>e</p>"},
    // A list and an override are each one entry, by the last \listid and
    // \ls they name, wherever in them.
    {"OneEntryPerListAndOverride",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0}\listid7\listid8}})"
     R"({\*\listoverridetable{\listoverride\ls3\listid8}{\listoverride\listid8\ls1\ls2}{\listoverride\listid7\ls4}})"
     R"(\pard\ls1 a\par\pard\ls2 b\par\pard\ls3 c\par\pard\ls4 d\par})",
     "<ul><li>a</li></ul><ol><li>b</li></ol><ol><li>c</li></ol><ul><li>d</li></ul>"},
    {"ParagraphNumbering",
     R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}a\par{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec}\pard b\par})",
     "<ul><li>a</li></ul><p>b</p>"},
    {"NumberedBody",
     R"({\rtf1\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec}a\par\pard{\pntext 2.\tab}{\*\pn\pnlvlbody\pndec}b\par})",
     "<ol><li>a</li><li>b</li></ol>"},
};
INSTANTIATE_TEST_SUITE_P(Lists, RenderTable, ::testing::ValuesIn(kLists), CaseName());

// Columns come from the right edges of all rows together. A cell that ends at 2000 spans two
// columns once any row has an edge at 1000, even a later row, as in LaterRowWidensTheGrid, so
// spans are not known until the table is complete. Text in a cell merged into another moves to the
// cell that starts the merge: c joins a in the three-row case, and the empty third cell adds
// nothing. A nested row names its edges after its cells, in \nesttableprops, and the \nonesttables
// fallback is skipped.
const Case kTables[] = {
    {"Simple", R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row\pard after})",
     "<table><tr><td><p>a</p></td><td><p>b</p></td></tr></table><p>after</p>"},
    {"HorizontalAndVerticalMerges",
     R"({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\clvmgf\cellx3000\pard\intbl a\cell\cell b\cell\row)"
     R"(\trowd\cellx1000\cellx2000\clvmrg\cellx3000\pard\intbl c\cell d\cell\cell\row})",
     "<table><tr><td colspan=\"2\"><p>a</p></td><td rowspan=\"2\"><p>b</p></td></tr>"
     "<tr><td><p>c</p></td><td><p>d</p></td></tr></table>"},
    {"WidthSpanningSeveralEdges",
     R"({\rtf1\trowd\cellx1000\cellx2000\cellx3000\pard\intbl a\cell b\cell c\cell\row\trowd\cellx2000\cellx3000\pard\intbl w\cell x\cell\row})",
     "<table><tr><td><p>a</p></td><td><p>b</p></td><td><p>c</p></td></tr>"
     "<tr><td colspan=\"2\"><p>w</p></td><td><p>x</p></td></tr></table>"},
    {"Nested",
     R"({\rtf1\trowd\cellx4000\pard\intbl outer\par\pard\intbl\itap2 in1\nestcell in2\nestcell)"
     R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}\pard\intbl tail\cell\row})",
     "<table><tr><td><p>outer</p><table><tr><td><p>in1</p></td><td><p>in2</p></td></tr></table><p>tail</p></td></tr></"
     "table>"},
    {"ListInsideACell",
     R"({\rtf1\trowd\cellx4000\pard\intbl{\pntext\'b7\tab}{\*\pn\pnlvlblt}x\par\pard\intbl y\cell\row})",
     "<table><tr><td><ul><li>x</li></ul><p>y</p></td></tr></table>"},
    {"EmptyCellPastTheDefinedOnes",
     R"({\rtf1\trowd\cellx1000\pard\intbl a\cell\cell\row\trowd\cellx1000\pard\intbl b\cell c\cell\row})",
     "<table><tr><td><p>a</p></td></tr><tr><td><p>b</p></td><td><p>c</p></td></tr></table>"},
    {"UnendedRowAtTheEnd", R"({\rtf1\trowd\cellx1000\pard\intbl a\cell b})",
     "<table><tr><td><p>a</p></td><td><p>b</p></td></tr></table>"},
    {"VerticalMergeTakesTheTextOfLaterRows",
     R"({\rtf1\trowd\clvmgf\cellx1000\cellx2000\pard\intbl a\cell b\cell\row)"
     R"(\trowd\clvmrg\cellx1000\cellx2000\pard\intbl c\cell d\cell\row\trowd\clvmrg\cellx1000\cellx2000\pard\intbl\cell f\cell\row})",
     "<table><tr><td rowspan=\"3\"><p>a</p><p>c</p></td><td><p>b</p></td></tr><tr><td><p>d</p></td></tr>"
     "<tr><td><p>f</p></td></tr></table>"},
    {"LaterRowWidensTheGrid",
     R"({\rtf1\trowd\cellx2000\pard\intbl w\cell\row\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row})",
     "<table><tr><td colspan=\"2\"><p>w</p></td></tr><tr><td><p>a</p></td><td><p>b</p></td></tr></table>"},
    {"MergedAcrossBesideAMergeDown",
     R"({\rtf1\trowd\clvmgf\cellx1000\cellx2000\cellx3000\pard\intbl a\cell b\cell c\cell\row)"
     R"(\trowd\clvmrg\cellx1000\clmgf\cellx2000\clmrg\cellx3000\pard\intbl x\cell d\cell e\cell\row})",
     "<table><tr><td rowspan=\"2\"><p>a</p><p>x</p></td><td><p>b</p></td><td><p>c</p></td></tr>"
     "<tr><td colspan=\"2\"><p>d</p><p>e</p></td></tr></table>"},
    // A \cellx after \row without \trowd defines a cell of the next row, not
    // of the row that ended: the first row's empty second cell is past its
    // one defined cell.
    {"CellDefinedAfterARowBelongsToTheNext",
     R"({\rtf1\trowd\cellx1000\pard\intbl a\cell\cell\row\cellx2000\pard\intbl b\cell c\cell\row})",
     "<table><tr><td><p>a</p></td></tr><tr><td><p>b</p></td><td><p>c</p></td></tr></table>"},
    // A cell that merges down into a start of its own row, with another cell
    // placed between them, keeps its text in that start.
    {"MergeDownIntoItsOwnRowPastAnotherCell",
     R"({\rtf1\trowd\clvmgf\cellx1000\cellx-15\clvmrg\cellx0\intbl a\cell b\cell c\cell\row})",
     "<table><tr><td colspan=\"3\" rowspan=\"2\"><p>a</p><p>c</p></td><td><p>b</p></td></tr></table>"},
};
INSTANTIATE_TEST_SUITE_P(Tables, RenderTable, ::testing::ValuesIn(kTables), CaseName());

const Case kPicturesAndFootnotes[] = {
    {"PngFromHex", R"({\rtf1{\pict\pngblip\picw10\pich10\picwgoal1500\pichgoal750 89504e47}})",
     "<p><img src=\"data:image/png;base64,iVBORw==\" alt=\"\" width=\"100\" height=\"50\"></p>"},
    {"JpegFromBinInAShapePicture",
     "{\\rtf1{\\*\\shppict{\\pict\\jpegblip\\bin3 \xFF\xD8\xFF}}{\\nonshppict{\\pict\\wmetafile8 00}}}",
     "<p><img src=\"data:image/jpeg;base64,/9j/\" alt=\"\"></p>"},
    {"OtherKindsGiveNothing", R"({\rtf1 a{\pict\wmetafile8\picwgoal100 0102}b{\pict\emfblip 01}})", "<p>ab</p>"},
    // Another kind named after the data ends the data; what was read keeps
    // the kind shown.
    {"OtherKindAfterTheDataEndsIt", R"({\rtf1{\pict\pngblip 89\wmetafile8 50}{\pict\pngblip\emfblip 89}})",
     "<p><img src=\"data:image/png;base64,iQ==\" alt=\"\"></p>"},
    {"Footnotes",
     R"({\rtf1 Text{\super\chftn}{\footnote\pard\plain{\super\chftn} First {\i note}.}more{\super\chftn}{\*\footnote\chftn Second.}\par})",
     "<p>Text<sup><a href=\"#fn1\" id=\"fnref1\">1</a></sup>more<sup><a href=\"#fn2\" id=\"fnref2\">2</a></sup></p>"
     "<ol><li id=\"fn1\"><p> First <i>note</i>.</p></li><li id=\"fn2\"><p>Second.</p></li></ol>"},
    // A note stands only where text is the document's: not in a style's
    // definition (which only the styled rendering reads for a character
    // style), a field instruction or a list's text.
    {"NoNoteInAParagraphStyle", R"({\rtf1 a{\stylesheet{\s1{\footnote y} x;}} b})", "<p>a b</p>"},
    {"NoNoteInACharacterStyle", R"({\rtf1 a{\stylesheet{\*\cs1{\footnote y} x;}} b})", "<p>a b</p>"},
    {"NoNoteInAFieldInstruction", R"({\rtf1 a{\field{\*\fldinst {\footnote y}}{\fldrslt b}}})", "<p>ab</p>"},
    {"NoNoteInAListLevelText", R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext{\footnote y}\'01.;}}\listid1}}a})",
     "<p>a</p>"},
};
INSTANTIATE_TEST_SUITE_P(PicturesAndFootnotes, RenderTable, ::testing::ValuesIn(kPicturesAndFootnotes), CaseName());

// Only the return of each call with some HTML is asserted here, so a crash, a hang or an empty
// result is what fails.
TEST(RtfToHtml, HostileShapesStayWellFormedAndBounded)
{
    // Of the 100001 groups opened, 50001 are still open when the input ends, so both descent and
    // the final unwinding are exercised at depth.
    const std::string deep_groups = "{\\rtf1 " + std::string(100000, '{') + "\\b x" + std::string(50000, '}');
    // One link runs over 20000 paragraphs. Writing its 4000-letter address again in each of them
    // would come to about 80 MB, and every round also opens and closes several marks.
    const std::string toggles = [] {
        std::string rtf =
            "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://" + std::string(4000, 'h') + "\"}{\\fldrslt ";
        for (int i = 0; i < 20000; ++i)
            rtf += "{\\i\\ul\\strike\\super a}\\b0x\\b y\\par ";
        return rtf;
    }();
    // The nesting depth jumps from nothing to 999 and back to 1, with no row definition at any
    // level.
    const std::string deep_tables = "{\\rtf1\\pard\\intbl\\itap999 x\\nestcell\\nestrow\\itap1 y\\cell\\row}";
    // The levels jump both ways and start far above 8, the deepest RTF defines, and no list table
    // explains \ls1.
    const std::string deep_lists = "{\\rtf1\\ls1\\ilvl200 a\\par\\ilvl0 b\\par\\ilvl8 c}";
    // A row of 20000 empty cells, none with a \cellx to give it an edge.
    const std::string cells = "{\\rtf1\\intbl" + [] {
        std::string many;
        for (int i = 0; i < 20000; ++i)
            many += "\\cell";
        return many;
    }() + "\\row}";
    // Pointers, because an initializer list of strings would copy each of these large documents.
    for (const std::string *document : {&deep_groups, &toggles, &deep_tables, &deep_lists, &cells}) {
        const std::string html = Render(*document);
        EXPECT_FALSE(html.empty());
    }
}

// Tables written out leave the room they did not take: a document that
// opens and closes nested tables many times is rendered whole, as it fits
// its bound.
TEST(RtfToHtml, TablesWrittenOutLeaveTheRoomTheyDidNotTake)
{
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 30; ++i)
        rtf += "\\itap16\\intbl a\\nestcell\\nestrow\\itap1 b\\cell\\row\\pard ";
    rtf += "}";
    const std::string whole = RenderWithRoom(rtf, false);
    ASSERT_LE(whole.size(), RtfToHtmlLimit(rtf.size()));
    EXPECT_EQ(Render(rtf), whole);
}

TEST(RtfToHtml, StopsWhenTheInterruptCheckSaysSo)
{
    // Fifteen characters a round make about 1.5 MB, long enough for the check to be asked more
    // than three times, which the last expectations rely on.
    std::string document = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i)
        document += "word {\\b bold} ";
    int asked = 0;
    // The lambda captures nothing so that it converts to a plain function pointer; the count
    // travels through the context. It is true on the third call alone, so a renderer that carried
    // on would push the count past 3.
    auto stop_on_third = [](void *context) { return ++*static_cast<int *>(context) == 3; };
    RtfReaderOptions options;
    options.interrupt = {stop_on_third, &asked};
    const RtfToHtmlResult result = RtfToHtml(document.data(), document.size(), {AllocateWithMalloc, nullptr}, options);
    EXPECT_EQ(result.status, RtfReaderStatus::kInterrupted);
    EXPECT_EQ(asked, 3);
    // A check that never stops costs nothing: the result is the same.
    int never = 0;
    // The count rises from 0 and so is never below it: the check answers no each time but still
    // records how often it was asked.
    auto never_stop = [](void *context) { return ++*static_cast<int *>(context) < 0; };
    options.interrupt = {never_stop, &never};
    const RtfToHtmlResult whole = RtfToHtml(document.data(), document.size(), {AllocateWithMalloc, nullptr}, options);
    // An ASSERT, as the lines after it read and free the HTML, which only a successful call is
    // relied on to provide.
    ASSERT_EQ(whole.status, RtfReaderStatus::kOk);
    // Built from the pointer and the length, so nothing here depends on a terminating zero.
    EXPECT_EQ(std::string(whole.html, whole.length), Render(document));
    EXPECT_GT(never, 3);
    // The caller owns the result; as it came from AllocateWithMalloc, free is its counterpart.
    std::free(whole.html);
}

// A picture that is one \bin run takes the reader no time, its encoding
// most of the call's: the check is asked while it is encoded, and a stop
// asked for then ends the call.
TEST(RtfToHtml, AsksTheInterruptCheckWhileAPictureIsEncoded)
{
    // 8 MiB, or 8388608 bytes, which base64 turns into 11184812 characters.
    constexpr std::size_t kBytes = 8 << 20;
    // The space after the number ends the control word and is not counted; exactly kBytes raw
    // bytes must follow before the closing braces, or the group structure would be misread.
    const std::string document =
        "{\\rtf1{\\pict\\jpegblip\\bin" + std::to_string(kBytes) + " " + std::string(kBytes, 'x') + "}}";
    int asked = 0;
    auto never_stop = [](void *context) { return ++*static_cast<int *>(context) < 0; };
    RtfReaderOptions options;
    options.interrupt = {never_stop, &asked};
    const RtfToHtmlResult whole = RtfToHtml(document.data(), document.size(), {AllocateWithMalloc, nullptr}, options);
    ASSERT_EQ(whole.status, RtfReaderStatus::kOk);
    // At least one question per 2 MiB of result: about 11.2 million characters divided by 2097152
    // is 5 after rounding down. The bound follows the output, so it still holds the encoder to the
    // same pace if kBytes changes.
    EXPECT_GE(static_cast<std::size_t>(asked), whole.length / (2 << 20));
    std::free(whole.html);
    int stop_asked = 0;
    auto stop_on_third = [](void *context) { return ++*static_cast<int *>(context) == 3; };
    // The full run above is asked at least five times, so a third question is sure to come.
    options.interrupt = {stop_on_third, &stop_asked};
    const RtfToHtmlResult stopped = RtfToHtml(document.data(), document.size(), {AllocateWithMalloc, nullptr}, options);
    EXPECT_EQ(stopped.status, RtfReaderStatus::kInterrupted);
    EXPECT_EQ(stop_asked, 3);
}

TEST(RtfToHtml, ReportsWhenTheResultHasNoRoom)
{
    // Stands in for an allocator that has run out: a null return is how it says so, whatever size
    // is asked for.
    auto no_room = [](void *, std::size_t) -> char * { return nullptr; };
    // The 9 is the length of the document without its terminating zero and has to change with the
    // literal.
    const RtfToHtmlResult result = RtfToHtml("{\\rtf1 x}", 9, {no_room, nullptr});
    EXPECT_EQ(result.status, RtfReaderStatus::kNoResultRoom);
}

// The most heap in use while the document is rendered, sampled at every
// interrupt check.
std::size_t PeakHeap(const std::string &document, bool styled)
{
    struct Peak {
        std::size_t before;
        std::size_t most = 0;
    } peak{HeapInUse()};
    auto sample = [](void *context) {
        auto *sampled = static_cast<Peak *>(context);
        sampled->most = std::max(sampled->most, std::max(HeapInUse(), sampled->before) - sampled->before);
        return false;
    };
    RtfReaderOptions options;
    options.interrupt = {sample, &peak};
    const RtfToHtmlResult result =
        RtfToHtml(document.data(), document.size(), {AllocateWithMalloc, nullptr}, options, styled);
    EXPECT_EQ(result.status, RtfReaderStatus::kOk);
    std::free(result.html);
    return peak.most;
}

// A document of nothing but list and override declarations, or of words
// that name them again and again, holds little beyond what a document of
// as many bytes that declares nothing holds: each list and override is a
// few bytes, once.
TEST(RtfToHtml, KeepsTheListsADocumentDeclaresCompactly)
{
    constexpr std::size_t kSize = 8 << 20;
    struct Shape {
        const char *before;
        const char *unit;  // the words before and after its number
        const char *after;
    };
    const Shape shapes[] = {
        {"{\\*\\listoverridetable{\\listoverride\\listid1", "\\ls", ""},
        {"{\\*\\listoverridetable", "{\\listoverride\\listid1\\ls", "}"},
        {"{\\*\\listtable{\\list", "\\listid", ""},
        {"{\\*\\listtable", "{\\list{\\listlevel\\levelnfc0}\\listid", "}"},
    };
    std::string nothing = "{\\rtf1{\\*\\listtable";
    while (nothing.size() < kSize)
        nothing += "\\b";
    nothing += "}}";
    for (const bool styled : {false, true}) {
        const std::size_t baseline = PeakHeap(nothing, styled);
        for (const Shape &shape : shapes) {
            std::string document = std::string("{\\rtf1") + shape.before;
            for (int i = 1; document.size() < kSize; ++i)
                document.append(shape.unit).append(std::to_string(i)).append(shape.after);
            document += "}}";
            EXPECT_LT(PeakHeap(document, styled), baseline + kSize / 2) << shape.unit << (styled ? " styled" : "");
        }
    }
}

// Row definitions cost a few bytes a cell, however many cells a definition
// gives, and one that \trowd replaces before any row took it leaves
// nothing behind.
TEST(RtfToHtml, KeepsRowDefinitionsCompactly)
{
    constexpr std::size_t kSize = 8 << 20;
    struct Shape {
        const char *before;
        const char *unit;
        std::size_t most;  // beyond a document of as many bytes that defines nothing
    };
    const Shape shapes[] = {
        {"\\trowd", "\\cellx1", kSize / 2},
        {"", "\\trowd\\cellx1", kSize / 8},
    };
    std::string nothing = "{\\rtf1";
    while (nothing.size() < kSize)
        nothing += "\\b";
    nothing += "}";
    for (const bool styled : {false, true}) {
        const std::size_t baseline = PeakHeap(nothing, styled);
        for (const Shape &shape : shapes) {
            std::string document = std::string("{\\rtf1") + shape.before;
            while (document.size() < kSize)
                document += shape.unit;
            document += "}";
            EXPECT_LT(PeakHeap(document, styled), baseline + shape.most) << shape.unit << (styled ? " styled" : "");
        }
    }
}

// The styled rendering keeps the CSS of each distinct cell look once: as
// many looks as it keeps, each of four borders and a padding, cost little
// more than their CSS.
TEST(RtfToHtml, KeepsEachCellLookOnce)
{
    constexpr int kLooks = 1 << 16;
    const auto look = [](int gap) {
        return "\\trowd\\trgaph" + std::to_string(gap) +
               "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx100";
    };
    const std::string table = RenderStyled("{\\rtf1" + look(kLooks) + " a\\cell\\row}");
    ASSERT_NE(table.find("<td style=\""), std::string::npos) << table;
    const std::size_t css_begin = table.find("<td style=\"") + 11;
    const std::size_t css = table.find('"', css_begin) - css_begin;
    std::string document = "{\\rtf1";
    for (int i = 1; i <= kLooks; ++i)
        document += look(i);
    // Words after them, so that the heap is sampled while the looks are kept.
    for (const std::size_t size = document.size() * 2; document.size() < size;)
        document += "\\b";
    document += "}";
    std::string nothing = "{\\rtf1";
    while (nothing.size() < document.size())
        nothing += "\\b";
    nothing += "}";
    EXPECT_LT(PeakHeap(document, true), PeakHeap(nothing, true) + kLooks * (css + 32));
}

}  // namespace
