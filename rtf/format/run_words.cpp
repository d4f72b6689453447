#include "rtf/format/run_words.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

#include "rtf/common/keyword_index.h"
#include "rtf/format/document_tables.h"

namespace rtf_format {

namespace {

using enum RunWord;
using enum RunParameter;

constexpr RunWordRow kRunWords[] = {
    {"f", kFont, kFontNumber},
    {"cf", kColor, kColorIndex},
    {"highlight", kBackground, kColorIndex},
    {"cb", kBackground, kColorIndex},
    {"chcbpat", kBackground, kColorIndex},
    {"fs", kFontSize, kHalfPoints},
    {"caps", kCapitals, kToggle},
    {"scaps", kSmallCapitals, kToggle},
    {"ab", kAssociatedBold, kToggle},
    {"ai", kAssociatedItalic, kToggle},
    {"afs", kAssociatedSize, kHalfPoints},
    {"af", kAssociatedFont, kFontNumber},
    {"rtlch", kRightToLeftRun, kNone},
    {"ltrch", kLeftToRightRun, kNone},
    {"loch", kLowCharacters, kNone},
    {"hich", kHighCharacters, kNone},
    {"dbch", kDoubleByteCharacters, kNone},
};

constexpr bool EveryWordHasARow()
{
    for (std::size_t word = 0; word < static_cast<std::size_t>(RunWord::kEnd); ++word) {
        if (std::none_of(std::begin(kRunWords), std::end(kRunWords),
                         [&](const RunWordRow &row) { return static_cast<std::size_t>(row.word) == word; }))
            return false;
    }
    return true;
}
static_assert(EveryWordHasARow(), "each RunWord needs a row of kRunWords");

// Open addressing over the rows, laid out when compiling, a quarter full.
constexpr std::size_t kSlotCount = 128;
static_assert(std::size(kRunWords) * 4 <= kSlotCount);
constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kRunWords, [](const RunWordRow &row) { return row.name; });

constexpr std::int64_t kMaxHalfPoints = 3276;

// The value a parameter gives, or none where the word does nothing.
std::optional<std::int32_t> Read(RunParameter reading, std::int64_t parameter, bool has_parameter)
{
    switch (reading) {
    case kNone:
        return 0;
    case kToggle:
        return !has_parameter || parameter != 0 ? 1 : 0;
    case kColorIndex:
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(parameter, 0, kMaxColorIndex));
    case kFontNumber:
        if (!has_parameter || parameter < 0 || parameter > kMaxFontNumber)
            return std::nullopt;
        return static_cast<std::int32_t>(parameter);
    case kHalfPoints:
        if (!has_parameter || parameter <= 0)
            return std::nullopt;
        return static_cast<std::int32_t>(std::min(parameter, kMaxHalfPoints));
    }
    return std::nullopt;
}

}  // namespace

const RunWordRow *FindRunWord(std::string_view name, std::uint64_t packed) noexcept
{
    const int row = rtf_common::FindPackedKeyword(kSlots, packed, name.size(),
                                                  [&](int candidate) { return kRunWords[candidate].name == name; });
    return row < 0 ? nullptr : &kRunWords[row];
}

std::uint32_t SetRunProperty(RunLook &run, const RunWordRow &row, std::int64_t parameter, bool has_parameter) noexcept
{
    const std::optional<std::int32_t> value = Read(row.parameter, parameter, has_parameter);
    if (!value)
        return 0;
    const bool on = *value != 0;
    switch (row.word) {
    case kFont:
        run.font = *value;
        return RunBit(RunProperty::kFont);
    case kColor:
        run.color = *value;
        return RunBit(RunProperty::kColor);
    case kBackground:
        run.background = *value;
        return RunBit(RunProperty::kBackground);
    case kFontSize:
        run.half_points = *value;
        return RunBit(RunProperty::kSize);
    case kCapitals:
        run.capitals = on ? Capitals::kAll : Capitals::kNone;
        return RunBit(RunProperty::kCapitals);
    case kSmallCapitals:
        run.capitals = on ? Capitals::kSmall : Capitals::kNone;
        return RunBit(RunProperty::kCapitals);
    case kAssociatedBold:
        run.complex_bold = on ? 1 : 0;
        return RunBit(RunProperty::kComplexBold);
    case kAssociatedItalic:
        run.complex_italic = on ? 1 : 0;
        return RunBit(RunProperty::kComplexItalic);
    case kAssociatedSize:
        run.complex_half_points = *value;
        return RunBit(RunProperty::kComplexSize);
    case kAssociatedFont:
        // After \dbch it names the East Asian font, otherwise the font of
        // right-to-left text.
        if (run.character_set == CharacterSet::kDouble) {
            run.east_asian_font = *value;
            return RunBit(RunProperty::kEastAsianFont);
        }
        run.complex_font = *value;
        return RunBit(RunProperty::kComplexFont);
    case kRightToLeftRun:
        run.right_to_left = true;
        return 0;
    case kLeftToRightRun:
        run.right_to_left = false;
        return 0;
    case kLowCharacters:
        run.character_set = CharacterSet::kLow;
        return 0;
    case kHighCharacters:
        run.character_set = CharacterSet::kHigh;
        return 0;
    case kDoubleByteCharacters:
        run.character_set = CharacterSet::kDouble;
        return 0;
    case kEnd:
        break;
    }
    return 0;
}

}  // namespace rtf_format
