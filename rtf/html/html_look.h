// The document's look for the styled rendering: what a run of characters
// and a paragraph carry beyond the marks and blocks of the structure, the
// colour and font tables they refer to, and the CSS written for them. Every
// value of that CSS is written here from numbers and from font names that
// passed SanitizedFontName; nothing of the document is copied into it. The
// CSS is written as a double-quoted attribute holds it: the quotes around a
// font name as &#39;, its only character that needs a reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf_html {

enum class UnderlineStyle : std::uint8_t { kSingle, kDotted, kDashed, kDouble, kWavy };
enum class Capitals : std::uint8_t { kNone, kAll, kSmall };
// Which of a run's fonts its characters take (\loch, \hich, \dbch).
enum class CharacterSet : std::uint8_t { kLow, kHigh, kDouble };
// The generic family of a font table entry (\froman, \fswiss, ...).
enum class FontFamily : std::uint8_t { kNone, kSerif, kSansSerif, kMonospace, kCursive, kFantasy };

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

// Which RunLook fields a style definition set, for \sbasedon and for
// applying a style to text.
enum RunField : std::uint32_t {
    kRunColor = 1 << 0,
    kRunBackground = 1 << 1,
    kRunFont = 1 << 2,
    kRunComplexFont = 1 << 3,
    kRunEastAsianFont = 1 << 4,
    kRunSize = 1 << 5,
    kRunComplexSize = 1 << 6,
    kRunComplexBold = 1 << 7,
    kRunComplexItalic = 1 << 8,
    kRunCapitals = 1 << 9,
    kRunUnderline = 1 << 10,
};

inline constexpr std::int32_t kUnsetIndent = INT32_MIN;

// Paragraph properties, lengths in twips. \lin and \rin, the indents on the
// side where lines begin and end, stand in for \li and \ri that are unset.
struct ParagraphLook {
    std::int32_t left = kUnsetIndent;
    std::int32_t right = kUnsetIndent;
    std::int32_t leading = 0;   // \lin
    std::int32_t trailing = 0;  // \rin
    std::int32_t first_line = 0;
    std::int32_t before = 0;
    std::int32_t after = 0;
    std::int32_t line = 0;  // \sl: > 0 at least, < 0 exactly, 0 single
    std::int32_t shading = 0;
    bool line_multiple = false;  // \slmult1: \sl in 240ths of a line
    bool before_auto = false;
    bool after_auto = false;
    bool right_to_left = false;
    bool operator==(const ParagraphLook &) const = default;
};

enum ParagraphField : std::uint32_t {
    kParagraphLeft = 1 << 0,
    kParagraphRight = 1 << 1,
    kParagraphLeading = 1 << 2,
    kParagraphTrailing = 1 << 3,
    kParagraphFirstLine = 1 << 4,
    kParagraphBefore = 1 << 5,
    kParagraphAfter = 1 << 6,
    kParagraphLine = 1 << 7,
    kParagraphShading = 1 << 8,
    kParagraphDirection = 1 << 9,
};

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

inline constexpr std::size_t kMaxFontName = 64;

// The font name as CSS may quote it: letters, digits, spaces and hyphens
// only, trimmed, at most kMaxFontName bytes; empty for any other name.
std::string SanitizedFontName(std::string_view name);

// Appends a length of `twips` in points ("-18pt", "7.05pt").
void AppendPoints(std::string &css, std::int64_t twips);

// The CSS of a run: its properties that differ from the document's
// defaults. The underline style is written only for underlined text, and
// then in place of the <u> mark.
void AppendRunCss(std::string &css, const RunLook &run, bool underlined, const DocumentTables &tables);

enum class ParagraphKind : std::uint8_t { kParagraph, kHeading, kListItem };

// The CSS of a paragraph (without text-align, which the structure writes).
// A heading also gets the document's default size and a normal weight, so
// that its look is the document's and not the browser's heading. A list
// item's left and first-line indents are its list's (the writer's): its
// marker hangs in the first-line indent.
void AppendParagraphCss(std::string &css, const ParagraphLook &paragraph, ParagraphKind kind,
                        const DocumentTables &tables);

// A table cell's borders (top, right, bottom, left), shading and vertical
// alignment, from its row definition.
enum class BorderStyle : std::uint8_t { kNone, kSolid, kDouble, kDotted, kDashed };
struct CellBorder {
    BorderStyle style = BorderStyle::kNone;
    std::int32_t width = 0;  // twips; 0: the thinnest line
    std::int32_t color = 0;  // colour table index
};
enum class VerticalAlign : std::uint8_t { kTop, kMiddle, kBottom };
struct CellLook {
    CellBorder borders[4];
    std::int32_t shading = 0;
    VerticalAlign align = VerticalAlign::kTop;
};

// The CSS of a cell; `gap` (\trgaph, twips) is its padding on either side.
void AppendCellCss(std::string &css, const CellLook &cell, std::int32_t gap, const DocumentTables &tables);

// The wrapping element's CSS: the default font and size.
void AppendDocumentCss(std::string &css, const DocumentTables &tables);

// The colour of a colour table index, or -1 (automatic or no such entry).
std::int32_t ColorOf(const DocumentTables &tables, std::int32_t index);

}  // namespace rtf_html
