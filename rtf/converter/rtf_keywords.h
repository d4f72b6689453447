// The fixed RTF keyword table and the dispatcher that acts on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rtf/common/keyword_index.h"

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

// A keyword of 1 to 16 bytes packed for lookup: bytes 0-7 in `low` and 8-15
// in `high`, each word little-endian and zero-padded. A keyword holds no zero
// byte, so equal keys mean equal keywords. The tokenizer packs a control
// word's letters straight from the input, with no copy and no terminator.
struct RtfKeywordKey {
    std::uint64_t low;
    std::uint64_t high;
};

inline constexpr std::size_t rtfKeywordKeyBytes = 16;

// The key of `length` keyword bytes (1 to rtfKeywordKeyBytes).
template <typename Byte>
constexpr RtfKeywordKey RtfKeywordKeyOf(const Byte *bytes, std::size_t length)
{
    return {rtf_common::PackBytes(bytes, length), length > 8 ? rtf_common::PackBytes(bytes + 8, length - 8) : 0};
}

namespace rtf_keyword_index {

// A hash under which every keyword of the table has a slot of its own, so a
// lookup is one key comparison. Empty slots hold the all-zero key of the
// empty keyword, which no lookup asks for.
inline constexpr std::size_t slotCount = 256;
inline constexpr std::uint64_t highMixer = 0x9E3779B97F4A7C15u;
inline constexpr std::uint64_t multiplier = 0xB095870690DA28D7u;

constexpr std::size_t SlotOf(const RtfKeywordKey &key)
{
    return static_cast<std::size_t>(((key.low + key.high * highMixer) * multiplier) >> 56);
}

struct Slot {
    RtfKeywordKey key;
    const RtfSymbol *symbol;
};

extern const std::array<Slot, slotCount> slots;

}  // namespace rtf_keyword_index

// The row whose keyword packs to `key`, or null; `key` must not be all zero.
inline const RtfSymbol *FindRtfKeyword(const RtfKeywordKey &key) noexcept
{
    const rtf_keyword_index::Slot &slot = rtf_keyword_index::slots[rtf_keyword_index::SlotOf(key)];
    return ((slot.key.low ^ key.low) | (slot.key.high ^ key.high)) == 0 ? slot.symbol : nullptr;
}

// Acts on one control sequence. `parameter` and `hasParameter` carry the
// control word's numeric parameter; no row of the table reads them (a raw
// run's count comes from lParam). Always returns ecSuccess.
std::int32_t ecTranslateKeyword(const char *keyword, std::int32_t parameter, bool hasParameter) noexcept;
