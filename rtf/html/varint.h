// Unsigned numbers in a byte buffer, seven bits a byte, low bits first;
// a set top bit says that another byte follows.
#pragma once

#include <cstddef>

#include "rtf/html/html_buffer.h"

namespace rtf_html {

inline void AppendVarint(HtmlBuffer &out, std::size_t value)
{
    char *p = out.Room(10);
    for (; value >= 0x80; value >>= 7)
        *p++ = static_cast<char>(value | 0x80);
    *p++ = static_cast<char>(value);
    out.Commit(p);
}

// Reads the number at *cursor and moves the cursor past it.
inline std::size_t ReadVarint(const char **cursor)
{
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*(*cursor)++);
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

}  // namespace rtf_html
