// The styled rendering's index of words: every run word of the format
// layer's table is found there with its own row, and only when styled;
// names that only begin like one are not.
#include "rtf/html/html_keywords.h"

#include <gtest/gtest.h>

#include <string_view>

#include "rtf/common/keyword_index.h"
#include "rtf/format/run_words.h"

namespace rtf_html {
namespace {

bool Find(std::string_view name, bool styled, FormatWord *word, const rtf_format::RunWordRow **run_word)
{
    return FindFormatWord(name, rtf_common::PackBytes(name.data(), name.size()), styled, word, run_word);
}

TEST(FormatWords, FindEachRunWordWithItsRowOnlyWhenStyled)
{
    for (const rtf_format::RunWordRow &row : rtf_format::kRunWords) {
        FormatWord word{};
        const rtf_format::RunWordRow *run_word = nullptr;
        EXPECT_FALSE(Find(row.name, false, &word, &run_word)) << row.name;
        ASSERT_TRUE(Find(row.name, true, &word, &run_word)) << row.name;
        EXPECT_EQ(word, FormatWord::kRunWord) << row.name;
        EXPECT_EQ(run_word, &row) << row.name;
    }
    for (const std::string_view name : {"ff", "highlights", "highligh", "fsx", "dbchx", ""}) {
        FormatWord word{};
        const rtf_format::RunWordRow *run_word = nullptr;
        EXPECT_FALSE(Find(name, true, &word, &run_word)) << name;
    }
}

}  // namespace
}  // namespace rtf_html
