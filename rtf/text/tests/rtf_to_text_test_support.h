// Runs the extractor the way the SQL layer does: into a buffer of exactly
// the promised bound, checked for overruns and for valid UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rtf/text/rtf_to_text.h"
#include "testing/utf8_check.h"

inline std::string Extract(std::string_view document, std::int32_t max_chars = 0, const RtfReaderOptions &options = {})
{
    const std::size_t bound = RtfToTextBound(document.size());
    constexpr std::size_t kGuard = 16;
    std::vector<char> buffer(bound + kGuard, '\x5A');
    const RtfToTextResult result = RtfToText(document.data(), document.size(), max_chars, buffer.data(), options);
    EXPECT_EQ(result.status, RtfReaderStatus::kOk);
    EXPECT_LE(result.length, bound);
    for (std::size_t i = bound; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '\x5A') << "wrote past the bound";
    std::string text(buffer.data(), result.length);
    EXPECT_TRUE(IsValidUtf8(text)) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
    return text;
}

// The same, for a document stored as bytes.
inline std::string ExtractBytes(std::string_view document, std::int32_t max_chars = 0)
{
    RtfReaderOptions options;
    options.input = RtfInputForm::kBytes;
    return Extract(document, max_chars, options);
}
