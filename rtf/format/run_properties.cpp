/*
 * Copies chosen character properties from one run to another. Each property has a table row that
 * pairs it with a function assigning its one field, and Overlay runs the rows whose bits are in
 * the set. A compile-time check ties the table to the enum, so a property added without its row
 * does not build. Direction and character set have no row, so an overlay leaves the target's own.
 */
#include "rtf/format/run_properties.h"

#include <cstddef>
#include <iterator>

namespace rtf_format {

namespace {

// How each property is copied, a row for each in the order of RunProperty.
struct Copy {
    RunProperty property;
    void (*copy)(RunLook &target, const RunLook &source);
};

constexpr Copy kCopies[] = {
    {RunProperty::kColor, [](RunLook &t, const RunLook &s) { t.color = s.color; }},
    {RunProperty::kBackground, [](RunLook &t, const RunLook &s) { t.background = s.background; }},
    {RunProperty::kFont, [](RunLook &t, const RunLook &s) { t.font = s.font; }},
    {RunProperty::kComplexFont, [](RunLook &t, const RunLook &s) { t.complex_font = s.complex_font; }},
    {RunProperty::kEastAsianFont, [](RunLook &t, const RunLook &s) { t.east_asian_font = s.east_asian_font; }},
    {RunProperty::kSize, [](RunLook &t, const RunLook &s) { t.half_points = s.half_points; }},
    {RunProperty::kComplexSize, [](RunLook &t, const RunLook &s) { t.complex_half_points = s.complex_half_points; }},
    {RunProperty::kComplexBold, [](RunLook &t, const RunLook &s) { t.complex_bold = s.complex_bold; }},
    {RunProperty::kComplexItalic, [](RunLook &t, const RunLook &s) { t.complex_italic = s.complex_italic; }},
    {RunProperty::kCapitals, [](RunLook &t, const RunLook &s) { t.capitals = s.capitals; }},
    {RunProperty::kUnderline, [](RunLook &t, const RunLook &s) { t.underline = s.underline; }},
};

constexpr bool EveryPropertyInItsRow()
{
    if (std::size(kCopies) != static_cast<std::size_t>(RunProperty::kEnd))
        return false;
    for (std::size_t i = 0; i < std::size(kCopies); ++i) {
        // The length alone would miss two swapped rows or one given twice.
        if (static_cast<std::size_t>(kCopies[i].property) != i)
            return false;
    }
    return true;
}
static_assert(EveryPropertyInItsRow(), "each RunProperty needs its row of kCopies, in order");

}  // namespace

void Overlay(RunLook &target, const RunLook &source, std::uint32_t set) noexcept
{
    for (const Copy &row : kCopies) {
        // With a set of 5, bits 0 and 2, the colour and the font are copied and the rest of the
        // target stays.
        if (set & RunBit(row.property))
            row.copy(target, source);
    }
}

}  // namespace rtf_format
