// The tables a document declares once for all its text, as typed values:
// the colour table, the font table with each font's generic family, and
// the default font and size.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace rtf_format {

// The largest font number and colour table index a document may name.
inline constexpr std::int64_t kMaxFontNumber = 32767;
inline constexpr std::int64_t kMaxColorIndex = 32767;

// The generic family of a font table entry (\froman, \fswiss, ...).
enum class FontFamily : std::uint8_t { kNone, kSerif, kSansSerif, kMonospace, kCursive, kFantasy };

struct FontEntry {
    std::string name;  // sanitized; empty when the table's name was refused
    FontFamily family = FontFamily::kNone;
};

// The colour and font tables and the defaults a document sets.
struct DocumentTables {
    std::vector<std::int32_t> colors;  // 0xRRGGBB, -1 for the automatic colour
    std::unordered_map<std::int32_t, FontEntry> fonts;
    std::int32_t default_font = -1;
    std::int32_t default_half_points = 24;
};

// The colour of a colour table index, or -1 (automatic or no such entry).
std::int32_t ColorOf(const DocumentTables &tables, std::int32_t index);

}  // namespace rtf_format
