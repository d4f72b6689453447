// Base64 (RFC 4648, with padding) for pictures in data: URLs.
#pragma once

#include "rtf/html/html_buffer.h"
#include <cstddef>

namespace rtf_html {

// Rounds up to whole groups of three bytes, four characters each: 0 bytes give 0, 1 gives 4, 3
// give 4 and 4 give 8.
inline std::size_t Base64Length(std::size_t bytes)
{
    return (bytes + 2) / 3 * 4;
}

inline void AppendBase64(HtmlBuffer &out, const unsigned char *data, std::size_t length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The exact length is taken at once, so the writes below need no checks of their own.
    char *p = out.Room(Base64Length(length));
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // The bytes of "Man" make 0x4D616E, whose four six-bit parts come out as "TWFu".
        const unsigned triple = unsigned{data[i]} << 16 | unsigned{data[i + 1]} << 8 | data[i + 2];
        *p++ = kAlphabet[triple >> 18];
        *p++ = kAlphabet[(triple >> 12) & 63];
        *p++ = kAlphabet[(triple >> 6) & 63];
        *p++ = kAlphabet[triple & 63];
    }
    // One or two bytes are left: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (i < length) {
        const unsigned first = data[i];
        const unsigned second = i + 1 < length ? data[i + 1] : 0;
        const unsigned pair = first << 16 | second << 8;
        *p++ = kAlphabet[pair >> 18];
        *p++ = kAlphabet[(pair >> 12) & 63];
        *p++ = i + 1 < length ? kAlphabet[(pair >> 6) & 63] : '=';
        *p++ = '=';
    }
    out.Commit(p);
}

}  // namespace rtf_html
