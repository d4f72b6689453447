// Reading the letters of a control word: where they end, and the first
// eight of them packed into an integer for the keyword lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtf_text {

inline bool IsAsciiLetter(unsigned char byte) { return static_cast<unsigned char>((byte | 0x20) - 'a') < 26; }

struct ControlWordLetters {
  const unsigned char *end;  // the first byte after the letters
  std::uint64_t packed;      // the first eight letters, the first one lowest, zero-padded
};

inline std::uint64_t LowBytesMask(std::size_t count) {
  return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// The letters from p on (none if p is not at a letter).
inline ControlWordLetters ScanControlWordLetters(const unsigned char *p, const unsigned char *end) {
#if defined(__SSE2__)
  if (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // A letter, folded to lower case, is 'a' to 'z': less than 26 after
    // taking 'a' off, compared unsigned through the sign flip.
    const __m128i offset = _mm_sub_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i letters =
        _mm_cmplt_epi8(_mm_xor_si128(offset, _mm_set1_epi8(static_cast<char>(0x80))), _mm_set1_epi8(26 - 128));
    const auto others = static_cast<unsigned>(~_mm_movemask_epi8(letters)) & 0xFFFFu;
    const auto first8 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(block));
    if (others != 0) {
      const auto count = static_cast<std::size_t>(__builtin_ctz(others));
      return {p + count, first8 & LowBytesMask(count)};
    }
    const unsigned char *cursor = p + 16;
    while (cursor < end && IsAsciiLetter(*cursor)) ++cursor;
    return {cursor, first8};
  }
#endif
  const unsigned char *cursor = p;
  std::uint64_t packed = 0;
  while (cursor < end && IsAsciiLetter(*cursor)) {
    const auto index = static_cast<std::size_t>(cursor - p);
    if (index < 8) packed |= std::uint64_t{*cursor} << (8 * index);
    ++cursor;
  }
  return {cursor, packed};
}

}  // namespace rtf_text
