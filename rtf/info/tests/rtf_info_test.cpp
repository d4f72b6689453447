#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtf/info/info_json.h"
#include "rtf/info/tests/info_test_support.h"
#include "rtf/text/rtf_to_text.h"

namespace {

// Every key, from a document written the way Word writes one, with the
// rarer keys and every picture kind by hand: code page 1251 and a Greek
// font in the info texts, a time with an impossible day (left out), an
// alternate picture that is not counted and a binary one whose bytes hold
// braces.
TEST(RtfInfoDocuments, EveryKeyOfARichDocument)
{
    EXPECT_EQ(InfoJson(ReadFixture("info_word_style.rtf")),
              R"({"is_rtf": true, "title": "Привет мир", "subject": "Test — subject", "author": "J. Smith", )"
              R"("manager": "M. Boss", "company": "Acme αβγ", "operator": "Jane Roe", "category": "Reports", )"
              R"("keywords": "alpha, beta", "comment": "Written for {tests} \"quoted\" \\ back", )"
              R"("doccomm": "Line one\nLine two\tend", "hlinkbase": "http://example.com/base/", )"
              R"("creatim": "2023-12-31T23:59:58", "revtim": "2024-01-02T03:04:00", "buptim": "2024-05-06T07:08:09", )"
              R"("version": 3, "vern": 8247, "edmins": 42, "nofpages": 2, "nofwords": 345, "nofchars": 1967, )"
              R"("nofcharsws": 2308, "id": 123456, "generator": "Microsoft Word 11.0.8134", "code_page": 1251, )"
              R"("deflang": 1049, "language": "ru-RU", )"
              R"("pictures": {"png": 2, "jpeg": 1, "emf": 1, "wmf": 1, "pict": 1, "dib": 1, "bmp": 1, "os2": 1, )"
              R"("unknown": 1}, "tables": 2, "fields": 3, "hyperlinks": ["C:\\Docs\\a.doc#sec2", "#_Toc1"], )"
              R"("complete": true, "converts": true})");
}

// LibreOffice's own output of info_libreoffice_source.fodt: the title in
// \upr with its Unicode form in \ud, the author written twice (creator,
// then the last editor), times without seconds, PNG pictures each with a
// WMF alternate, two tables and two links.
TEST(RtfInfoDocuments, LibreOfficeOutput)
{
    EXPECT_EQ(InfoJson(ReadFixture("info_libreoffice.rtf")),
              R"({"is_rtf": true, "title": "Заметки о машине", "subject": "Analytical “Engine”", )"
              R"("author": "Ада Лавлейс", "keywords": "engine", "doccomm": "Note G: Bernoulli numbers", )"
              R"("creatim": "2024-02-29T13:45:00", "revtim": "2024-03-01T08:05:00", "printim": "2024-03-02T09:10:00", )"
              R"("generator": "LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2", "code_page": 1252, )"
              R"("pictures": {"png": 2}, "tables": 2, "fields": 2, )"
              R"("hyperlinks": ["https://example.org/engine?q=1&r=2", "mailto:ada@example.org"], )"
              R"("complete": true, "converts": true})");
}

TEST(RtfInfoDocuments, BareDocumentHasOnlyTheCounts)
{
    const std::string bare =
        R"({"is_rtf": true, "pictures": {}, "tables": 0, "fields": 0, "hyperlinks": [], "complete": true, "converts": true})";
    EXPECT_EQ(InfoJson(R"({\rtf1 Hello})"), bare);
    // An empty \info group, times that are all zero as LibreOffice writes
    // them and a text outside \info give nothing more.
    EXPECT_EQ(InfoJson(R"({\rtf1{\info{\creatim\yr0\mo0\dy0\hr0\min0}}{\title not info} x})"), bare);
    // A language identifier that names no language has no tag.
    const RtfInfo neutral = ReadInfo(R"({\rtf1\deflang1024 x})");
    EXPECT_EQ(neutral.default_language, 1024);
    EXPECT_FALSE(neutral.language_tag.has_value());
}

// A mail body says which original it wraps; a wrapping word after the
// text, or in a group of its own, makes no wrapping.
TEST(RtfInfoDocuments, WrappedOriginal)
{
    const std::string counts = R"("pictures": {}, "tables": 0, "fields": 0, "hyperlinks": [], )";
    EXPECT_EQ(InfoJson(R"({\rtf1\ansi\ansicpg1252\fromhtml1 {\*\htmltag84 <b>}x})"),
              R"({"is_rtf": true, "code_page": 1252, "wraps": "html", )" + counts +
                  R"("complete": true, "converts": true})");
    EXPECT_EQ(InfoJson(R"({\rtf1\ansi\fromtext x})"), R"({"is_rtf": true, "code_page": 1252, "wraps": "text", )" +
                                                          counts + R"("complete": true, "converts": true})");
    EXPECT_EQ(ReadInfo(R"({\rtf1 x\fromhtml1 })").wraps, RtfWrapping::kNone);
    EXPECT_EQ(ReadInfo(R"({\rtf1{\fromtext}x})").wraps, RtfWrapping::kNone);
}

TEST(RtfInfoDocuments, ValuesThatAreNotRtf)
{
    struct Case {
        std::string value;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"plain text", R"({"is_rtf": false, "converts": true})"},
        {"", R"({"is_rtf": false, "converts": true})"},
        {"{\\rt", R"({"is_rtf": false, "converts": false, "convert_code": 3, "fault_offset": 4})"},
        {"a}", R"({"is_rtf": false, "converts": false, "convert_code": 1, "fault_offset": 1})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InfoJson(c.value), c.json) << c.value;
    EXPECT_TRUE(ReadInfo("\xEF\xBB\xBF \r\n{\\rtf1 x}").is_rtf);
}

// Malformed RTF: what was read is kept; completeness is the document's
// own group, the converter's verdict covers the whole value.
TEST(RtfInfoDocuments, MalformedDocuments)
{
    struct Case {
        std::string document;
        bool complete;
        std::int32_t code;     // 0: converts
        std::uint64_t offset;  // of the converter's first fault
    };
    const std::vector<Case> cases = {
        {R"({\rtf1 a}})", true, 1, 9},         {R"({\rtf1 a)", false, 3, 8},   {R"({\rtf1 {\b a})", false, 3, 13},
        {R"({\rtf1 \'4g})", true, 4, 10},      {R"({\rtf1 a}\)", true, 7, 10}, {R"({\rtf1 a\foo-)", false, 7, 13},
        {R"({\rtf1 a} trailing)", true, 0, 0},
    };
    for (const Case &c : cases) {
        const RtfInfo info = ReadInfo(c.document);
        EXPECT_TRUE(info.is_rtf) << c.document;
        EXPECT_EQ(info.complete, c.complete) << c.document;
        EXPECT_EQ(info.converts, c.code == 0) << c.document;
        EXPECT_EQ(info.convert_code.value_or(0), c.code) << c.document;
        EXPECT_EQ(info.fault_offset.has_value(), c.code != 0) << c.document;
        if (c.code != 0) {
            EXPECT_EQ(info.fault_offset.value_or(0), c.offset) << c.document;
        }
    }
    // Cut in the middle of the info group: the texts read so far are kept.
    const RtfInfo cut = ReadInfo(R"({\rtf1{\info{\title Half a ti)");
    EXPECT_EQ(cut.title, "Half a ti");
    EXPECT_FALSE(cut.complete);
    // A high surrogate half that the end cuts off from its pair stands alone.
    EXPECT_EQ(ReadInfo(R"({\rtf1{\info{\title a\u55357?)").title, "a\ufffd");
}

// The info texts are read by the text extractor's own reader: each snippet
// as a title gives exactly the text rtf_to_text gives for it in the body.
TEST(RtfInfoDecoding, TitlesAreDecodedAsTheBodyIs)
{
    const std::string header =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Arial;}{\f1\fnil\fcharset128 MS Mincho;}{\f2\fnil\fcharset204 Arial Cyr;}})";
    const std::vector<std::string> snippets = {
        R"(caf\'e9 \'93quoted\'94)",
        R"(\u1046?\uc2\u20013\'d6\'d0 x)",
        R"(\u55357?\u56832? emoji)",
        R"(\u55357?{\b}\u56832? \u55357?\u55357?\u56832? \u55357?\par\u56832?)",
        R"(x\u55357?)",
        R"({\f1 \'93\'fa\'96\'7b} and {\f2 \'cf\'f0})",
        R"(\f1 \'93\'fa\'96)",
        R"(one\par two\line three\tab four)",
        R"(\ldblquote q\rdblquote \emdash \~\_)",
        "raw \xC3\xA9 utf-8 \xE9",
        R"(a{\v hidden}b)",
    };
    for (const RtfInputForm form : {RtfInputForm::kText, RtfInputForm::kBytes}) {
        RtfReaderOptions options;
        options.input = form;
        for (const std::string &snippet : snippets) {
            const std::string body = header + snippet + "}";
            std::string text(RtfToTextBound(body.size()), '\0');
            text.resize(RtfToText(body.data(), body.size(), 0, text.data(), options).length);
            const RtfInfo info = ReadInfo(header + R"({\info{\title )" + snippet + "}}}", form);
            EXPECT_EQ(info.title, text) << snippet;
        }
    }
}

// A title pairs its own halves: one that waits in the body before \info
// neither pairs with the title's low half nor lands in the title.
TEST(RtfInfoDecoding, TheBodysWaitingHalfStaysInTheBody)
{
    EXPECT_EQ(ReadInfo(R"({\rtf1 a\u-10179?{\info{\title \u-8694?x}}b})").title, "\ufffdx");
    EXPECT_EQ(ReadInfo(R"({\rtf1 a\u-10179?{\info{\title x}}b})").title, "x");
}

// Raw bytes from 0x80 up: in the text form a well-formed UTF-8 sequence is
// the character it encodes, in the bytes form a byte of the declared page.
TEST(RtfInfoDecoding, RawBytesByForm)
{
    const std::string declared = "{\\rtf1\\ansi\\ansicpg1251{\\info{\\title \xD0\x9F \xCF}}}";
    EXPECT_EQ(ReadInfo(declared, RtfInputForm::kText).title, "\u041f \u041f");
    EXPECT_EQ(ReadInfo(declared, RtfInputForm::kBytes).title, "\u0420\u045f \u041f");
    const std::string undeclared = "{\\rtf1{\\info{\\title caf\xC3\xA9}}}";
    EXPECT_EQ(ReadInfo(undeclared, RtfInputForm::kText).title, "caf\u00e9");
    EXPECT_EQ(ReadInfo(undeclared, RtfInputForm::kBytes).title, "caf\u00e9");
}

TEST(RtfInfoDecoding, InfoTextChoices)
{
    // The first of a repeated text is kept; \upr gives its \ud form.
    const RtfInfo info = ReadInfo(
        R"({\rtf1{\info{\author First}{\author Second}{\upr{\title ANSI}{\*\ud{\title \u1046?}}}{\*\company Starred}}})");
    EXPECT_EQ(info.author, "First");
    EXPECT_EQ(info.title, "\u0416");
    EXPECT_EQ(info.company, "Starred");
    // A generator's closing semicolon is not part of its name; an empty text
    // is a value.
    const RtfInfo other = ReadInfo(R"({\rtf1{\*\generator Riched20 10.0.19041;}{\info{\title}}})");
    EXPECT_EQ(other.generator, "Riched20 10.0.19041");
    EXPECT_EQ(other.title, "");
}

TEST(RtfInfoCounts, TablesPicturesAndFields)
{
    struct Case {
        std::string body;
        std::int64_t tables;
        std::int64_t fields;
        std::size_t picture_kinds;
    };
    const std::vector<Case> cases = {
        // Word repeats the row's properties before \row; one table.
        {R"(\trowd\cellx1\pard\intbl a\cell{\trowd\cellx1\row}\trowd\cellx1\pard\intbl b\cell\row\pard c\par)", 1, 0,
         0},
        // A paragraph in a cell does not end the table; one outside does.
        {R"(\trowd\pard\intbl a\par b\cell\row\pard\par\trowd\pard\intbl c\cell\row)", 2, 0, 0},
        // Rows without \trowd, as simple writers leave them.
        {R"(\intbl a\cell\row\pard x\par\intbl b\cell\row)", 2, 0, 0},
        // A nested table's properties are in a starred group: not a table.
        {R"({\*\nesttableprops\trowd\nestrow}x)", 0, 0, 0},
        {R"({\field{\*\fldinst {\field{\*\fldinst PAGE}}}}{\field x})", 0, 3, 0},
        {R"({\pict\pngblip{\*\picprop{\sp{\sn x}{\sv \pict}}}00})", 0, 0, 1},
    };
    for (const Case &c : cases) {
        const RtfInfo info = ReadInfo(R"({\rtf1 )" + c.body + "}");
        EXPECT_EQ(info.tables, c.tables) << c.body;
        EXPECT_EQ(info.fields, c.fields) << c.body;
        EXPECT_EQ(info.pictures.size(), c.picture_kinds) << c.body;
    }
}

// Nesting costs the engine no memory per group, and a document of a
// million braces is read to the end.
TEST(RtfInfoDocuments, DeepNesting)
{
    const std::string open = R"({\rtf1 )" + std::string(1000000, '{') + R"({\info{\title deep}})";
    const RtfInfo unclosed = ReadInfo(open);
    EXPECT_EQ(unclosed.title, "deep");
    EXPECT_FALSE(unclosed.complete);
    EXPECT_EQ(unclosed.convert_code, 3);
    const RtfInfo closed = ReadInfo(open + std::string(1000001, '}'));
    EXPECT_TRUE(closed.complete);
    EXPECT_TRUE(closed.converts);
}

// Where the host hands the reader a conversion of the document, the
// converter judges the document it was given instead: its verdict and
// offset are those of the converter document, the texts the reader's.
TEST(RtfInfoDocuments, ConverterJudgesTheHostsDocument)
{
    const std::string reader_input = "{\\rtf1{\\info{\\title \xD0\x9F\xD1\x80}}x}";
    const std::string own_bytes = "{\\rtf1{\\info{\\title \xCF\xF0}}x}}";
    RtfInfo info;
    const RtfInfoConverterHost converter{nullptr, nullptr, own_bytes.data(), own_bytes.size()};
    ASSERT_EQ(ReadRtfInfo(reader_input.data(), reader_input.size(), RtfReaderOptions{}, converter, info),
              RtfReaderStatus::kOk);
    EXPECT_EQ(info.title, "\xD0\x9F\xD1\x80");
    EXPECT_TRUE(info.complete);
    EXPECT_FALSE(info.converts);
    EXPECT_EQ(info.convert_code, 1);
    EXPECT_EQ(info.fault_offset, own_bytes.size() - 1);
}

TEST(RtfInfoInterrupts, CheckStopsTheReading)
{
    const std::string document = R"({\rtf1 )" + std::string(1 << 20, 'x') + "}";
    int calls = 0;
    auto stop_at_third = [](void *context) { return ++*static_cast<int *>(context) == 3; };
    RtfInfo info;
    RtfReaderOptions options;
    options.interrupt = {stop_at_third, &calls};
    EXPECT_EQ(ReadRtfInfo(document.data(), document.size(), options, {nullptr, nullptr}, info),
              RtfReaderStatus::kInterrupted);
    EXPECT_EQ(calls, 3);
    // A check that never stops is asked all along and changes nothing.
    calls = 0;
    auto count = [](void *context) {
        ++*static_cast<int *>(context);
        return false;
    };
    options.interrupt = {count, &calls};
    EXPECT_EQ(ReadRtfInfo(document.data(), document.size(), options, {nullptr, nullptr}, info), RtfReaderStatus::kOk);
    EXPECT_GE(calls, 16);
    EXPECT_EQ(RtfInfoToJson(info), InfoJson(document));
}

// A title far longer than a slice of the reader: its text is handed on at
// each slice end and the check is asked all along, while characters whose
// escapes straddle a slice end (a surrogate pair, a double-byte pair) come
// out whole.
TEST(RtfInfoInterrupts, LongTitleIsHandedOnBySlices)
{
    const std::string pattern = R"(\'01\u55357?\u56832?{\f1\'93\'fa}a)";
    const std::string expected_piece = "\x01\U0001F600\u65E5a";
    constexpr int kRepeats = 100000;
    std::string document = R"({\rtf1{\fonttbl{\f1\fcharset128 MS Mincho;}}{\info{\title )";
    std::string expected;
    for (int i = 0; i < kRepeats; ++i) {
        document += pattern;
        expected += expected_piece;
    }
    document += "}}}";
    int calls = 0;
    auto count = [](void *context) {
        ++*static_cast<int *>(context);
        return false;
    };
    RtfReaderOptions options;
    options.interrupt = {count, &calls};
    RtfInfo info;
    ASSERT_EQ(ReadRtfInfo(document.data(), document.size(), options, {nullptr, nullptr}, info), RtfReaderStatus::kOk);
    EXPECT_TRUE(info.title == expected);
    // The reading and the converter's run each ask once per 64 KiB.
    EXPECT_GE(calls, static_cast<int>(2 * document.size() / (64 * 1024)) - 2);
}

// Writing the members asks the check once per kLinksPerCheck links and
// stops when it answers so, before the links after it.
TEST(RtfInfoInterrupts, WritingManyLinksAsksTheCheck)
{
    RtfInfo info;
    info.is_rtf = true;
    info.hyperlinks.assign(10 * kLinksPerCheck + 1, "http://example.com/");
    struct LinkCounter final : RtfInfoWriter {
        void Bool(std::string_view, bool) override {}
        void Number(std::string_view, std::int64_t) override {}
        void Text(std::string_view, std::string_view) override {}
        void String(std::string_view, std::string_view) override {}
        void Counts(std::string_view, const std::vector<RtfInfo::PictureCount> &) override {}
        void BeginLinks(std::string_view) override {}
        void Link(std::string_view) override { ++links; }
        void EndLinks() override { ended = true; }
        std::size_t links = 0;
        bool ended = false;
    };
    struct Check {
        int calls = 0;
        int stop_at = 0;  // 0: never
    };
    auto ask = [](void *context) {
        auto &check = *static_cast<Check *>(context);
        return ++check.calls == check.stop_at;
    };

    Check never;
    LinkCounter all;
    EXPECT_TRUE(WriteRtfInfo(info, all, {ask, &never}));
    EXPECT_EQ(never.calls, 10);
    EXPECT_EQ(all.links, info.hyperlinks.size());
    EXPECT_TRUE(all.ended);

    Check third{0, 3};
    LinkCounter stopped;
    EXPECT_FALSE(WriteRtfInfo(info, stopped, {ask, &third}));
    EXPECT_EQ(third.calls, 3);
    EXPECT_EQ(stopped.links, 3 * kLinksPerCheck - 1);
    EXPECT_FALSE(stopped.ended);
}

// A reading's limits keep the start of a long text, to the end of the
// character there, and the first links; a field instruction is read whole,
// since its target may follow a long switch.
TEST(RtfInfoLimits, KeepTheStartOfTextsAndTheFirstLinks)
{
    const std::string document = R"({\rtf1{\info{\title )" + std::string(10, 'x') +
                                 R"(\u233?\u233?}{\author ab}})"
                                 R"({\field{\*\fldinst HYPERLINK \\o ")" +
                                 std::string(100, 't') +
                                 R"(" "aaaa"}}{\field{\*\fldinst HYPERLINK "bbbb"}})"
                                 R"({\field{\*\fldinst HYPERLINK "cccc"}}})";
    struct Case {
        RtfInfoLimits limits;
        std::string title;
        std::vector<std::string> links;
        bool left_out;
    };
    const std::vector<Case> cases = {
        {{}, std::string(10, 'x') + "\u00e9\u00e9", {"aaaa", "bbbb", "cccc"}, false},
        {{11, 2, SIZE_MAX}, std::string(10, 'x') + "\u00e9", {"aaaa", "bbbb"}, true},
        {{12, SIZE_MAX, 10}, std::string(10, 'x') + "\u00e9", {"aaaa", "bbbb"}, true},
        {{0, 0, SIZE_MAX}, "", {}, true},
    };
    for (const Case &c : cases) {
        RtfInfo info;
        ASSERT_EQ(ReadRtfInfo(document.data(), document.size(), {}, {nullptr, nullptr}, info, c.limits),
                  RtfReaderStatus::kOk);
        EXPECT_EQ(info.title, c.title) << c.limits.text_bytes;
        EXPECT_EQ(info.author, c.limits.text_bytes >= 2 ? "ab" : "") << c.limits.text_bytes;
        EXPECT_EQ(info.hyperlinks, c.links) << c.limits.links;
        EXPECT_EQ(info.hyperlinks_left_out, c.left_out) << c.limits.links;
    }
}

}  // namespace
