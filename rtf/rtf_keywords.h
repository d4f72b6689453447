// The fixed RTF keyword table and the dispatcher that acts on it.
#pragma once

#include <cstdint>

enum RtfSymbolKind : std::int32_t {
  symChar = 0,     // emit `code`
  symDest = 1,     // skip the rest of the group
  symProp = 2,     // formatting property: no effect on the text
  symSpecial = 3,  // `code` names an action below
};

// Actions of symSpecial rows.
inline constexpr std::int32_t specBinary = 0;       // \binN: N raw bytes follow
inline constexpr std::int32_t specHex = 1;          // \'hh: one Windows-1252 code
inline constexpr std::int32_t specSkipUnknown = 2;  // \*: skip the group if the next keyword is unknown

struct RtfSymbol {
  const char *keyword;  // control word letters, or the one character of a control symbol
  RtfSymbolKind kind;
  std::int32_t code;
};

inline constexpr int rtfSymbolCount = 76;
extern const RtfSymbol rgsymRtf[rtfSymbolCount];

// The row whose keyword equals `keyword` byte for byte, or null. Matching is
// exact and case-sensitive.
const RtfSymbol *FindRtfSymbol(const char *keyword) noexcept;

// Acts on one control sequence. `parameter` and `hasParameter` carry the
// control word's numeric parameter; no row of the table reads them (a raw
// run's count comes from lParam). Always returns ecSuccess.
std::int32_t ecTranslateKeyword(const char *keyword, std::int32_t parameter, bool hasParameter) noexcept;
