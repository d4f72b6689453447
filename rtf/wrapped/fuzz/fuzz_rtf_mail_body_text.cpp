// Any input, given a wrapping header when the first byte asks for one: no
// crash, no leak, valid UTF-8 without zero bytes, never past RtfToText's
// bound, and a limited result is the full one's first characters and
// " ..." (or the full one when it has no more).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/wrapped/mail_body_text.h"
#include "testing/utf8_check.h"

namespace {

std::string Extract(std::string_view input, std::int32_t max_chars)
{
    const std::size_t bound = RtfToTextBound(input.size());
    std::vector<char> output(bound);
    const RtfToTextResult result = RtfMailBodyToText(input.data(), input.size(), max_chars, output.data());
    if (result.status != RtfReaderStatus::kOk || result.length > bound)
        std::abort();
    std::string text(output.data(), result.length);
    if (!IsValidUtf8(text) || text.find('\0') != std::string::npos)
        std::abort();
    return text;
}

std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr std::string_view kHeaders[] = {"", "{\\rtf1\\ansi\\fromhtml1 ", "{\\rtf1\\ansi\\fromtext "};
    std::string document(kHeaders[data[0] % 3]);
    document.append(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string full = Extract(document, 0);
    const std::int32_t limit = data[0] / 3 % 16 + 1;
    const std::string limited = Extract(document, limit);
    if (CharacterCount(full) <= static_cast<std::size_t>(limit)) {
        if (limited != full)
            std::abort();
    } else if (limited.size() < 4 || limited.compare(limited.size() - 4, 4, " ...") != 0 ||
               full.compare(0, limited.size() - 4, limited, 0, limited.size() - 4) != 0) {
        std::abort();
    }
    return 0;
}
