// Any input: no crash, no leak, never past the promised limit, and every
// output passes the allow-list validator (valid UTF-8, allowed elements
// and attributes only, values quoted and escaped, allowed URL schemes, tags
// balanced and nested as a parser takes them, no empty inline element).
// The first input byte, when it is 'P', makes the rest plain text rather
// than RTF; otherwise the rest is given a "{\rtf1 " header when it lacks one.
// Each document is rendered in both input forms, text and bytes, with and
// without the document's look.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rtf/html/rtf_to_html.h"
#include "rtf/html/testing/html_validator.h"

namespace {

char *Allocate(void *, std::size_t length)
{
    return static_cast<char *>(std::malloc(length == 0 ? 1 : length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string document;
    if (size > 0 && data[0] == 'P') {
        document.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    } else {
        document.assign(reinterpret_cast<const char *>(data), size);
        if (document.rfind("{\\rtf", 0) != 0)
            document.insert(0, "{\\rtf1 ");
    }
    const RtfResultRoom result_room{Allocate, nullptr};
    for (const RtfInputForm form : {RtfInputForm::kText, RtfInputForm::kBytes}) {
        RtfReaderOptions options;
        options.input = form;
        for (const bool styled : {false, true}) {
            const RtfToHtmlResult result = RtfToHtml(document.data(), document.size(), result_room, options, styled);
            if (result.status != RtfReaderStatus::kOk)
                std::abort();
            if (result.length > RtfToHtmlLimit(document.size()))
                std::abort();
            const std::string html(result.html, result.length);
            std::free(result.html);
            const std::string problem = html_validator::Validate(html, styled);
            if (!problem.empty()) {
                std::fprintf(stderr, "invalid HTML (%s): %s\n%s\n", styled ? "styled" : "plain", problem.c_str(),
                             html.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
