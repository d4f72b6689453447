// The CSS of the styled rendering, written for the properties of a run, a
// paragraph and a cell and the tables they refer to (rtf/format/). Every
// value of that CSS is written here from numbers and from font names that
// passed SanitizedFontName; nothing of the document is copied into it. The
// CSS is written as a double-quoted attribute holds it: the quotes around a
// font name as &#39;, its only character that needs a reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtf/format/cell_properties.h"
#include "rtf/format/document_tables.h"
#include "rtf/format/paragraph_properties.h"
#include "rtf/format/run_properties.h"

namespace rtf_html {

using rtf_format::BorderStyle;
using rtf_format::Capitals;
using rtf_format::CellBorder;
using rtf_format::CellLook;
using rtf_format::CharacterSet;
using rtf_format::ColorOf;
using rtf_format::DocumentTables;
using rtf_format::FontEntry;
using rtf_format::FontFamily;
using rtf_format::kUnsetIndent;
using rtf_format::ParagraphLook;
using rtf_format::RunLook;
using rtf_format::UnderlineStyle;
using rtf_format::VerticalAlign;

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

// The CSS of a cell (its borders, shading and vertical alignment); `gap` (\trgaph, twips) is its padding on either
// side.
void AppendCellCss(std::string &css, const CellLook &cell, std::int32_t gap, const DocumentTables &tables);

// The wrapping element's CSS: the default font and size.
void AppendDocumentCss(std::string &css, const DocumentTables &tables);

}  // namespace rtf_html
