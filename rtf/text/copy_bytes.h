// A copy of the short runs of text between control words, inlined.
#pragma once

#include <cstddef>
#include <cstring>

namespace rtf_text {

// memcpy for the short runs between control words, without a call: two
// overlapping fixed-size copies cover any length up to twice their size.
inline void CopyBytes(char *out, const char *in, std::size_t length) noexcept
{
    if (length >= 16) {
        std::memcpy(out, in, length);
    } else if (length >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + length - 8, in + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + length - 4, in + length - 4, 4);
    } else if (length > 0) {
        out[0] = in[0];
        out[length / 2] = in[length / 2];
        out[length - 1] = in[length - 1];
    }
}

}  // namespace rtf_text
