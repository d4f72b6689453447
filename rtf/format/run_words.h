// The control words that set a run's properties, one row each of
// kRunWords: the word's name, what it sets and how its parameter is read.
// SetRunProperty acts on a row; a RunWord without a row, or without its
// case there, does not compile. An output looks the names up in its own
// index of the words it knows, laid out from this table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

inline constexpr RunWordRow kRunWords[] = {
    {"f", RunWord::kFont, RunParameter::kFontNumber},
    {"cf", RunWord::kColor, RunParameter::kColorIndex},
    {"highlight", RunWord::kBackground, RunParameter::kColorIndex},
    {"cb", RunWord::kBackground, RunParameter::kColorIndex},
    {"chcbpat", RunWord::kBackground, RunParameter::kColorIndex},
    {"fs", RunWord::kFontSize, RunParameter::kHalfPoints},
    {"caps", RunWord::kCapitals, RunParameter::kToggle},
    {"scaps", RunWord::kSmallCapitals, RunParameter::kToggle},
    {"ab", RunWord::kAssociatedBold, RunParameter::kToggle},
    {"ai", RunWord::kAssociatedItalic, RunParameter::kToggle},
    {"afs", RunWord::kAssociatedSize, RunParameter::kHalfPoints},
    {"af", RunWord::kAssociatedFont, RunParameter::kFontNumber},
    {"rtlch", RunWord::kRightToLeftRun, RunParameter::kNone},
    {"ltrch", RunWord::kLeftToRightRun, RunParameter::kNone},
    {"loch", RunWord::kLowCharacters, RunParameter::kNone},
    {"hich", RunWord::kHighCharacters, RunParameter::kNone},
    {"dbch", RunWord::kDoubleByteCharacters, RunParameter::kNone},
};

constexpr bool EveryRunWordHasARow()
{
    for (std::size_t word = 0; word < static_cast<std::size_t>(RunWord::kEnd); ++word) {
        if (std::none_of(std::begin(kRunWords), std::end(kRunWords),
                         [&](const RunWordRow &row) { return static_cast<std::size_t>(row.word) == word; }))
            return false;
    }
    return true;
}
static_assert(EveryRunWordHasARow(), "each RunWord needs a row of kRunWords");

// Sets what the row's word sets in `run`, and gives the properties a style
// definition takes from it (RunBit), 0 for none.
std::uint32_t SetRunProperty(RunLook &run, const RunWordRow &row, std::int64_t parameter, bool has_parameter) noexcept;

}  // namespace rtf_format
