// Text and attribute values made safe for HTML: the five characters that
// can end or start markup become character references, and characters that
// an HTML parser reports as errors (controls other than white space,
// noncharacters) are left out or replaced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtf_html {

// What an ASCII byte becomes: kKeep, kDrop, or the index of its reference.
enum AsciiEscape : std::uint8_t { kKeep, kDrop, kAmp, kLt, kGt, kQuot, kApos };

inline constexpr std::array<std::uint8_t, 128> kAsciiEscapes = [] {
  std::array<std::uint8_t, 128> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = kDrop;
  table['\t'] = kKeep;
  table['\n'] = kKeep;
  table['\f'] = kKeep;
  table['\r'] = kKeep;
  table[0x7F] = kDrop;
  table['&'] = kAmp;
  table['<'] = kLt;
  table['>'] = kGt;
  table['"'] = kQuot;
  table['\''] = kApos;
  return table;
}();

inline constexpr std::string_view kReferences[] = {"", "", "&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

// The longest that escaping makes one input byte.
inline constexpr std::size_t kMaxEscapeGrowth = 6;

// Whether a UTF-8 sequence of two to four bytes (well-formed) is a C1
// control or a noncharacter, which HTML parsers report.
inline bool IsUnwantedSequence(const unsigned char *p, std::size_t length) {
  if (length == 2) return p[0] == 0xC2 && p[1] < 0xA0;  // U+0080 to U+009F
  if (length == 3) {
    if (p[0] == 0xEF && p[1] == 0xB7 && p[2] >= 0x90 && p[2] <= 0xAF) return true;  // U+FDD0 to U+FDEF
    return p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;                              // U+FFFE, U+FFFF
  }
  return length == 4 && (p[1] & 0x0F) == 0x0F && p[2] == 0xBF && p[3] >= 0xBE;  // U+nFFFE, U+nFFFF
}

// The first byte from p on that is not ASCII kept as it stands, or end.
inline const unsigned char *FindEscapeOrHighByte(const unsigned char *p, const unsigned char *end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i del = _mm_set1_epi8(0x7F);
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Bytes below 0x20 and from 0x80 up are both below 0x20 compared signed.
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(block, space), _mm_cmpeq_epi8(block, ampersand)),
                     _mm_or_si128(_mm_cmpeq_epi8(block, less), _mm_cmpeq_epi8(block, greater))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, apostrophe)),
                     _mm_cmpeq_epi8(block, del)));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p < 0x80 && kAsciiEscapes[*p] == kKeep) ++p;
  return p;
}

// Appends valid UTF-8 text, escaped. Runs of text that need nothing go out
// in one piece, multi-byte characters included.
inline void AppendEscaped(std::string &out, const char *text, std::size_t length) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *const end = p + length;
  while (p < end) {
    const unsigned char *run = p;
    std::size_t sequence = 0;
    for (;;) {
      p = FindEscapeOrHighByte(p, end);
      if (p == end || *p < 0x80) break;
      // Accented text: characters of two bytes from U+00C0 on and ASCII
      // letters between them, taken a byte at a time.
      while (p < end && ((*p >= 0xC3 && *p <= 0xDF) || (*p < 0x80 && kAsciiEscapes[*p] == kKeep))) {
        p += *p >= 0x80 ? 2 : 1;
      }
      if (p >= end || *p < 0x80) {
        if (p > end) p = end;  // unreachable for valid UTF-8
        if (p == end || kAsciiEscapes[*p] != kKeep) break;
        continue;
      }
      sequence = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : 2;
      if (sequence > static_cast<std::size_t>(end - p) || IsUnwantedSequence(p, sequence)) break;
      p += sequence;
    }
    out.append(reinterpret_cast<const char *>(run), static_cast<std::size_t>(p - run));
    if (p == end) break;
    if (*p < 0x80) {
      // White space that the block scan stopped at is kept; the rest is
      // escaped or dropped.
      if (kAsciiEscapes[*p] == kKeep) {
        out += static_cast<char>(*p);
      } else {
        out.append(kReferences[kAsciiEscapes[*p]]);
      }
      ++p;
      continue;
    }
    if (sequence > static_cast<std::size_t>(end - p)) break;
    if (sequence > 2) out.append("\xEF\xBF\xBD");  // a noncharacter is shown as U+FFFD
    p += sequence;
  }
}

}  // namespace rtf_html
