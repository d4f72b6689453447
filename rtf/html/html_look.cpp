/*
 * Writes the CSS declarations of runs, paragraphs, table cells and the wrapping element from their
 * property structs and the document's tables. The Append functions add to the string they are
 * given and keep no state; AppendProperty puts a semicolon between declarations, so the pieces can
 * be joined. Lengths arrive in twips or half points and pass through AppendDecimal as whole
 * hundredths of a point, without floating point. A run's size and font are left out when they
 * equal the document's defaults, so they hold only inside an element that carries
 * AppendDocumentCss.
 */
#include "rtf/html/html_look.h"

#include <algorithm>

namespace rtf_html {

namespace {

// Lengths beyond a page's width and sizes beyond the largest a word
// processor offers are written at those bounds.
constexpr std::int64_t kMaxTwips = 31680;  // 22 inches
// 3276 half points are 1638 points.
constexpr std::int64_t kMaxHalfPoints = 3276;
// What "auto" space before and after a paragraph is (\sbauto1, \saauto1).
constexpr std::int32_t kAutoSpacingTwips = 280;

// Indexed by the value of FontFamily, so the order must follow that enum; an empty entry means the
// family adds no generic name.
constexpr std::string_view kGenericFamilies[] = {"", "serif", "sans-serif", "monospace", "cursive", "fantasy"};

// Writes a number given in hundredths with at most two decimals and no trailing zeros: 1800 gives
// 18, 1050 gives 10.5 and 705 gives 7.05.
void AppendDecimal(std::string &css, std::int64_t hundredths)
{
    if (hundredths < 0) {
        css += '-';
        // The digits below are taken with / and %, which would give negative remainders for a
        // negative number.
        hundredths = -hundredths;
    }
    css += std::to_string(hundredths / 100);
    const auto fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        css += '.';
        css += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            css += static_cast<char>('0' + fraction % 10);
    }
}

// Takes the 24 bits four at a time from the top, red first: 0xFF8000 gives #ff8000.
void AppendColor(std::string &css, std::int32_t rgb)
{
    static constexpr char kHex[] = "0123456789abcdef";
    css += '#';
    for (int shift = 20; shift >= 0; shift -= 4)
        css += kHex[(rgb >> shift) & 0xF];
}

void AppendProperty(std::string &css, std::string_view name)
{
    if (!css.empty())
        css += ';';
    css += name;
    css += ':';
}

void AppendLengthProperty(std::string &css, std::string_view name, std::int64_t twips)
{
    AppendProperty(css, name);
    AppendPoints(css, twips);
}

void AppendSize(std::string &css, std::int32_t half_points)
{
    AppendProperty(css, "font-size");
    // A half point is 50 hundredths of a point: 21 becomes 1050, written as 10.5pt. The lower
    // bound keeps a size of zero from being written.
    AppendDecimal(css, std::clamp<std::int64_t>(half_points, 1, kMaxHalfPoints) * 50);
    css += "pt";
}

// Writes the quoted name, the generic family, or both with a comma between. A font that is not in
// the table, or has neither, writes nothing, and the text inherits its font.
void AppendFontFamily(std::string &css, const DocumentTables &tables, std::int32_t font)
{
    const auto entry = tables.fonts.find(font);
    if (entry == tables.fonts.end())
        return;
    const FontEntry &found = entry->second;
    const std::string_view generic = kGenericFamilies[static_cast<int>(found.family)];
    if (found.name.empty() && generic.empty())
        return;
    AppendProperty(css, "font-family");
    // The quotes as the attribute holds them.
    if (!found.name.empty()) {
        css += "&#39;";
        css += found.name;
        css += "&#39;";
        if (!generic.empty())
            css += ',';
    }
    css += generic;
}

}  // namespace

std::string SanitizedFontName(std::string_view name)
{
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    // The length counts after trimming, so outer spaces do not make a name too long.
    if (name.empty() || name.size() > kMaxFontName)
        return {};
    for (const char c : name) {
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
        // One other character refuses the whole name: leaving out just that character would name a
        // different font.
        if (!allowed)
            return {};
    }
    return std::string(name);
}

void AppendPoints(std::string &css, std::int64_t twips)
{
    // A twip is a twentieth of a point, so 5 hundredths: 141 twips become 705, written as 7.05pt.
    // The clamp bounds the result at 1584pt either way.
    AppendDecimal(css, std::clamp(twips, -kMaxTwips, kMaxTwips) * 5);
    css += "pt";
}

void AppendRunCss(std::string &css, const RunLook &run, bool underlined, const DocumentTables &tables)
{
    // A negative result of ColorOf means there is no colour to write, and the property is left to
    // inheritance.
    if (const std::int32_t color = ColorOf(tables, run.color); color >= 0) {
        AppendProperty(css, "color");
        AppendColor(css, color);
    }
    if (const std::int32_t background = ColorOf(tables, run.background); background >= 0) {
        AppendProperty(css, "background-color");
        AppendColor(css, background);
    }
    std::int32_t font = run.font;
    std::int32_t half_points = run.half_points;
    // A right-to-left run takes its complex font and size where they are set, each on its own; the
    // East Asian font is considered only for other runs, and only when their characters are
    // double-byte.
    if (run.right_to_left) {
        if (run.complex_font >= 0)
            font = run.complex_font;
        if (run.complex_half_points > 0)
            half_points = run.complex_half_points;
    } else if (run.character_set == CharacterSet::kDouble && run.east_asian_font >= 0) {
        font = run.east_asian_font;
    }
    // The wrapping element already has the default size, so repeating it here would only lengthen
    // the output.
    if (half_points > 0 && half_points != tables.default_half_points)
        AppendSize(css, half_points);
    if (font >= 0 && font != tables.default_font)
        AppendFontFamily(css, tables, font);
    if (run.capitals == Capitals::kAll) {
        AppendProperty(css, "text-transform");
        css += "uppercase";
    } else if (run.capitals == Capitals::kSmall) {
        AppendProperty(css, "font-variant");
        css += "small-caps";
    }
    // A single underline is left to the mark; HtmlOutput::EffectiveMarks drops that mark for the
    // styles written here, so the two must agree.
    if (underlined && run.underline != UnderlineStyle::kSingle) {
        static constexpr std::string_view kStyles[] = {"solid", "dotted", "dashed", "double", "wavy"};
        AppendProperty(css, "text-decoration-line");
        css += "underline";
        AppendProperty(css, "text-decoration-style");
        css += kStyles[static_cast<int>(run.underline)];
    }
}

void AppendParagraphCss(std::string &css, const ParagraphLook &paragraph, ParagraphKind kind,
                        const DocumentTables &tables)
{
    const bool list_item = kind == ParagraphKind::kListItem;
    // Runs omit a size equal to the default, so a heading must restate it or they would inherit
    // the browser's heading size.
    if (kind == ParagraphKind::kHeading) {
        AppendSize(css, tables.default_half_points);
        AppendProperty(css, "font-weight");
        css += "normal";
    }
    // Both margins are written even when zero, because browsers give paragraphs and headings
    // margins of their own.
    AppendLengthProperty(css, "margin-top", paragraph.before_auto ? kAutoSpacingTwips : paragraph.before);
    AppendLengthProperty(css, "margin-bottom", paragraph.after_auto ? kAutoSpacingTwips : paragraph.after);
    // \lin and \rin are said of the side lines begin on: the right in a
    // right-to-left paragraph.
    const std::int32_t begin_side = paragraph.leading;
    const std::int32_t end_side = paragraph.trailing;
    // A physical indent wins where one is set; otherwise the leading and trailing ones are mapped
    // by direction. With leading 720 and trailing 0, a right-to-left paragraph gets no left margin
    // and a right one of 36pt.
    const std::int32_t left = paragraph.left != kUnsetIndent ? paragraph.left
                              : paragraph.right_to_left      ? end_side
                                                             : begin_side;
    const std::int32_t right = paragraph.right != kUnsetIndent ? paragraph.right
                               : paragraph.right_to_left       ? begin_side
                                                               : end_side;
    if (left != 0 && !list_item)
        AppendLengthProperty(css, "margin-left", left);
    if (right != 0)
        AppendLengthProperty(css, "margin-right", right);
    if (paragraph.first_line != 0 && !list_item)
        AppendLengthProperty(css, "text-indent", paragraph.first_line);
    if (paragraph.line != 0) {
        AppendProperty(css, "line-height");
        // As a multiple, 360 gives 360 * 100 / 240 = 150, written as 1.5. The clamp keeps the
        // result between 0.1 and 10 lines.
        if (paragraph.line_multiple && paragraph.line > 0) {
            // 240ths of a line, as a number of lines.
            AppendDecimal(css, std::clamp<std::int64_t>(paragraph.line, 24, 2400) * 100 / 240);
        } else {
            // Widened before the sign is dropped, so that negating the smallest 32-bit value
            // cannot overflow.
            const std::int64_t twips = paragraph.line < 0 ? -static_cast<std::int64_t>(paragraph.line) : paragraph.line;
            AppendPoints(css, twips);
        }
    }
    if (const std::int32_t shading = ColorOf(tables, paragraph.shading); shading >= 0) {
        AppendProperty(css, "background-color");
        AppendColor(css, shading);
    }
}

void AppendCellCss(std::string &css, const CellLook &cell, std::int32_t gap, const DocumentTables &tables)
{
    // Follows the order of CellLook's borders: HtmlOutput::StyledWord numbers the sides top,
    // right, bottom, left as 0 to 3.
    static constexpr std::string_view kSides[] = {"border-top", "border-right", "border-bottom", "border-left"};
    static constexpr std::string_view kStyles[] = {"", "solid", "double", "dotted", "dashed"};
    for (int side = 0; side < 4; ++side) {
        const CellBorder &border = cell.borders[side];
        if (border.style == BorderStyle::kNone)
            continue;
        AppendProperty(css, kSides[side]);
        // A double line needs room for two lines and the space between.
        const std::int64_t least = border.style == BorderStyle::kDouble ? 45 : 10;
        AppendPoints(css, std::max<std::int64_t>(border.width, least));
        css += ' ';
        css += kStyles[static_cast<int>(border.style)];
        css += ' ';
        const std::int32_t color = ColorOf(tables, border.color);
        // A border without a colour of its own is written black.
        AppendColor(css, color >= 0 ? color : 0);
    }
    if (const std::int32_t shading = ColorOf(tables, cell.shading); shading >= 0) {
        AppendProperty(css, "background-color");
        AppendColor(css, shading);
    }
    if (cell.align != VerticalAlign::kTop) {
        AppendProperty(css, "vertical-align");
        css += cell.align == VerticalAlign::kMiddle ? "middle" : "bottom";
    }
    if (gap > 0) {
        AppendLengthProperty(css, "padding-left", gap);
        AppendLengthProperty(css, "padding-right", gap);
    }
}

void AppendDocumentCss(std::string &css, const DocumentTables &tables)
{
    if (tables.default_font >= 0)
        AppendFontFamily(css, tables, tables.default_font);
    AppendSize(css, tables.default_half_points);
}

}  // namespace rtf_html
