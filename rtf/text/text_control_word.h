// Reading the letters of a control word: where they end, and the first
// eight of them packed into an integer for the keyword lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtf/common/byte_scan.h"
#include "rtf/common/keyword_index.h"

namespace rtf_text {

struct ControlWordLetters {
    const unsigned char *end;  // the first byte after the letters
    std::uint64_t packed;      // rtf_common::PackBytes of the letters
};

// The letters from p on (none if p is not at a letter).
inline ControlWordLetters ScanControlWordLetters(const unsigned char *p, const unsigned char *end)
{
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i block = rtf_common::LoadBlock(p);
        const auto others = static_cast<unsigned>(~rtf_common::AsciiLetterMask(block)) & 0xFFFFu;
        const auto first8 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(block));
        if (others != 0) {
            const auto count = static_cast<std::size_t>(__builtin_ctz(others));
            return {p + count, rtf_common::LowBytes(first8, count)};
        }
        const unsigned char *cursor = p + 16;
        while (cursor < end && rtf_common::IsAsciiLetter(*cursor))
            ++cursor;
        return {cursor, first8};
    }
#endif
    const unsigned char *cursor = p;
    while (cursor < end && rtf_common::IsAsciiLetter(*cursor))
        ++cursor;
    return {cursor, rtf_common::PackBytes(p, static_cast<std::size_t>(cursor - p))};
}

}  // namespace rtf_text
