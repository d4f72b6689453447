// The rendering of wrapped mail bodies: the HTML original's structure
// through the writer's own markup, and nothing of the original's markup
// that the allow-list does not name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rtf/html/tests/rtf_to_html_test_support.h"
#include "testing/case_name.h"

namespace {

// An RTF body that wraps `html` as a mail program writes it: the markup in
// htmltag groups, the text between them as document text.
std::string WrapHtml(std::string_view html)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss Arial;}}";
    bool in_tag = false;
    for (const char c : html) {
        if (c == '<' && !in_tag) {
            rtf += "{\\*\\htmltag0 ";
            in_tag = true;
        }
        if (c == '\\' || c == '{' || c == '}')
            rtf += '\\';
        rtf += c == '\n' ? std::string("\\par ") : std::string(1, c);
        if (c == '>' && in_tag) {
            rtf += '}';
            in_tag = false;
        }
    }
    if (in_tag)
        rtf += '}';
    return rtf + "}";
}

struct WrappedCase {
    const char *name;
    std::string_view html;
    std::string_view rendered;
};

constexpr WrappedCase kStructures[] = {
    {"paragraphs_and_marks", "<p>Hello <b>bold</b>, <i>it</i>, <u>under</u> and <s>gone</s></p><p>two</p>",
     "<p>Hello <b>bold</b>, <i>it</i>, <u>under</u> and <s>gone</s></p><p>two</p>"},
    {"head_and_style_left_out",
     "<html><head><title>T</title><style>p{color:red}</style></head><body><h2>Head</h2><div>text</div></body></html>",
     "<h2>Head</h2><p>text</p>"},
    {"white_space_as_shown", "<p>\n  a \n\t b  </p>  <p> c</p>", "<p>a b </p><p>c</p>"},
    {"link_and_line_break", "<p>line<br>next <a href=\"https://x.example/?a=1&amp;b=2\">link</a></p>",
     "<p>line<br>next <a href=\"https://x.example/?a=1&amp;b=2\">link</a></p>"},
    {"nested_lists", "<ul><li>one</li><li>two<ol><li>inner</li></ol></li></ul>",
     "<ul><li>one</li><li>two<ol><li>inner</li></ol></li></ul>"},
    {"table", "<table><tr><th>a</th><td>b</td></tr><tr><td>c</td><td><b>d</b></td></tr></table>",
     "<table><tr><td><p>a</p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p><b>d</b></p></td></tr></table>"},
    {"preformatted_lines", "<pre>a  b\nc</pre>", "<p>a  b<br>c</p>"},
    {"entities_are_text", "<p>&lt;b&gt; &amp;amp; &copy;</p>", "<p>&lt;b&gt; &amp;amp; \xC2\xA9</p>"},
};

class WrappedStructureTest : public testing::TestWithParam<WrappedCase> {};

TEST_P(WrappedStructureTest, RenderedInBothModes)
{
    const WrappedCase &c = GetParam();
    const std::string document = WrapHtml(c.html);
    EXPECT_EQ(Render(document), c.rendered);
    EXPECT_EQ(RenderStyled(document), c.rendered);
}

INSTANTIATE_TEST_SUITE_P(Wrapped, WrappedStructureTest, testing::ValuesIn(kStructures), CaseName());

// Hostile originals: the validator (in Render) checks the allow-list; what
// each must never give is checked besides, and the text that is shown.
struct HostileCase {
    const char *name;
    std::string_view html;
    std::string_view rendered;
};

constexpr HostileCase kHostile[] = {
    {"script_and_event_handlers", "<p onclick=\"alert(1)\">x<script>alert(2)</script><img src=x onerror=alert(3)></p>",
     "<p>x</p>"},
    {"script_urls",
     "<a href=\" jav&#x09;ascript:alert(1)\">a</a><a href=\"&#106;avascript:alert(1)\">b</a>"
     "<a href=\"JAVASCRIPT:alert(1)\">c</a><a href=\"data:text/html,x\">d</a><a href=\"java\nscript:x\">e</a>",
     "<p>abcde</p>"},
    {"foreign_content",
     "<svg><script>alert(1)</script><a href=\"https://e\">s</a><p>in</p></svg><math><mi>m</mi>"
     "<mtext><p>t</p></mtext></math>after",
     "<p>in</p><p>after</p>"},
    {"noscript_and_template",
     "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript><template><b>t</b></template>ok",
     "<p>ok</p>"},
    {"forms_base_and_comments",
     "<base href=\"https://evil/\"><form action=\"https://e\"><input value=v><button>b</button>f</form>"
     "<!-- <script>x</script> --><![CDATA[ <b>cd</b> ]]>z",
     "<p>fcd ]]&gt;z</p>"},
    {"styles_with_urls",
     "<style>@import url(https://e/x.css)</style><div style=\"background:url(https://e)\">d</div>"
     "<link rel=stylesheet href=https://e/y.css><font face=x style=\"x:expression(alert(1))\">f</font>",
     "<p>d</p><p>f</p>"},
    {"broken_nesting", "<b><i>a</b>b</i><p>c<table><tr><td>d</p></table><a href=\"https://a\"><a href=\"https://b\">e",
     "<p><b><i>a</i></b><i>b</i></p><p>c</p><table><tr><td><p>d</p></td></tr></table>"
     "<p><a href=\"https://b\">e</a></p>"},
    {"attribute_quoting", "<a href='https://a/\"onmouseover=alert(1)'>q</a><a href=https://b/`x`>r</a>",
     "<p><a href=\"https://a/&quot;onmouseover=alert(1)\">q</a><a href=\"https://b/`x`\">r</a></p>"},
    {"frames_and_objects",
     "<iframe src=\"https://e\">i</iframe><object data=x>o</object><embed src=x>"
     "<video><source src=x></video><frameset><frame src=x></frameset>t",
     "<p>t</p>"},
};

class WrappedHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(WrappedHostileTest, OnlyTheAllowListAndTheText)
{
    const HostileCase &c = GetParam();
    const std::string document = WrapHtml(c.html);
    const std::string html = Render(document);
    EXPECT_EQ(html, c.rendered);
    EXPECT_EQ(RenderStyled(document), html);
    for (const std::string_view never : {"<script", "<img", "<svg", "<base", "<form", "<style", "javascript:"})
        EXPECT_EQ(html.find(never), std::string::npos) << never;
}

INSTANTIATE_TEST_SUITE_P(Wrapped, WrappedHostileTest, testing::ValuesIn(kHostile), CaseName());

// The RTF-only rendering a mail program writes beside the markup is not
// shown twice, and a plain-text original is the text as written.
TEST(WrappedBodyTest, RtfOnlyRenderingLeftOut)
{
    EXPECT_EQ(Render("{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag64 <p>}\\htmlrtf {\\b\\f0 \\htmlrtf0 "
                     "{\\*\\htmltag84 <b>}\\htmlrtf {\\b \\htmlrtf0 bold\\htmlrtf }\\htmlrtf0 {\\*\\htmltag92 </b>}"
                     "\\htmlrtf }\\htmlrtf0 {\\*\\htmltag116 <br>}\\htmlrtf \\line\\u8226?\\tab \\htmlrtf0 next"
                     "{\\*\\htmltag72 </p>}\\htmlrtf \\par\\htmlrtf0 }"),
              "<p><b>bold</b><br>next</p>");
}

// An original nested deeper than the parse takes (whose time would grow
// with the depth times the tags) is rendered from the RTF, where its markup
// is skipped; sloppy markup that a browser closes by itself counts as closed.
TEST(WrappedBodyTest, NestingBeyondTheBoundRenderedFromTheRtf)
{
    const auto nested = [](int depth) {
        std::string html;
        for (int i = 0; i < depth; ++i)
            html += "<i>";
        return html + "x";
    };
    EXPECT_EQ(Render(WrapHtml(nested(512))), "<p><i>x</i></p>");
    EXPECT_EQ(Render(WrapHtml(nested(513))), "<p>x</p>");
    std::string sloppy = "<ul>";
    for (int i = 0; i < 600; ++i)
        sloppy += "<li><p>a<br><img src=x><td>";
    EXPECT_NE(Render(WrapHtml(sloppy)).find("<ul><li>a<br></li>"), std::string::npos);
}

TEST(WrappedBodyTest, PlainTextOriginal)
{
    const std::string_view document =
        "{\\rtf1\\ansi\\fromtext \\fbidis \\deff0{\\fonttbl{\\f0\\fmodern Courier;}}\\htmlrtf \\f0 \\htmlrtf0 "
        "<b>not markup</b> &amp;\\par second line\\par\\par next paragraph}";
    EXPECT_EQ(Render(document), "<p>&lt;b&gt;not markup&lt;/b&gt; &amp;amp;<br>second line</p><p>next paragraph</p>");
    EXPECT_EQ(RenderStyled(document), Render(document));
}

}  // namespace
