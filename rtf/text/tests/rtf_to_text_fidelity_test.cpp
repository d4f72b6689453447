// Word-processor output against the text it was written from. The RTF
// fixtures were produced by LibreOffice and pandoc from the committed
// sources; footnotes give no text, so the expected text leaves them out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rtf/text/tests/rtf_to_text_test_support.h"

namespace {

std::string ReadFixture(const std::string &name)
{
    std::ifstream file(std::string(RTF_TEXT_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Words separated by single spaces: the writers choose their own line and
// cell breaks.
std::string FoldWhiteSpace(const std::string &text)
{
    std::istringstream words(text);
    std::string folded;
    std::string word;
    while (words >> word) {
        if (!folded.empty())
            folded += ' ';
        folded += word;
    }
    return folded;
}

TEST(RtfToTextFidelity, WordProcessorOutputGivesTheSourceText)
{
    const struct {
        const char *rtf;
        const char *expected;
    } fixtures[] = {
        {"fidelity_libreoffice.rtf", "fidelity_expected.txt"},
        {"fidelity_pandoc.rtf", "fidelity_expected.txt"},
        {"fidelity_libreoffice_plain.rtf", "fidelity_plain_source.txt"},
    };
    for (const auto &fixture : fixtures) {
        const std::string document = ReadFixture(fixture.rtf);
        EXPECT_EQ(FoldWhiteSpace(Extract(document)), FoldWhiteSpace(ReadFixture(fixture.expected))) << fixture.rtf;
        for (const std::int32_t max_chars : {0, 1, 100}) {
            EXPECT_EQ(ExtractBytes(document, max_chars), Extract(document, max_chars)) << fixture.rtf << " as bytes";
        }
    }
}

TEST(RtfToTextFidelity, KeepsLinesCellsAndParagraphsApart)
{
    for (const char *fixture : {"fidelity_libreoffice.rtf", "fidelity_pandoc.rtf"}) {
        const std::string text = Extract(ReadFixture(fixture));
        EXPECT_NE(text.find("First line\nsecond line\nthird line"), std::string::npos) << fixture << text;
        EXPECT_NE(text.find("Name\tГород\nΕλλάδα\t東京\n"), std::string::npos) << fixture << text;
        EXPECT_NE(text.find("булок.\nΞεσκεπάζω"), std::string::npos) << fixture << text;
    }
}

}  // namespace
