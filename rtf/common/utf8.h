// UTF-8 encoding and validation of the RTF readers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtf_common {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes the UTF-8 form of a Unicode scalar value (surrogates and values past
// U+10FFFF must have been replaced by the caller) and returns its length.
// Usable at compile time, where the readers build their code page tables.
constexpr std::size_t EncodeUtf8(char32_t code_point, char *out) noexcept
{
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

// Length of the well-formed multi-byte UTF-8 sequence starting at p (lead
// byte 0xC2 or above), or 0 when the bytes there do not form one: overlong
// forms, surrogates and values past U+10FFFF are rejected.
inline std::size_t Utf8SequenceLength(const unsigned char *p, const unsigned char *end) noexcept
{
    const unsigned char lead = p[0];
    const std::size_t available = static_cast<std::size_t>(end - p);
    auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) {
        return available >= 2 && continuation(p[1]) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (available < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        if (lead == 0xE0 && p[1] < 0xA0)
            return 0;  // overlong
        if (lead == 0xED && p[1] >= 0xA0)
            return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (available < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        if (lead == 0xF0 && p[1] < 0x90)
            return 0;  // overlong
        if (lead == 0xF4 && p[1] >= 0x90)
            return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace rtf_common
