// Where the RTF of a value begins, or that it is not RTF.
#pragma once

#include <cstddef>
#include <string_view>

namespace rtf_text {

// Where the document's opening brace is, or nullptr when the value is not
// RTF: "{\rtf" after white space (and a byte order mark).
inline const unsigned char *RtfStart(const unsigned char *p, const unsigned char *end)
{
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    static constexpr std::string_view kRtfHeader = "{\\rtf";
    const std::string_view text(reinterpret_cast<const char *>(p), static_cast<std::size_t>(end - p));
    std::size_t position = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    position = text.find_first_not_of(" \t\r\n\f\v", position);
    if (position == std::string_view::npos || text.substr(position, kRtfHeader.size()) != kRtfHeader)
        return nullptr;
    return p + position;
}

}  // namespace rtf_text
