// The character properties of a run of text as typed values, the bits that
// say which of them a style definition sets, and how a style takes them.
#pragma once

#include <cstdint>

namespace rtf_format {

enum class UnderlineStyle : std::uint8_t { kSingle, kDotted, kDashed, kDouble, kWavy };
enum class Capitals : std::uint8_t { kNone, kAll, kSmall };
// Which of a run's fonts its characters take (\loch, \hich, \dbch).
enum class CharacterSet : std::uint8_t { kLow, kHigh, kDouble };

// Character properties of a run. Colours are colour table indices (0: the
// automatic colour), fonts font numbers (-1: the default font), sizes half
// points (0: the document's default). The associated properties (\ab, \ai,
// \afs, \af) of a right-to-left run stay unset (-1, 0) until a document
// names them, and the run then takes its own.
struct RunLook {
    std::int32_t color = 0;
    std::int32_t background = 0;
    std::int32_t font = -1;
    std::int32_t complex_font = -1;     // \af of a right-to-left run
    std::int32_t east_asian_font = -1;  // \af after \dbch
    std::int32_t half_points = 0;
    std::int32_t complex_half_points = 0;
    std::int8_t complex_bold = -1;
    std::int8_t complex_italic = -1;
    Capitals capitals = Capitals::kNone;
    UnderlineStyle underline = UnderlineStyle::kSingle;
    bool right_to_left = false;  // \rtlch rather than \ltrch
    CharacterSet character_set = CharacterSet::kLow;
    bool operator==(const RunLook &) const = default;
};

// The properties of a run a style definition may set, each a bit of a
// set: RunBit(kColor) and so on.
enum class RunProperty : std::uint8_t {
    kColor,
    kBackground,
    kFont,
    kComplexFont,
    kEastAsianFont,
    kSize,
    kComplexSize,
    kComplexBold,
    kComplexItalic,
    kCapitals,
    kUnderline,
    kEnd
};

constexpr std::uint32_t RunBit(RunProperty property) noexcept
{
    return std::uint32_t{1} << static_cast<unsigned>(property);
}

// The properties of `source` that `set` holds, over `target`: how a style
// takes what its \sbasedon style sets, and text what its style sets.
void Overlay(RunLook &target, const RunLook &source, std::uint32_t set) noexcept;

}  // namespace rtf_format
