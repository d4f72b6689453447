// Any input: no crash, no leak, valid UTF-8 without zero bytes, never past
// the promised bound. The first input byte picks the character limit and
// whether the input is read as text or as bytes. Beyond that:
// - a limited result is exactly the first N characters of the full result
//   followed by " ...", or the full result when it has no more than N;
// - a value that is not RTF and is valid UTF-8 without zero bytes passes
//   through unchanged;
// - a result does not depend on earlier calls: the process's code page
//   table, which every run fills with other pages, gives what a fresh table
//   of one page gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/text/rtf_to_text.h"
#include "rtf/text/text_codepage.h"
#include "testing/utf8_check.h"

namespace {

// What a text value may hold: UTF-8 without zero bytes.
bool IsValidText(std::string_view text)
{
    return IsValidUtf8(text) && text.find('\0') == std::string_view::npos;
}

// The first `count` characters of valid UTF-8 text, or all of it.
std::string_view FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

bool IsRtf(std::string_view input)
{
    if (input.starts_with("\xEF\xBB\xBF"))
        input.remove_prefix(3);
    const std::size_t start = input.find_first_not_of(" \t\r\n\f\v");
    return start != std::string_view::npos && input.substr(start).starts_with("{\\rtf");
}

std::string Extract(std::string_view input, std::int32_t max_chars, const RtfReaderOptions &options)
{
    const std::size_t bound = RtfToTextBound(input.size());
    std::vector<char> output(bound);
    const RtfToTextResult result = RtfToText(input.data(), input.size(), max_chars, output.data(), options);
    if (result.status != RtfReaderStatus::kOk)
        std::abort();
    if (result.length > bound)
        std::abort();
    std::string text(output.data(), result.length);
    if (!IsValidText(text))
        std::abort();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::int32_t max_chars = data[0] & 0x80 ? data[0] & 0x3F : 0;
    RtfReaderOptions options;
    options.input = data[0] & 0x40 ? RtfInputForm::kBytes : RtfInputForm::kText;
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);

    const std::string full = Extract(input, 0, options);
    if (max_chars > 0) {
        const std::string limited = Extract(input, max_chars, options);
        const std::string_view kept = FirstCharacters(full, static_cast<std::size_t>(max_chars));
        const std::string expected = kept.size() == full.size() ? full : std::string(kept) + " ...";
        if (limited != expected)
            std::abort();
    }
    if (!IsRtf(input) && IsValidText(input) && full != input)
        std::abort();

    rtf_text::CodePageTable fresh(1);
    RtfReaderOptions with_fresh = options;
    with_fresh.code_pages = &fresh;
    if (Extract(input, 0, with_fresh) != full)
        std::abort();
    return 0;
}
