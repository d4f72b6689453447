// Byte classes of the text extractor's reader and the scans that pass over
// the bytes needing no attention, sixteen at a time where SSE2 is at hand.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtf_text {

enum ByteClass : std::uint8_t { kTextByte, kIgnoredByte, kOpenBrace, kCloseBrace, kBackslash, kHighByte };

inline constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) classes[byte] = byte >= 0x80 ? kHighByte : kTextByte;
  classes[0] = kIgnoredByte;
  classes['\r'] = kIgnoredByte;
  classes['\n'] = kIgnoredByte;
  classes['{'] = kOpenBrace;
  classes['}'] = kCloseBrace;
  classes['\\'] = kBackslash;
  return classes;
}();

inline bool IsMarkup(unsigned char byte) { return byte == '\\' || byte == '{' || byte == '}'; }

#if defined(__SSE2__)
inline int MarkupMask(__m128i block) {
  const __m128i markup = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(block, _mm_set1_epi8('{'))),
      _mm_cmpeq_epi8(block, _mm_set1_epi8('}')));
  return _mm_movemask_epi8(markup);
}
#endif

// The first backslash or brace from p on, or end: the only bytes that
// matter inside a destination whose text is dropped.
inline const unsigned char *FindMarkup(const unsigned char *p, const unsigned char *end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const int mask = MarkupMask(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !IsMarkup(*p)) ++p;
  return p;
}

// The end of the run of text bytes (ASCII other than zero, CR, LF,
// backslash and braces) that starts at p.
inline const unsigned char *FindTextRunEnd(const unsigned char *p, const unsigned char *end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i ignored =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_setzero_si128()), _mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))),
                     _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
    // The high bit of each byte marks the bytes from 0x80 up.
    const int mask = MarkupMask(block) | _mm_movemask_epi8(_mm_or_si128(ignored, block));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && kByteClasses[*p] == kTextByte) ++p;
  return p;
}

}  // namespace rtf_text
