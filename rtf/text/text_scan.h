// Byte classes of the text extractor's reader and the scans that pass over
// the bytes needing no attention, sixteen at a time where SSE2 is at hand.
#pragma once

#include <array>
#include <cstdint>

#include "rtf/common/byte_scan.h"

namespace rtf_text {

enum ByteClass : std::uint8_t { kTextByte, kIgnoredByte, kOpenBrace, kCloseBrace, kBackslash, kHighByte };

inline constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (int byte = 0; byte < 256; ++byte)
        classes[byte] = byte >= 0x80 ? kHighByte : kTextByte;
    classes[0] = kIgnoredByte;
    classes['\r'] = kIgnoredByte;
    classes['\n'] = kIgnoredByte;
    classes['{'] = kOpenBrace;
    classes['}'] = kCloseBrace;
    classes['\\'] = kBackslash;
    return classes;
}();

inline bool IsMarkup(unsigned char byte)
{
    return byte == '\\' || byte == '{' || byte == '}';
}

// The first backslash or brace from p on, or end: the only bytes that
// matter inside a destination whose text is dropped.
inline const unsigned char *FindMarkup(const unsigned char *p, const unsigned char *end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const int mask = rtf_common::ByteSetMask<'\\', '{', '}'>(rtf_common::LoadBlock(p));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && !IsMarkup(*p))
        ++p;
    return p;
}

// The end of the run of text bytes (ASCII other than zero, CR, LF,
// backslash and braces) that starts at p.
inline const unsigned char *FindTextRunEnd(const unsigned char *p, const unsigned char *end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = rtf_common::LoadBlock(p);
        const int mask =
            rtf_common::ByteSetMask<'\\', '{', '}', '\0', '\r', '\n'>(block) | rtf_common::HighByteMask(block);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && kByteClasses[*p] == kTextByte)
        ++p;
    return p;
}

}  // namespace rtf_text
