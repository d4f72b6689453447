/*
 * Applies one character formatting word to a run. The row says how to read the parameter and which
 * property the word sets: Read first turns the parameter into a value in range, or none, and
 * SetRunProperty then stores it. The result is the bit of the property written, which a caller can
 * gather into the set that Overlay takes.
 */
#include "rtf/format/run_words.h"

#include <algorithm>
#include <optional>

#include "rtf/format/document_tables.h"

namespace rtf_format {

namespace {

using enum RunWord;
using enum RunParameter;

// Larger sizes are cut to this, which is 1638 points.
constexpr std::int64_t kMaxHalfPoints = 3276;

// The value a parameter gives, or none where the word does nothing.
std::optional<std::int32_t> Read(RunParameter reading, std::int64_t parameter, bool has_parameter)
{
    switch (reading) {
    case kNone:
        // A value and not none, so that a word without a parameter still reaches the switch in
        // SetRunProperty.
        return 0;
    case kToggle:
        // The bare word turns the property on, as does a nonzero parameter; only an explicit 0
        // turns it off.
        return !has_parameter || parameter != 0 ? 1 : 0;
    case kColorIndex:
        // Clamped while still 64 bits wide, so the cast cannot wrap: 40000 gives 32767 and -5
        // gives 0.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(parameter, 0, kMaxColorIndex));
    case kFontNumber:
        // Refused rather than clamped, since a clamped number would name some other font.
        if (!has_parameter || parameter < 0 || parameter > kMaxFontNumber)
            return std::nullopt;
        return static_cast<std::int32_t>(parameter);
    case kHalfPoints:
        // Zero is refused too, because a stored 0 means the document's default size.
        if (!has_parameter || parameter <= 0)
            return std::nullopt;
        return static_cast<std::int32_t>(std::min(parameter, kMaxHalfPoints));
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t SetRunProperty(RunLook &run, const RunWordRow &row, std::int64_t parameter, bool has_parameter) noexcept
{
    const std::optional<std::int32_t> value = Read(row.parameter, parameter, has_parameter);
    // The run keeps what it had, and no bit is reported.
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
        // Shares its field with the other capitals word, so the later of the two wins.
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
        // Changes the run yet returns 0, since direction and character set have no RunProperty; a
        // result of 0 therefore does not prove the run unchanged.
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
        // Decides which font a later kAssociatedFont word sets, so the order of the words matters.
        run.character_set = CharacterSet::kDouble;
        return 0;
    case kEnd:
        break;
    }
    return 0;
}

}  // namespace rtf_format
