// An allow-list check of rtf_to_html's output, independent of the writer:
// valid UTF-8 without controls; only the elements and attributes the
// renderer may write, with quoted, escaped values and allowed URL schemes;
// tags balanced and nested the way an HTML parser takes them without a
// parse error (no block in a paragraph, list items only in lists, cells
// only in rows, no link in a link); no empty inline element. The styled
// rendering's output is checked by the same rules, and its style attributes
// by the grammar of the properties and value forms that rendering writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/utf8_check.h"

namespace html_validator {

// Valid UTF-8 (the shared check), and none of the characters an HTML parser
// reports: controls other than white space, C1 controls, noncharacters.
inline bool IsValidUtf8WithoutControls(std::string_view text, std::string *error)
{
    // Comes first because the byte patterns below rely on well-formed sequences: a C2 byte is then
    // a lead byte with its continuation after it.
    if (!IsValidUtf8(text)) {
        *error = "not valid UTF-8";
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Gives 0 past the end, a value that none of the patterns below accepts, so a sequence cut
        // short cannot match.
        const auto next = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        const bool control =
            (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r') || byte == 0x7F;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F.
        const bool c1 = byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F;
        // The three parts are U+FDD0 to U+FDEF, then U+FFFE and U+FFFF, then the last two code
        // points of each higher plane. U+1FFFE, for example, is F0 9F BF BE: the low four bits of
        // its second byte are all set and the third byte is BF.
        const bool noncharacter = (byte == 0xEF && next(1) == 0xB7 && next(2) >= 0x90 && next(2) <= 0xAF) ||
                                  (byte == 0xEF && next(1) == 0xBF && next(2) >= 0xBE) ||
                                  (byte >= 0xF0 && (next(1) & 0x0F) == 0x0F && next(2) == 0xBF && next(3) >= 0xBE);
        if (control || c1 || noncharacter) {
            *error = "control or noncharacter at byte " + std::to_string(i);
            return false;
        }
    }
    return true;
}

// Groups elements by how they nest, which is what MayContain decides on; headings therefore share
// a kind with paragraphs. Validate does not push kVoid and kColumn elements on its stack, since
// they have no closing tag.
enum Kind : std::uint8_t {
    kInline,
    kLink,
    kParagraph,
    kList,
    kItem,
    kTable,
    kRow,
    kCell,
    kVoid,
    kDivision,
    kColumnGroup,
    kColumn,  // void, in a column group only
    kTableHead,
};

// Which style properties an element may carry.
enum StyleClass : std::uint8_t {
    // The classes are bits so that one property can name several of them. Zero shares a bit with
    // no property, so StyleAllowed refuses every declaration for it.
    kNoStyle = 0,
    kBlockStyle = 1 << 0,
    kRunStyle = 1 << 1,
    kDocumentStyle = 1 << 2,
    kListStyle = 1 << 3,
    kTableStyle = 1 << 4,
    kColumnStyle = 1 << 5,
    kCellStyle = 1 << 6,
};

struct Element {
    std::string_view name;
    Kind kind;
    std::string_view attributes;         // the names allowed, space-separated
    std::string_view styled_attributes;  // those the styled rendering adds
    std::uint8_t style_class = kNoStyle;
    // FindElement treats such an element as unknown when the plain rendering is checked.
    bool styled_only = false;
};

// Entries that stop early take kNoStyle and false for the rest. Paragraphs, headings and list
// items have "style" among their plain attributes because the plain rendering writes alignment
// there; elsewhere it belongs to the styled rendering.
inline constexpr Element kElements[] = {
    {"p", kParagraph, "style", "dir", kBlockStyle},
    {"h1", kParagraph, "style", "dir", kBlockStyle},
    {"h2", kParagraph, "style", "dir", kBlockStyle},
    {"h3", kParagraph, "style", "dir", kBlockStyle},
    {"h4", kParagraph, "style", "dir", kBlockStyle},
    {"h5", kParagraph, "style", "dir", kBlockStyle},
    {"h6", kParagraph, "style", "dir", kBlockStyle},
    {"b", kInline, "", ""},
    {"i", kInline, "", ""},
    {"u", kInline, "", ""},
    {"s", kInline, "", ""},
    {"sup", kInline, "", ""},
    {"sub", kInline, "", ""},
    {"span", kInline, "", "style", kRunStyle, true},
    {"a", kLink, "href id", ""},
    {"ul", kList, "", "style", kListStyle},
    {"ol", kList, "", "style start", kListStyle},
    {"li", kItem, "style id", "dir", kBlockStyle},
    {"table", kTable, "", "style", kTableStyle},
    {"colgroup", kColumnGroup, "", "", kNoStyle, true},
    {"col", kColumn, "", "style", kColumnStyle, true},
    {"thead", kTableHead, "", "", kNoStyle, true},
    {"tr", kRow, "", ""},
    {"td", kCell, "colspan rowspan", "style", kCellStyle},
    {"th", kCell, "colspan rowspan", "style", kCellStyle, true},
    {"br", kVoid, "", ""},
    {"img", kVoid, "src alt width height", ""},
    {"div", kDivision, "", "style", kDocumentStyle, true},
};

// Names are compared exactly, so an upper-case tag is unknown, and so is "br/" from a self-closed
// break.
inline const Element *FindElement(std::string_view name, bool styled)
{
    for (const Element &element : kElements) {
        if (element.name == name)
            return element.styled_only && !styled ? nullptr : &element;
    }
    return nullptr;
}

// Compares whole words: "id" is found in "href id", "hre" is not. The list must have single spaces
// between its words and none at the ends.
inline bool NameListed(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        if (list.substr(0, space) == name)
            return true;
        if (space == std::string_view::npos)
            break;
        list.remove_prefix(space + 1);
    }
    return false;
}

// Takes one to ten digits and does not convert them, so nothing can overflow. Leading zeros pass
// here; IsCssNumber adds its own rule against them.
inline bool IsDigits(std::string_view value)
{
    if (value.empty() || value.size() > 10)
        return false;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The plain attributes hold in both renderings, and the styled ones are added to them.
inline bool AttributeAllowed(const Element &element, std::string_view name, bool styled)
{
    return NameListed(element.attributes, name) || (styled && NameListed(element.styled_attributes, name));
}

// The value forms of the styled rendering's CSS.
// A number: digits without a needless leading zero, and at most two
// decimals without a trailing zero; `sign` allows a minus.
inline bool IsCssNumber(std::string_view value, bool sign)
{
    if (sign && value.starts_with('-'))
        value.remove_prefix(1);
    // Without a point, find gives npos and the whole value is taken. So 0, 12, 0.5 and 1.25 pass,
    // while 05, .5, "1.", 1.50 and 1.234 fail.
    const std::size_t point = value.find('.');
    const std::string_view whole = value.substr(0, point);
    if (whole.empty() || (whole.size() > 1 && whole[0] == '0') || !IsDigits(whole))
        return false;
    if (point == std::string_view::npos)
        return true;
    const std::string_view fraction = value.substr(point + 1);
    return !fraction.empty() && fraction.size() <= 2 && IsDigits(fraction) && fraction.back() != '0';
}

// The unit is required even for zero: "0pt" passes and "0" does not. The subtraction cannot wrap
// because the value is known to end with two characters.
inline bool IsCssLength(std::string_view value, bool sign)
{
    return value.ends_with("pt") && IsCssNumber(value.substr(0, value.size() - 2), sign);
}

// Six lower-case hexadecimal digits are the one accepted form; the three-digit form, upper-case
// digits and colour names fail.
inline bool IsCssColor(std::string_view value)
{
    if (value.size() != 7 || value[0] != '#')
        return false;
    for (const char c : value.substr(1)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The value must be a single word, so that a run of several listed words is refused as a whole.
inline bool IsOneOf(std::string_view value, std::string_view list)
{
    return !value.empty() && value.find(' ') == std::string_view::npos && NameListed(list, value);
}

// A quoted font name of letters, digits, spaces and hyphens, not starting
// or ending with a space, then a generic family; or the family alone.
inline bool IsCssFontFamily(std::string_view value)
{
    constexpr std::string_view kGeneric = "serif sans-serif monospace cursive fantasy";
    if (!value.starts_with('\''))
        return IsOneOf(value, kGeneric);
    // The quotes are plain here because Validate decodes the attribute first; in the HTML they
    // stand as references. For 'Courier New',monospace the closing quote is at 12, the name is the
    // 11 characters from 1, and the rest is ",monospace".
    const std::size_t close = value.find('\'', 1);
    if (close == std::string_view::npos)
        return false;
    const std::string_view name = value.substr(1, close - 1);
    if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ')
        return false;
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-'))
            return false;
    }
    const std::string_view rest = value.substr(close + 1);
    // The generic family may be left out, but if a comma follows the name a listed family must
    // come directly after it, without a space.
    return rest.empty() || (rest.starts_with(',') && IsOneOf(rest.substr(1), kGeneric));
}

// Several properties share a form. A new form needs a case in StyleValueAllowed, or its values
// fall through to the refusal at the end.
enum class ValueForm : std::uint8_t {
    kAlign,
    kLength,
    kSignedLength,
    kPositiveLength,
    kLineHeight,
    kColor,
    kFamily,
    kNormal,
    kUppercase,
    kSmallCaps,
    kUnderline,
    kDecorationStyle,
    kListMarker,
    kCollapse,
    kFixed,
    kBorder,
    kVerticalAlign,
};

// A property may stand on an element when its classes and the element's style_class share at least
// one bit.
struct StyleProperty {
    std::string_view name;
    ValueForm form;
    std::uint8_t classes;
};

// Each name must stand here once: StyleAllowed keeps the last match, so a second entry would hide
// the first. A property used with several elements lists all their classes in one entry.
inline constexpr StyleProperty kStyleProperties[] = {
    {"text-align", ValueForm::kAlign, kBlockStyle},
    {"margin-top", ValueForm::kLength, kBlockStyle | kListStyle},
    {"margin-bottom", ValueForm::kLength, kBlockStyle | kListStyle},
    {"padding-left", ValueForm::kLength, kListStyle | kCellStyle},
    {"list-style-type", ValueForm::kListMarker, kListStyle},
    {"margin-left", ValueForm::kSignedLength, kBlockStyle | kTableStyle},
    {"margin-right", ValueForm::kSignedLength, kBlockStyle},
    {"text-indent", ValueForm::kSignedLength, kBlockStyle},
    {"line-height", ValueForm::kLineHeight, kBlockStyle},
    {"font-weight", ValueForm::kNormal, kBlockStyle},
    {"font-size", ValueForm::kPositiveLength, kBlockStyle | kRunStyle | kDocumentStyle},
    {"font-family", ValueForm::kFamily, kRunStyle | kDocumentStyle},
    {"color", ValueForm::kColor, kRunStyle},
    {"background-color", ValueForm::kColor, kRunStyle | kBlockStyle | kCellStyle},
    {"border-collapse", ValueForm::kCollapse, kTableStyle},
    {"table-layout", ValueForm::kFixed, kTableStyle},
    {"width", ValueForm::kPositiveLength, kTableStyle | kColumnStyle},
    {"border-top", ValueForm::kBorder, kCellStyle},
    {"border-right", ValueForm::kBorder, kCellStyle},
    {"border-bottom", ValueForm::kBorder, kCellStyle},
    {"border-left", ValueForm::kBorder, kCellStyle},
    {"vertical-align", ValueForm::kVerticalAlign, kCellStyle},
    {"padding-right", ValueForm::kLength, kCellStyle},
    {"text-transform", ValueForm::kUppercase, kRunStyle},
    {"font-variant", ValueForm::kSmallCaps, kRunStyle},
    {"text-decoration-line", ValueForm::kUnderline, kRunStyle},
    {"text-decoration-style", ValueForm::kDecorationStyle, kRunStyle},
};

inline bool StyleValueAllowed(ValueForm form, std::string_view value)
{
    switch (form) {
    case ValueForm::kAlign:
        // Left is not listed, so a declaration that spells out left alignment is refused.
        return IsOneOf(value, "center right justify");
    case ValueForm::kLength:
        return IsCssLength(value, false);
    case ValueForm::kSignedLength:
        return IsCssLength(value, true);
    case ValueForm::kPositiveLength:
        // One comparison catches every zero, because IsCssNumber already refuses other spellings
        // such as 0.0 and 00.
        return IsCssLength(value, false) && value != "0pt";
    case ValueForm::kLineHeight:
        // Either a fixed height such as 12pt or a bare multiple of the font size such as 1.5.
        return IsCssLength(value, false) || IsCssNumber(value, false);
    case ValueForm::kColor:
        return IsCssColor(value);
    case ValueForm::kFamily:
        return IsCssFontFamily(value);
    case ValueForm::kNormal:
        return value == "normal";
    case ValueForm::kUppercase:
        return value == "uppercase";
    case ValueForm::kSmallCaps:
        return value == "small-caps";
    case ValueForm::kUnderline:
        return value == "underline";
    case ValueForm::kDecorationStyle:
        return IsOneOf(value, "solid dotted dashed double wavy");
    case ValueForm::kCollapse:
        return value == "collapse";
    case ValueForm::kFixed:
        return value == "fixed";
    case ValueForm::kVerticalAlign:
        return IsOneOf(value, "middle bottom");
    case ValueForm::kBorder: {
        // A positive width, a line style and a colour, one space apart.
        const std::size_t first = value.find(' ');
        // For "0.5pt solid #000000" the spaces are at 5 and 11, which gives the width 0 to 4, the
        // style 6 to 10 and the colour from 12. A further space would end up in the colour and
        // fail there.
        const std::size_t second = first == std::string_view::npos ? first : value.find(' ', first + 1);
        if (second == std::string_view::npos)
            return false;
        const std::string_view width = value.substr(0, first);
        return IsCssLength(width, false) && width != "0pt" &&
               IsOneOf(value.substr(first + 1, second - first - 1), "solid double dotted dashed") &&
               IsCssColor(value.substr(second + 1));
    }
    case ValueForm::kListMarker:
        return IsOneOf(value, "decimal upper-roman lower-roman upper-alpha lower-alpha disc circle square");
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

// A style attribute of the styled rendering: "name:value" declarations
// joined by ";", each property at most once and allowed on the element.
inline bool StyleAllowed(std::string_view css, std::uint8_t element_class)
{
    // An attribute that is present must hold at least one declaration.
    if (css.empty())
        return false;
    // These views point into the caller's text, which stays in place; remove_prefix below moves
    // only the local view.
    std::vector<std::string_view> seen;
    while (true) {
        // A semicolon at the end leaves an empty last declaration, which has no colon and fails,
        // so semicolons may stand only between declarations.
        const std::size_t end = css.find(';');
        const std::string_view declaration = css.substr(0, end);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            return false;
        const std::string_view name = declaration.substr(0, colon);
        const StyleProperty *property = nullptr;
        for (const StyleProperty &candidate : kStyleProperties) {
            if (candidate.name == name)
                property = &candidate;
        }
        // Name and value are matched as they stand, so a space on either side of the colon fails
        // too. The null test must come first, because the others read the property.
        if (property == nullptr || (property->classes & element_class) == 0 ||
            !StyleValueAllowed(property->form, declaration.substr(colon + 1)))
            return false;
        for (const std::string_view other : seen) {
            if (other == name)
                return false;
        }
        seen.push_back(name);
        if (end == std::string_view::npos)
            return true;
        css.remove_prefix(end + 1);
    }
}

// Text or an attribute value: no markup characters, and "&" only in the
// references the writer uses. Writes the decoded text to *decoded.
inline bool CheckEscaped(std::string_view text, std::string *decoded, std::string *error)
{
    static constexpr std::string_view kReferences[][2] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
    // The buffer is reused from call to call. After a failure it holds only the part decoded so
    // far.
    decoded->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both quotes and ">" are refused in running text as well as in attribute values, so one
        // check serves both.
        if (c == '<' || c == '>' || c == '"' || c == '\'') {
            *error = std::string("unescaped '") + c + "'";
            return false;
        }
        if (c != '&') {
            *decoded += c;
            continue;
        }
        bool known = false;
        for (const auto &reference : kReferences) {
            // The order of the table does not matter, as no reference is the beginning of another.
            // Text is decoded once: "&amp;lt;" becomes "&lt;" and not "<".
            if (text.substr(i).starts_with(reference[0])) {
                *decoded += reference[1];
                // Stops on the reference's last character, since the loop's own increment steps
                // past it: for "&amp;" it adds 4.
                i += reference[0].size() - 1;
                known = true;
                break;
            }
        }
        if (!known) {
            *error = "bare or unknown character reference";
            return false;
        }
    }
    return true;
}

inline bool HrefAllowed(std::string_view href)
{
    // Takes the decoded value, so a scheme spelled with references is seen as the browser sees it.
    // Control characters are refused because URL parsers drop tabs and line feeds, which would
    // join up a scheme that looks broken here.
    for (const char c : href) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    if (href.empty() || href.front() == ' ')
        return false;
    // A colon ends a scheme only when no slash, question mark or number sign comes before it.
    // "page?x=a:b" and "#fn1" are therefore relative and pass, while "ftp:x" goes on to the scheme
    // test.
    const std::size_t delimiter = href.find_first_of(":/?#");
    if (delimiter == std::string_view::npos || href[delimiter] != ':')
        return true;
    std::string scheme;
    // Schemes are case-insensitive, so "HTTPS" must compare equal to "https". A leading colon
    // gives an empty scheme, which matches none.
    for (const char c : href.substr(0, delimiter))
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

inline bool SrcAllowed(std::string_view src)
{
    // Other image types match neither prefix and reach the refusal after the loop.
    for (const std::string_view prefix : {"data:image/png;base64,", "data:image/jpeg;base64,"}) {
        if (!src.starts_with(prefix))
            continue;
        const std::string_view data = src.substr(prefix.size());
        // Base64 comes in groups of four characters, and an image without data is refused.
        if (data.empty() || data.size() % 4 != 0)
            return false;
        for (std::size_t i = 0; i < data.size(); ++i) {
            const char c = data[i];
            const bool alphabet =
                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
            // Padding is accepted in the last two places only: in 8 characters, at indexes 6 and
            // 7.
            if (!alphabet && !(c == '=' && i + 2 >= data.size()))
                return false;
        }
        return true;
    }
    return false;
}

// The value must already be decoded and the name already allowed on the element; the names tested
// here are not tied to an element again, except for the style class.
inline bool AttributeValueAllowed(const Element &element, std::string_view name, std::string_view value, bool styled)
{
    if (name == "href")
        return HrefAllowed(value);
    if (name == "src")
        return SrcAllowed(value);
    if (name == "alt")
        return true;
    if (name == "width" || name == "height" || name == "colspan" || name == "rowspan" || name == "start")
        return IsDigits(value);
    if (name == "style") {
        if (styled)
            return StyleAllowed(value, element.style_class);
        // The plain rendering's style attribute holds one alignment and nothing else, compared as
        // a whole.
        return value == "text-align:center" || value == "text-align:right" || value == "text-align:justify";
    }
    if (name == "dir")
        return value == "rtl";
    if (name == "id") {
        // The longer prefix is tested first because it begins with the shorter: "fnref3" cut after
        // "fn" would leave "ref3", which is not a number. With neither prefix the number is empty
        // and fails.
        const std::string_view number = value.starts_with("fnref") ? value.substr(5)
                                        : value.starts_with("fn")  ? value.substr(2)
                                                                   : "";
        return IsDigits(number);
    }
    return false;
}

// Whether an element of kind `child` may stand directly in one of kind
// `parent` (kParagraph for the fragment's own level is never asked).
inline bool MayContain(Kind parent, Kind child, bool at_top)
{
    // Items, rows, cells, column groups and table heads are in neither set, so they fit only under
    // the parents that name them below.
    const bool flow = child == kParagraph || child == kList || child == kTable;
    const bool phrasing = child == kInline || child == kLink || child == kVoid;
    // Must come before the switch, since the parent passed for the top level is a placeholder. A
    // division is accepted here alone, so divisions cannot nest.
    if (at_top)
        return flow || child == kDivision;  // the fragment holds blocks only
    switch (parent) {
    case kDivision:
        return flow;
    case kParagraph:
    case kInline:
    case kLink:
        return phrasing;
    case kList:
        return child == kItem;
    case kItem:
    // Items and cells take text and marks directly as well as blocks, which allows a nested list
    // in an item or a table in a cell.
    case kCell:
        return flow || phrasing;
    case kTable:
        return child == kRow || child == kColumnGroup || child == kTableHead;
    case kColumnGroup:
        return child == kColumn;
    case kTableHead:
        return child == kRow;
    case kRow:
        return child == kCell;
    case kVoid:
    case kColumn:
        return false;
    }
    return false;
}

// An empty string when `html` passes; otherwise what is wrong and where.
// `styled` allows what the styled rendering writes.
inline std::string Validate(std::string_view html, bool styled = false)
{
    std::string error;
    if (!IsValidUtf8WithoutControls(html, &error))
        return error;
    // An element that is open at the current position. has_content matters for marks and links,
    // which may not close while it is false.
    struct Open {
        const Element *element;
        bool has_content;
    };
    std::vector<Open> stack;
    std::string decoded;
    std::size_t i = 0;
    // Captures the position by reference, so a message names the start of the text run or tag
    // being checked, not the exact character.
    auto fail = [&](const std::string &what) { return what + " at byte " + std::to_string(i); };
    while (i < html.size()) {
        if (html[i] != '<') {
            const std::size_t next = html.find('<', i);
            const std::string_view text =
                html.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
            if (!CheckEscaped(text, &decoded, &error))
                return fail(error);
            if (stack.empty())
                return fail("text outside any block");
            const Kind parent = stack.back().element->kind;
            // White space between tags counts as text too, so the output may not be indented
            // between rows or items.
            if (parent == kList || parent == kTable || parent == kRow || parent == kDivision ||
                parent == kColumnGroup || parent == kTableHead)
                return fail("text directly in a list, a table or the fragment");
            stack.back().has_content = true;
            i += text.size();
            continue;
        }
        // The first ">" ends the tag, even inside quotes. That is enough because a value must have
        // it escaped; a raw one cuts the tag short and the value is reported as not closed.
        const std::size_t close = html.find('>', i);
        if (close == std::string_view::npos)
            return fail("unterminated tag");
        std::string_view tag = html.substr(i + 1, close - i - 1);
        if (tag.starts_with('/')) {
            const std::string_view name = tag.substr(1);
            // Only the innermost open element may be closed, which rules out overlapping tags as
            // well as stray closing ones.
            if (stack.empty() || stack.back().element->name != name)
                return fail("closing </" + std::string(name) + "> unbalanced");
            const Open &open = stack.back();
            if ((open.element->kind == kInline || open.element->kind == kLink) && !open.has_content)
                return fail("empty <" + std::string(name) + ">");
            stack.pop_back();
            // A closed child counts as content of its parent, so a mark that holds only another
            // mark with text is not empty.
            if (!stack.empty())
                stack.back().has_content = true;
            i = close + 1;
            continue;
        }
        const std::size_t name_end = tag.find(' ');
        const std::string_view name = tag.substr(0, name_end);
        const Element *element = FindElement(name, styled);
        if (element == nullptr)
            return fail("element <" + std::string(name) + "> not allowed");
        // Keeps the space before the first attribute, so every turn of the loop starts at a
        // separator.
        std::string_view attributes = name_end == std::string_view::npos ? std::string_view() : tag.substr(name_end);
        std::vector<std::string_view> seen;
        while (!attributes.empty()) {
            if (attributes.front() != ' ')
                return fail("attribute not separated by one space");
            attributes.remove_prefix(1);
            const std::size_t equals = attributes.find('=');
            if (equals == std::string_view::npos || equals + 1 >= attributes.size() || attributes[equals + 1] != '"')
                return fail("attribute without a quoted value");
            const std::string_view attribute = attributes.substr(0, equals);
            if (!AttributeAllowed(*element, attribute, styled))
                return fail("attribute " + std::string(attribute) + " not allowed");
            for (const std::string_view other : seen) {
                if (other == attribute)
                    return fail("attribute " + std::string(attribute) + " twice");
            }
            seen.push_back(attribute);
            // The value starts two past the equals sign, after the opening quote. For dir="rtl"
            // the equals sign is at 3 and the closing quote at 8, so the value is the 3 characters
            // from 5.
            const std::size_t value_end = attributes.find('"', equals + 2);
            if (value_end == std::string_view::npos)
                return fail("attribute value not closed");
            const std::string_view value = attributes.substr(equals + 2, value_end - equals - 2);
            // Must run before the value check, which reads the decoded text this leaves behind.
            if (!CheckEscaped(value, &decoded, &error))
                return fail(error + " in an attribute");
            if (!AttributeValueAllowed(*element, attribute, decoded, styled))
                return fail("value of " + std::string(attribute) + " not allowed");
            attributes.remove_prefix(value_end + 1);
        }
        const bool at_top = stack.empty();
        const Kind parent = at_top ? kParagraph : stack.back().element->kind;
        if (!MayContain(parent, element->kind, at_top))
            return fail("<" + std::string(name) + "> may not stand " + (at_top ? "at the top" : "there"));
        if (element->kind == kLink) {
            // The whole stack is searched because MayContain sees only the direct parent, and a
            // link may be hidden behind a mark that stands inside another link.
            for (const Open &open : stack) {
                if (open.element->kind == kLink)
                    return fail("a link inside a link");
            }
        }
        if (element->kind == kParagraph || element->kind == kList || element->kind == kTable ||
            element->kind == kDivision) {
            for (const Open &open : stack) {
                const Kind kind = open.element->kind;
                if (kind == kParagraph || kind == kInline || kind == kLink)
                    return fail("a block inside a paragraph or mark");
            }
        }
        // These have no closing tag and are not pushed, but they fill their parent: a mark that
        // holds only a line break is not empty.
        if (element->kind == kVoid || element->kind == kColumn) {
            if (!stack.empty())
                stack.back().has_content = true;
        } else {
            stack.push_back(Open{element, false});
        }
        i = close + 1;
    }
    // Names the innermost element left open; others may be open around it.
    if (!stack.empty())
        return "<" + std::string(stack.back().element->name) + "> not closed at the end";
    return {};
}

}  // namespace html_validator
