/*
 * Decides whether the target of a field instruction may be written as an href, and gives it back
 * unchanged when it may. HyperlinkHref bounds the instruction's length, has the target read out of
 * it and passes that to IsAllowedLinkTarget, which first rules out what escaping would drop and
 * then looks at the scheme. A target is accepted whole or refused, not repaired, and no state is
 * kept between calls.
 */
#include "rtf/html/html_link.h"

#include <cstddef>

#include "rtf/common/byte_scan.h"
#include "rtf/common/hyperlink_instruction.h"
#include "rtf/common/utf8.h"
#include "rtf/html/html_escape.h"

namespace rtf_html {

namespace {

bool IsAsciiControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Whether the target has no control character and nothing that escaping
// leaves out (C1 controls, noncharacters, ill-formed UTF-8): the href written
// must be the target checked here, never a shorter or an empty one.
bool EscapingKeepsEveryCharacter(std::string_view target)
{
    const auto *p = reinterpret_cast<const unsigned char *>(target.data());
    const unsigned char *const end = p + target.size();
    while (p < end) {
        if (*p < 0x80) {
            if (IsAsciiControl(*p))
                return false;
            ++p;
            continue;
        }
        // A length of 0 means that no well-formed sequence starts at p; returning then also keeps
        // the loop from standing still.
        const std::size_t length = rtf_common::Utf8SequenceLength(p, end);
        if (length == 0 || IsUnwantedSequence(p, length))
            return false;
        p += length;
    }
    return true;
}

}  // namespace

bool IsAllowedLinkTarget(std::string_view target)
{
    if (!EscapingKeepsEveryCharacter(target))
        return false;
    // A colon ends a scheme only if it comes before a slash, question mark or hash: "a/b:c" stops
    // at the slash and is relative, while ":x" has an empty scheme and is refused.
    const std::size_t delimiter = target.find_first_of(":/?#");
    if (delimiter == std::string_view::npos || target[delimiter] != ':')
        return true;  // relative
    const std::string_view scheme = target.substr(0, delimiter);
    std::string lowered;
    for (const char c : scheme) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '-' || c == '.';
        if (!allowed)
            return false;
        lowered += rtf_common::AsciiLower(c);
    }
    return lowered == "http" || lowered == "https" || lowered == "mailto";
}

std::optional<std::string> HyperlinkHref(std::string_view instruction)
{
    if (instruction.size() > kMaxLinkInstruction)
        return std::nullopt;
    std::optional<std::string> target = rtf_common::HyperlinkTarget(instruction);
    if (!target || !IsAllowedLinkTarget(*target))
        return std::nullopt;
    return target;
}

}  // namespace rtf_html
