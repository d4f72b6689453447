// The byte tests of the readers' scans: ASCII letters and their lower case, and
// sixteen bytes at a time where SSE2 is at hand, the bytes of a set and the
// ASCII letters of a block as a mask with one bit per byte (bit i for byte i).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtf_common {

// The letters of control words: ASCII letters in every locale.
inline bool IsAsciiLetter(unsigned char byte)
{
    return static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

// The lower-case form of an ASCII capital, any other byte as it is: field
// names and URL schemes compare without regard to case in every locale.
inline char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

#if defined(__SSE2__)

inline __m128i LoadBlock(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// 0xFF in each byte of the block that is one of Bytes, 0 in the others.
template <char First, char... Rest>
inline __m128i ByteSetMatches(__m128i block)
{
    const __m128i matches = _mm_cmpeq_epi8(block, _mm_set1_epi8(First));
    if constexpr (sizeof...(Rest) == 0) {
        return matches;
    } else {
        return _mm_or_si128(matches, ByteSetMatches<Rest...>(block));
    }
}

// The bytes of the block that are one of Bytes.
template <char... Bytes>
inline int ByteSetMask(__m128i block)
{
    return _mm_movemask_epi8(ByteSetMatches<Bytes...>(block));
}

// The bytes of the block from 0x80 up.
inline int HighByteMask(__m128i block)
{
    return _mm_movemask_epi8(block);
}

// The ASCII letters of the block.
inline int AsciiLetterMask(__m128i block)
{
    // Folded to lower case, a letter is 'a' to 'z'. The compares are signed,
    // so bytes from 0x80 up, negative here, are never letters.
    const __m128i folded = _mm_or_si128(block, _mm_set1_epi8(0x20));
    return _mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1))));
}

#endif

}  // namespace rtf_common
