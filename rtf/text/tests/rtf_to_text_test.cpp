#include <gtest/gtest.h>

#include <string>

#include "rtf/text/rtf_to_text.h"
#include "rtf/text/tests/rtf_to_text_test_support.h"

namespace {

struct Case {
    const char *name;
    std::string document;
    std::string expected;
};

void ExpectAll(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        EXPECT_EQ(Extract(c.document), c.expected) << c.name << ": " << c.document;
    }
}

std::string Rtf(const std::string &body)
{
    return "{\\rtf1\\ansi " + body + "}";
}

TEST(RtfToTextUnicode, EscapesAndFallbacks)
{
    ExpectAll({
        {"positive", Rtf(R"(caf\u233?)"), "caf\u00e9"},
        {"signed above 32767", Rtf(R"(\u-3913?)"), "\uf0b7"},
        {"unsigned above 32767", Rtf(R"(\u61623?)"), "\uf0b7"},
        {"minus one is U+FFFF", Rtf(R"(\u-1?)"), "\uffff"},
        {"out of range", Rtf(R"(\u70000?x)"), "\ufffdx"},
        {"no parameter is no character", Rtf(R"(a\u b)"), "ab"},
        {"zero gives nothing", Rtf(R"(a\u0?b)"), "ab"},
        {"fallback as hex escape", Rtf(R"(\u1046\'c6x)"), "\u0416x"},
        {"fallback as control symbol", Rtf(R"(\u8212\~x)"), "\u2014x"},
        {"fallback as control word", Rtf(R"(\u8212\emdash x)"), "\u2014x"},
        {"delimiting space is not fallback", Rtf(R"(\u1046 ?x)"), "\u0416x"},
        {"uc2 skips two", Rtf(R"(\uc2\u20013\'d6\'d0x)"), "\u4e2dx"},
        {"uc0 skips nothing", Rtf(R"(\uc0\u1046\u1047)"), "\u0416\u0417"},
        {"uc scoped to its group", Rtf(R"({\uc2\u1046??}\u1047??)"), "\u0416\u0417?"},
        {"brace ends the fallback", Rtf(R"(\uc3\u1046?{x})"), "\u0416x"},
        {"surrogate pair", Rtf(R"(\u-10179?\u-8704?)"), "\U0001f600"},
        {"surrogate pair unsigned", Rtf(R"(\u55357?\u56832?)"), "\U0001f600"},
        {"lone high surrogate", Rtf(R"(\u55357?x)"), "\ufffdx"},
        {"lone high at end", Rtf(R"(x\u55357?)"), "x\ufffd"},
        {"lone low surrogate", Rtf(R"(\u56832?x)"), "\ufffdx"},
        {"two highs", Rtf(R"(\u55357?\u55357?\u56832?)"), "\ufffd\U0001f600"},
        {"hidden unicode", Rtf(R"({\v\u1046?}x)"), "x"},
        {"upr takes the unicode form", Rtf(R"({\upr{ansi}{\*\ud{\u1046?}}}x)"), "\u0416x"},
    });
}

TEST(RtfToTextBreaks, ParagraphsLinesAndTables)
{
    ExpectAll({
        {"par", Rtf(R"(one\par two)"), "one\ntwo"},
        {"line", Rtf(R"(one\line two)"), "one\ntwo"},
        {"sect and page", Rtf(R"(a\sect b\page c)"), "a\nb\nc"},
        {"backslash newline", Rtf("a\\\nb\\\rc"), "a\nb\nc"},
        {"raw newlines are not text", Rtf("a\r\nb\nc"), "abc"},
        {"tab", Rtf(R"(a\tab b)"), "a\tb"},
        {"table", Rtf(R"(\trowd\intbl a\cell b\cell\row\intbl c\cell d\cell\row)"), "a\tb\nc\td\n"},
        {"row without cells", Rtf(R"(a\row b)"), "a\nb"},
        {"paragraph in a cell", Rtf(R"(a\par b\cell c\cell\row)"), "a\nb\tc\n"},
        {"cell ending in its paragraph mark", Rtf(R"({\intbl a\par}\cell {\intbl b\par}\cell\row)"), "a\tb\n"},
    });
}

TEST(RtfToTextSpecials, CharactersAndSymbols)
{
    ExpectAll({
        {"dashes", Rtf(R"(a\emdash b\endash c)"), "a\u2014b\u2013c"},
        {"quotes", Rtf(R"(\lquote x\rquote \ldblquote y\rdblquote)"), "\u2018x\u2019\u201cy\u201d"},
        {"don't", Rtf(R"(don\rquote t)"), "don\u2019t"},
        {"bullet", Rtf(R"(\bullet x)"), "\u2022x"},
        {"no-break space and hyphen", Rtf(R"(a\~b\_c)"), "a\u00a0b\u2011c"},
        {"optional hyphen", Rtf(R"(hy\-phen)"), "hyphen"},
        {"escaped braces and backslash", Rtf(R"(\{a\}\\)"), "{a}\\"},
        {"unknown words and symbols", Rtf(R"(\foo a\B12 b\|c\:d)"), "abcd"},
        {"formatting has no effect", Rtf(R"({\b bold} {\i it}\fs24 x)"), "bold itx"},
        {"negative parameter", Rtf(R"(\li-360 x)"), "x"},
        {"minus without digits is text", Rtf(R"(\foo-x)"), "-x"},
    });
}

TEST(RtfToTextCodePages, DocumentAndFontPages)
{
    ExpectAll({
        {"default 1252", "{\\rtf1 \\'80\\'e9\\'93}", "\u20ac\u00e9\u201c"},
        {"1252 unmapped", "{\\rtf1 a\\'81b}", "a\ufffdb"},
        {"1250", "{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'e8}", "\u0160\u010d"},
        {"1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"1251 raw bytes", "{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8}", "\u041f\u0440\u0438"},
        {"1253", "{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2\\'e3}", "\u03b1\u03b2\u03b3"},
        {"1254", "{\\rtf1\\ansi\\ansicpg1254 \\'f0\\'fe}", "\u011f\u015f"},
        {"1255", "{\\rtf1\\ansi\\ansicpg1255 \\'f9\\'ec}", "\u05e9\u05dc"},
        {"1256", "{\\rtf1\\ansi\\ansicpg1256 \\'c7}", "\u0627"},
        {"1257", "{\\rtf1\\ansi\\ansicpg1257 \\'e0}", "\u0105"},
        {"1258", "{\\rtf1\\ansi\\ansicpg1258 \\'f5}", "\u01a1"},
        {"874", "{\\rtf1\\ansi\\ansicpg874 \\'a1}", "\u0e01"},
        {"mac", "{\\rtf1\\mac \\'8e\\'d2}", "\u00e9\u201c"},
        {"932 escapes", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'93\\'fa}", "\u3042\u65e5"},
        {"932 raw lead, escaped trail", "{\\rtf1\\ansi\\ansicpg932 \x82\\'a0}", "\u3042"},
        {"932 escaped lead, raw trail", "{\\rtf1\\ansi\\ansicpg932 \\'83A}", "\u30a2"},
        {"932 trail is a backslash", "{\\rtf1\\ansi\\ansicpg932 \\'95\\\\}", "\u8868"},
        {"932 single-byte katakana", "{\\rtf1\\ansi\\ansicpg932 \\'b1}", "\uff71"},
        {"932 lead without trail", "{\\rtf1\\ansi\\ansicpg932 \\'82}", "\ufffd"},
        {"932 lead before a group", "{\\rtf1\\ansi\\ansicpg932 \\'82{x}}", "\ufffdx"},
        {"936", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", "\u4e2d\u6587"},
        {"949", "{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1}", "\ud55c"},
        {"950", "{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4}", "\u4e2d"},
        {"unknown page falls back to 1252", "{\\rtf1\\ansi\\ansicpg4242 \\'e9}", "\u00e9"},
        {"raw UTF-8 passes", "{\\rtf1\\ansi\\ansicpg1251 caf\xc3\xa9 \xe4\xb8\xad}", "caf\u00e9 \u4e2d"},
        {"raw byte 1252", "{\\rtf1 caf\xe9}", "caf\u00e9"},
        {"escaped zero", "{\\rtf1 a\\'00b}", "ab"},
    });
}

TEST(RtfToTextCodePages, FontTableSelectsPage)
{
    const std::string fonts =
        R"({\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset204 Times;}{\f2\fcharset161 Greek;})"
        R"({\f3\fcharset128 MS Mincho;}{\f4\fnil\cpg1253 Cpg;}\f5\fcharset238 Ungrouped;})";
    const std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0" + fonts;
    ExpectAll({
        {"font table is not text", head + "x}", "x"},
        {"default font", head + "\\'e9}", "\u00e9"},
        {"cyrillic font", head + "\\f1 \\'e0\\f0 \\'e0}", "\u0430\u00e0"},
        {"greek font in a group", head + "{\\f2 \\'e1}\\'e1}", "\u03b1\u00e1"},
        {"shift-jis font", head + "\\f3 \\'82\\'a0}", "\u3042"},
        {"cpg overrides", head + "\\f4 \\'e1}", "\u03b1"},
        {"ungrouped entry", head + "\\f5 \\'e8}", "\u010d"},
        {"plain returns to the default font", head + "\\f1\\plain \\'e0}", "\u00e0"},
        {"undefined font uses document page", head + "\\f9 \\'e0}", "\u00e0"},
        {"charset 0 follows ansicpg", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 \\'e0}", "\u0430"},
        {"deff selects a font defined later", "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\fcharset204 T;}}\\'e0}", "\u0430"},
    });
}

TEST(RtfToTextDestinations, FieldsHiddenAndSkippedGroups)
{
    ExpectAll({
        {"field result only", Rtf(R"(see {\field{\*\fldinst HYPERLINK "http://x.org"}{\fldrslt the site}} now)"),
         "see the site now"},
        {"unstarred fldinst", Rtf(R"({\field{\fldinst PAGE}{\fldrslt 3}})"), "3"},
        {"hidden", Rtf(R"(a\v secret\v0 b)"), "ab"},
        {"hidden in a group", Rtf(R"(a{\v secret}b)"), "ab"},
        {"plain ends hidden", Rtf(R"(\v x\plain y)"), "y"},
        {"picture", Rtf(R"(a{\pict\pngblip 89504e47}b)"), "ab"},
        {"picture with binary", Rtf("a{\\pict\\bin4 }{\\x}b"), "ab"},
        {"binary outside a picture is not text", Rtf("a\\bin3 xyzb"), "ab"},
        {"object with result", Rtf(R"(a{\object{\*\objdata 0102}{\result{\pict 00}obj}}b)"), "ab"},
        {"header and footer", Rtf(R"({\header h}{\footerl f}body)"), "body"},
        {"footnote", Rtf(R"(word{\super\chftn}{\footnote\pard{\super\chftn} note}.)"), "word."},
        {"info", Rtf(R"({\info{\title T}{\author A}}x)"), "x"},
        {"shppict and nonshppict", Rtf(R"(a{\*\shppict{\pict 00}}{\nonshppict{\pict 00}}b)"),
         "a"
         "b"},
        {"unknown starred destination", Rtf(R"(a{\*\generator Writer;}{\*\foo {bar}}b)"), "ab"},
        {"stylesheet and colours", Rtf(R"({\stylesheet{\s0 Normal;}}{\colortbl;\red0;}x)"), "x"},
        {"unknown unstarred group is text", Rtf(R"({\listtext 1.\tab}x)"), "1.\tx"},
        {"text after the document", "{\\rtf1 a}b{c}", "a"},
    });
}

TEST(RtfToTextMalformed, GivesTheTextSoFar)
{
    ExpectAll({
        {"unclosed group", "{\\rtf1 abc{\\b def", "abcdef"},
        {"extra closing brace", "{\\rtf1 a}}", "a"},
        {"lone backslash at end", "{\\rtf1 abc\\", "abc"},
        {"truncated hex escape", "{\\rtf1 abc\\'4", "abc"},
        {"bad hex digit", "{\\rtf1 a\\'4gb}", "agb"},
        {"word at end", "{\\rtf1 abc\\par", "abc\n"},
        {"truncated unicode", "{\\rtf1 x\\u10", "x\n"},
        {"binary count past the end", "{\\rtf1 a\\bin999 xyz", "a"},
        {"long control word", "{\\rtf1 a\\" + std::string(200, 'x') + "12345678901234567890 b}", "ab"},
        {"deep nesting", "{\\rtf1 " + std::string(10000, '{') + "a" + std::string(10000, '}') + "b}", "ab"},
        {"nested groups restore their state",
         "{\\rtf1 " + std::string(4000, '{') + "\\v a" + std::string(4000, '}') + "b}", "b"},
        {"deep unclosed nesting", "{\\rtf1 " + std::string(10000, '{') + "a", "a"},
        {"invalid raw bytes", "{\\rtf1 \xc3(\xed\xa0\x80}", "\u00c3(\u00ed\u00a0\u20ac"},
    });
}

TEST(RtfToTextPlain, ValuesThatAreNotRtfPassThrough)
{
    ExpectAll({
        {"empty", "", ""},
        {"plain", "just text {not rtf}\\par", "just text {not rtf}\\par"},
        {"leading white space then rtf", " \r\n\t{\\rtf1 a\\par b}", "a\nb"},
        {"byte order mark then rtf", "\xEF\xBB\xBF{\\rtf1 a}", "a"},
        {"rtf later in the text", "x{\\rtf1 a}", "x{\\rtf1 a}"},
        {"brace without rtf", "{\\rt", "{\\rt"},
        {"plain UTF-8", "\u041f\u0440\u0438 \U0001f600", "\u041f\u0440\u0438 \U0001f600"},
        {"plain invalid bytes",
         "a\xff"
         "b\xc3",
         "a\ufffdb\ufffd"},
    });
}

TEST(RtfToTextLimit, CountsCharactersAndCutsOnABoundary)
{
    const std::string cyrillic = Rtf(R"(\u1046?\u1047?\u1048?\u1049?)");
    const struct {
        std::string document;
        std::int32_t max_chars;
        std::string expected;
    } cases[] = {
        {cyrillic, 2, "\u0416\u0417 ..."},
        {cyrillic, 3, "\u0416\u0417\u0418 ..."},
        {cyrillic, 4, "\u0416\u0417\u0418\u0419"},
        {cyrillic, 5, "\u0416\u0417\u0418\u0419"},
        {cyrillic, 0, "\u0416\u0417\u0418\u0419"},
        {cyrillic, -7, "\u0416\u0417\u0418\u0419"},
        {Rtf("abcdef"), 3, "abc ..."},
        {Rtf("abc"), 3, "abc"},
        {Rtf(R"(ab\par)"), 2, "ab ..."},
        {Rtf(R"(a\u-10179?\u-8704?b)"), 2, "a\U0001f600 ..."},
        {Rtf(R"(a\cell b\cell\row)"), 3, "a\tb ..."},
        {Rtf(R"(a\cell\row)"), 2, "a\n"},
        // A lone high surrogate before a cell or row end is offered after
        // the cut: the text kept stays as it is.
        {Rtf(R"(ab\line \u-10179?\cell)"), 3, "ab\n ..."},
        {Rtf(R"(a\cell \u-10179?\row)"), 2, "a\t ..."},
        {"{\\rtf1\\ansicpg932 \\'82\\'a0\\'82\\'a2}", 1, "\u3042 ..."},
        {"plain text cut", 5, "plain ..."},
        {"\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9 ..."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Extract(c.document, c.max_chars), c.expected) << c.document << " limit " << c.max_chars;
    }
}

TEST(RtfToTextBound, CoversTheWorstInputs)
{
    // Bytes that expand the most: every one a replacement character, or a
    // non-breaking hyphen from two bytes. Extract checks the bound itself.
    EXPECT_EQ(Extract(std::string(1000, '\xff')), [] {
        std::string expected;
        for (int i = 0; i < 1000; ++i)
            expected += "\ufffd";
        return expected;
    }());
    std::string hyphens = "{\\rtf1 ";
    for (int i = 0; i < 1000; ++i)
        hyphens += "\\_";
    EXPECT_EQ(Extract(hyphens + "}", 999).size(), 999 * 3 + 4);
    EXPECT_EQ(RtfToTextBound(SIZE_MAX), SIZE_MAX);
}

}  // namespace
