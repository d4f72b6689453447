/*
 * Runs ReadRtfOriginal, RtfMailBodyToText and ParsedHtml on small documents and compares the
 * outcome with fixed expectations. The table-driven tests hand a row to a parameterized test,
 * which makes its calls and checks the text by exact bytes. The remaining tests build their input
 * in code, because they need raw bytes, great length or many repeated elements. Interrupts are
 * simulated by hooks that answer true at once, so where a reading stops does not depend on timing.
 */
#include "rtf/wrapped/mail_body_text.h"
#include "rtf/wrapped/original_html.h"
#include "rtf/wrapped/wrapped_original.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/case_name.h"

namespace {

// The views refer to string literals, so the table owns nothing and can be constexpr. A view made
// from a literal ends at its first zero byte; a document holding one would need an explicit
// length.
struct OriginalCase {
    const char *name;
    std::string_view document;
    RtfWrapping wrapping;
    std::string_view source;  // RtfOriginalPart::kSource
    std::string_view text;    // RtfOriginalPart::kText
};

// Leaves the other options at their defaults. The returned original is a string of its own, so it
// stays valid after the options are gone.
RtfOriginal Read(std::string_view document, RtfOriginalPart part, RtfInputForm form = RtfInputForm::kText)
{
    RtfReaderOptions options;
    options.input = form;
    return ReadRtfOriginal(document.data(), document.size(), options, part);
}

constexpr OriginalCase kCases[] = {
    {"HtmlTagsAndText",
     R"({\rtf1\ansi\fromhtml1 {\*\htmltag19 <html>}{\*\htmltag84 <b>}bold{\*\htmltag92 </b>} text{\*\htmltag27 </html>}})",
     RtfWrapping::kHtml, "<html><b>bold</b> text</html>", "bold text"},
    {"RtfOnlySpansDropped",
     R"({\rtf1\ansi\fromhtml1 {\*\htmltag116 <br>}\htmlrtf \line\htmlrtf0 after{\*\htmltag84 &amp;}\htmlrtf &\htmlrtf0 })",
     RtfWrapping::kHtml, "<br>after&amp;", "after"},
    {"RtfOnlyEndsWithItsGroup", R"({\rtf1\fromhtml1 {\htmlrtf {\b rtf}}kept})", RtfWrapping::kHtml, "kept", "kept"},
    {"TagInRtfOnlySpanKept", R"({\rtf1\fromhtml1 \htmlrtf {\*\htmltag64 <td>}x\htmlrtf0 y})", RtfWrapping::kHtml,
     "<td>y", "y"},
    {"EscapesInTagsAndText",
     "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 {\\*\\htmltag0 <p title=\"\\{\\'e9\\}\">}caf\\'e9\\tab "
     "\\u8364?\\par next}",
     RtfWrapping::kHtml, "<p title=\"{\xC3\xA9}\">caf\xC3\xA9\t\xE2\x82\xAC\nnext", "caf\xC3\xA9\t\xE2\x82\xAC\nnext"},
    {"PlainTextOriginal", R"({\rtf1\ansi\fromtext \htmlrtf {\fonttbl{\f0 Arial;}}\htmlrtf0 line one\par line two})",
     RtfWrapping::kText, "line one\nline two", "line one\nline two"},
    {"NotWrapped", R"({\rtf1\ansi {\*\htmltag84 <b>}bold})", RtfWrapping::kNone, "", ""},
    {"WrappingWordAfterTextIsNone", R"({\rtf1\ansi text\fromhtml1 {\*\htmltag84 <b>}})", RtfWrapping::kNone, "", ""},
    {"WrappingWordInNestedGroupIsNone", R"({\rtf1{\fromhtml1 }{\*\htmltag84 <b>}x})", RtfWrapping::kNone, "", ""},
    {"FromHtmlZeroIsNone", R"({\rtf1\fromhtml0 {\*\htmltag84 <b>}x})", RtfWrapping::kNone, "", ""},
    {"NotRtf", R"(\fromhtml1 <b>x</b>)", RtfWrapping::kNone, "", ""},
};

class OriginalTest : public testing::TestWithParam<OriginalCase> {};

// Reads the same document once per part. The wrapping must agree in the three readings, and
// kWrappingOnly must leave the original empty even where the document does wrap one.
TEST_P(OriginalTest, SourceTextAndWrapping)
{
    const OriginalCase &c = GetParam();
    const RtfOriginal source = Read(c.document, RtfOriginalPart::kSource);
    EXPECT_EQ(source.status, RtfReaderStatus::kOk);
    EXPECT_EQ(source.wrapping, c.wrapping);
    EXPECT_EQ(source.original, c.source);
    const RtfOriginal text = Read(c.document, RtfOriginalPart::kText);
    EXPECT_EQ(text.wrapping, c.wrapping);
    EXPECT_EQ(text.original, c.text);
    const RtfOriginal wrapping_only = Read(c.document, RtfOriginalPart::kWrappingOnly);
    EXPECT_EQ(wrapping_only.wrapping, c.wrapping);
    EXPECT_EQ(wrapping_only.original, "");
}

INSTANTIATE_TEST_SUITE_P(Documents, OriginalTest, testing::ValuesIn(kCases), CaseName());

// The bytes of a document read as bytes follow its code page in the tags
// and the text alike.
TEST(OriginalBytesTest, RawBytesInTheDocumentCodePage)
{
    // Byte E4 is U+0434 in code page 1251, which is D0 B4 in UTF-8. It stands once inside the tag
    // group and once in the text, so a path that skipped the code page would show up in one of the
    // two places.
    const RtfOriginal original = Read("{\\rtf1\\ansi\\ansicpg1251\\fromhtml1 {\\*\\htmltag0 <i title=\"\xE4\">}\xE4}",
                                      RtfOriginalPart::kSource, RtfInputForm::kBytes);
    EXPECT_EQ(original.original, "<i title=\"\xD0\xB4\">\xD0\xB4");
}

// Shows that the hook was really asked. It is not reset, so the check for more than zero holds its
// meaning only while a single test uses the hook.
int pending_checks = 0;
bool InterruptAtOnce(void *)
{
    ++pending_checks;
    return true;
}

TEST(OriginalInterruptTest, LongDocumentStops)
{
    // A mebibyte of plain text in one run, long enough for the reader to ask about interrupts
    // before it reaches the closing brace.
    std::string document = "{\\rtf1\\fromhtml1 ";
    document.append(1 << 20, 'x');
    document += '}';
    RtfReaderOptions options;
    options.interrupt = {InterruptAtOnce, nullptr};
    const RtfOriginal original = ReadRtfOriginal(document.data(), document.size(), options, RtfOriginalPart::kSource);
    EXPECT_EQ(original.status, RtfReaderStatus::kInterrupted);
    EXPECT_GT(pending_checks, 0);
}

}  // namespace

namespace {

// A max_chars of 0 asks for the whole text; a positive value cuts it, and the cut text ends in "
// ...".
struct TextCase {
    const char *name;
    std::string_view document;
    std::int32_t max_chars;
    std::string_view text;
};

// The original is rebuilt first and then read as HTML, so x() is dropped: it is RTF text, but it
// lands between <script> tags. Blocks and rows end in a line feed, and cells are parted by a tab
// without one after the last, giving "a\tb\nc\n". The cut at 3 turns "abcdef" into "abc ..." with
// no line feed. A \fromtext original keeps its <b> as text, and an unwrapped document keeps what
// follows \htmlrtf.
constexpr TextCase kTexts[] = {
    {"html_blocks_breaks_and_references",
     "{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag0 <html><head><style>p \\{color:red\\}</style></head><body><p>}Hello "
     "{\\*\\htmltag84 <b>}\\htmlrtf {\\b \\htmlrtf0 bold\\htmlrtf }\\htmlrtf0 {\\*\\htmltag92 </b>} "
     "{\\*\\htmltag84 &amp;}\\htmlrtf &\\htmlrtf0  more{\\*\\htmltag116 <br>}\\htmlrtf \\line\\htmlrtf0 next"
     "{\\*\\htmltag0 </p><script>}x(){\\*\\htmltag0 </script><p>}second{\\*\\htmltag0 </p></body></html>}}",
     0, "Hello bold & more\nnext\nsecond\n"},
    {"html_table_cells_and_rows",
     "{\\rtf1\\fromhtml1 {\\*\\htmltag0 <table><tr><td>}a{\\*\\htmltag0 </td><td>}b{\\*\\htmltag0 </td></tr><tr><td>}"
     "c{\\*\\htmltag0 </td></tr></table>}}",
     0, "a\tb\nc\n"},
    {"html_cut", "{\\rtf1\\fromhtml1 {\\*\\htmltag0 <p>}abcdef{\\*\\htmltag0 </p>}}", 3, "abc ..."},
    {"plain_text_original", "{\\rtf1\\ansi\\fromtext \\htmlrtf {\\f0 \\htmlrtf0 <b>as written</b>\\par two\\htmlrtf }}",
     0, "<b>as written</b>\ntwo"},
    {"not_wrapped", "{\\rtf1 {\\*\\htmltag0 <b>}x\\htmlrtf  y}", 0, "x y"},
};

class MailBodyTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(MailBodyTextTest, TextOfTheOriginal)
{
    const TextCase &c = GetParam();
    // RtfMailBodyToText is given no buffer size, so the buffer must be sized by RtfToTextBound
    // beforehand. Only the first result.length bytes are text; the rest is still zero fill.
    std::string output(RtfToTextBound(c.document.size()), '\0');
    const RtfToTextResult result = RtfMailBodyToText(c.document.data(), c.document.size(), c.max_chars, output.data());
    ASSERT_EQ(result.status, RtfReaderStatus::kOk);
    EXPECT_EQ(output.substr(0, result.length), c.text);
}

INSTANTIATE_TEST_SUITE_P(Documents, MailBodyTextTest, testing::ValuesIn(kTexts), CaseName());

}  // namespace

namespace {

// The parse ends early, its memory given back (the sanitizer build checks
// for leaks), when the check answers true, and refuses an original whose
// parse would need more memory than its bound, or that nests too deep.
bool AlwaysPending(void *)
{
    return true;
}

TEST(ParsedHtmlTest, EndsOnInterruptAndBeyondItsBounds)
{
    std::string tags;
    for (int i = 0; i < 1000; ++i)
        tags += "<p>x</p>";
    // The same input is parsed with and without the hook, so only the hook can account for the
    // different ends. Each ParsedHtml is a temporary and is destroyed with its statement.
    EXPECT_EQ(rtf_wrapped::ParsedHtml(tags, {AlwaysPending, nullptr}).End(), rtf_wrapped::HtmlParseEnd::kInterrupted);
    EXPECT_EQ(rtf_wrapped::ParsedHtml(tags, {}).End(), rtf_wrapped::HtmlParseEnd::kParsed);

    // Each paragraph's text takes a copy of every formatting element that
    // the first paragraph's end left unclosed.
    std::string formatting = "<p>";
    // The ids must differ: HTML parsing keeps at most three identical formatting elements in its
    // list, so equal <b> tags would not pile up to 500.
    for (int i = 0; i < 500; ++i)
        formatting += "<b id=" + std::to_string(i) + ">";
    formatting += "</p>";
    std::string copies = formatting;
    // With 500 open elements, 200 paragraphs call for about 100,000 copies.
    for (int i = 0; i < 200; ++i)
        copies += "<p>x</p>";
    EXPECT_EQ(rtf_wrapped::ParsedHtml(copies, {}).End(), rtf_wrapped::HtmlParseEnd::kBeyondBounds);
    // One paragraph needs just 500 copies and nests as deep as the paragraphs above, so it is the
    // amount of copies, not the depth, that the previous check sees refused.
    EXPECT_EQ(rtf_wrapped::ParsedHtml(formatting + "<p>x</p>", {}).End(), rtf_wrapped::HtmlParseEnd::kParsed);
}

}  // namespace
