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

// Appends valid UTF-8 text, escaped.
inline void AppendEscaped(std::string &out, const char *text, std::size_t length) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *const end = p + length;
  while (p < end) {
    const unsigned char *run = p;
    while (p < end && *p < 0x80 && kAsciiEscapes[*p] == kKeep) ++p;
    out.append(reinterpret_cast<const char *>(run), static_cast<std::size_t>(p - run));
    if (p == end) break;
    if (*p < 0x80) {
      out.append(kReferences[kAsciiEscapes[*p]]);
      ++p;
      continue;
    }
    const std::size_t sequence = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : 2;
    if (sequence > static_cast<std::size_t>(end - p)) break;
    if (IsUnwantedSequence(p, sequence)) {
      if (sequence > 2) out.append("\xEF\xBF\xBD");  // a noncharacter is shown as U+FFFD
    } else {
      out.append(reinterpret_cast<const char *>(p), sequence);
    }
    p += sequence;
  }
}

}  // namespace rtf_html
