// Runs the renderer the way the SQL layer does, and checks every result
// with the allow-list validator and against the size limit.
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "rtf/html/rtf_to_html.h"
#include "rtf/html/testing/html_validator.h"

inline char *AllocateWithMalloc(void *, std::size_t length)
{
    return static_cast<char *>(std::malloc(length == 0 ? 1 : length));
}

inline std::string Render(std::string_view document, RtfInputForm form = RtfInputForm::kText, bool styled = false)
{
    RtfReaderOptions options;
    options.input = form;
    const RtfToHtmlResult result =
        RtfToHtml(document.data(), document.size(), {AllocateWithMalloc, nullptr}, options, styled);
    EXPECT_EQ(result.status, RtfReaderStatus::kOk);
    std::string html(result.html, result.length);
    std::free(result.html);
    EXPECT_LE(html.size(), RtfToHtmlLimit(document.size()));
    EXPECT_EQ(html_validator::Validate(html, styled), "") << html;
    return html;
}

// The heap in use, mapped blocks included.
inline std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline std::string RenderStyled(std::string_view document)
{
    return Render(document, RtfInputForm::kText, true);
}

// The rendering a document has with room to spare: that of the document
// with a large skipped group after its "{\rtf1", which raises the bound
// and changes nothing else.
inline std::string RenderWithRoom(std::string_view document, bool styled)
{
    std::string roomy(document);
    roomy.insert(document[6] == ' ' ? 7 : 6, "{\\*\\padding " + std::string(20000, 'x') + "}");
    return Render(roomy, RtfInputForm::kText, styled);
}

// The text of a rendering, without its markup. Both renderings escape the
// document's characters alike, so their texts compare as they stand.
inline std::string TextOf(const std::string &html)
{
    return std::regex_replace(html, std::regex("<[^>]*>"), "");
}
