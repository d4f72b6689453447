// The control words that set a run's properties, one row each of
// kRunWords: the word's name, what it sets and how its parameter is read.
// SetRunProperty acts on a row; a RunWord without a row, or without its
// case there, does not compile.
#pragma once

#include <cstdint>
#include <string_view>

#include "rtf/format/run_properties.h"

namespace rtf_format {

enum class RunWord : std::uint8_t {
    kFont,
    kColor,
    kBackground,
    kFontSize,
    kCapitals,
    kSmallCapitals,
    kAssociatedBold,
    kAssociatedItalic,
    kAssociatedSize,
    kAssociatedFont,
    kRightToLeftRun,
    kLeftToRightRun,
    kLowCharacters,
    kHighCharacters,
    kDoubleByteCharacters,
    kEnd
};

// How a word's parameter is read.
enum class RunParameter : std::uint8_t {
    kNone,        // none is read
    kToggle,      // on unless it is 0
    kColorIndex,  // a colour table index, 0 without one
    kFontNumber,  // a font number; the word does nothing without one
    kHalfPoints,  // a size above 0; the word does nothing without one
};

struct RunWordRow {
    std::string_view name;
    RunWord word;
    RunParameter parameter;
};

// The row of a control word's letters, given with their packed first eight
// letters (as the reader packs them), or nullptr.
const RunWordRow *FindRunWord(std::string_view name, std::uint64_t packed) noexcept;

// Sets what the row's word sets in `run`, and gives the properties a style
// definition takes from it (RunBit), 0 for none.
std::uint32_t SetRunProperty(RunLook &run, const RunWordRow &row, std::int64_t parameter, bool has_parameter) noexcept;

}  // namespace rtf_format
