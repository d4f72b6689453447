/*
 * Parses an HTML original and replays its tree on an HtmlWriter, which produces all the markup.
 * The walk drives TreeRenderer: entering an element adjusts a copy of the current state, leaving
 * it puts the former state back, and text in between passes through ShownText, which calls back
 * with the pieces to show. The state reaches the writer only just before a piece or line break, so
 * an element without shown text leaves no formatting behind. Paragraphs end at block boundaries,
 * and a last call to Finish ends the one still open.
 */
#include "rtf/html/wrapped_html.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "rtf/html/html_link.h"
#include "rtf/wrapped/original_html.h"

namespace rtf_html {

namespace {

using rtf_wrapped::HtmlMark;
using rtf_wrapped::HtmlParseEnd;
using rtf_wrapped::HtmlRole;
using rtf_wrapped::HtmlRoleOf;
using rtf_wrapped::HtmlTagRole;
using rtf_wrapped::IsHtmlWhiteSpace;
using rtf_wrapped::ParsedHtml;
using rtf_wrapped::ShownText;
using rtf_wrapped::WalkHtml;

// The widths the cells are given, in twips: the writer lays out the grid.
constexpr std::int32_t kCellWidth = 1440;

// The href of a link, as a browser reads the attribute (white space at
// either end left out), when its target is allowed.
std::string_view AllowedHref(const GumboElement &element)
{
    // The result is a view into the attribute's value, so it is valid only as long as the parsed
    // tree. An empty view means no link.
    const GumboAttribute *href = gumbo_get_attribute(&element.attributes, "href");
    if (href == nullptr)
        return {};
    std::string_view target(href->value);
    // Trimming comes first, so that the length and target checks see the same text that is handed
    // on.
    while (!target.empty() && IsHtmlWhiteSpace(target.front()))
        target.remove_prefix(1);
    while (!target.empty() && IsHtmlWhiteSpace(target.back()))
        target.remove_suffix(1);
    if (target.empty() || target.size() > kMaxLinkInstruction || !IsAllowedLinkTarget(target))
        return {};
    return target;
}

// Hands the writer the original's blocks, marks, links, lists and tables.
class TreeRenderer {
public:
    explicit TreeRenderer(HtmlWriter &writer) : writer_(writer) {}

    // A full writer ends the walk without polling; otherwise PollWork decides.
    bool Stop() { return writer_.Full() || writer_.PollWork(64); }

    bool Enter(const GumboElement &element, const HtmlTagRole &role)
    {
        switch (role.role) {
        case HtmlRole::kDropped:
            return false;
        case HtmlRole::kLineBreak:
            shown_.LineBreak(*this);
            return false;
        case HtmlRole::kContent:
        case HtmlRole::kMark:
        case HtmlRole::kLink:
            break;
        case HtmlRole::kBlock:
        case HtmlRole::kHeading:
        case HtmlRole::kPreformatted:
        case HtmlRole::kList:
        case HtmlRole::kItem:
        case HtmlRole::kRow:
        case HtmlRole::kCell:
            // Text standing before the element becomes a paragraph of its own: in "a<p>b</p>", the
            // "a" ends here.
            EndBlock();
            break;
        }
        // Leave pops one entry for each one pushed here, so it must be called only for elements
        // where Enter returned true. The false returns above leave the stack untouched.
        saved_.push_back(state_);
        switch (role.role) {
        case HtmlRole::kContent:
        case HtmlRole::kDropped:
        case HtmlRole::kLineBreak:
        case HtmlRole::kBlock:
            break;
        case HtmlRole::kHeading:
            // The heading tags are consecutive in Gumbo's enumeration, so h3 gives 3.
            state_.heading = static_cast<std::uint8_t>(element.tag - GUMBO_TAG_H1 + 1);
            break;
        case HtmlRole::kPreformatted:
            state_.preformatted = true;
            break;
        case HtmlRole::kMark:
            state_.marks |= MarkOf(role.mark);
            break;
        case HtmlRole::kLink:
            // Without an allowed target the link in force stays as it is, and the element's
            // content is still shown.
            if (const std::string_view href = AllowedHref(element); !href.empty())
                state_.link = writer_.AddLink(href);
            break;
        case HtmlRole::kList:
            // A list past the deepest level changes nothing, so its items count as items of the
            // list around it.
            if (state_.list_depth < kMaxListDepth) {
                ++state_.list_depth;
                state_.list_ordered = element.tag == GUMBO_TAG_OL;
                // The counter is not restored on leaving, so two sibling lists get different
                // numbers; the first gets 1, and 0 stays for no list.
                state_.list = ++lists_;
            }
            break;
        case HtmlRole::kItem:
            state_.item_depth = state_.list_depth;
            state_.item_ordered = state_.list_ordered;
            state_.item_list = state_.list;
            break;
        case HtmlRole::kRow:
            // A row in the body gets depth 1, and a row inside that row's cell gets 2. Past the
            // deepest level it is 0, so no row or cell calls are made and the text stays in the
            // enclosing cell.
            state_.row_depth = state_.cell_depth < kMaxTableDepth ? state_.cell_depth + 1 : 0;
            if (state_.row_depth != 0)
                DefineRow(element);
            break;
        case HtmlRole::kCell:
            if (state_.row_depth != 0) {
                state_.cell_depth = state_.row_depth;
                // A cell starts its blocks afresh: a heading or list around the table does not
                // format the cell's text. Marks and the link carry on into it.
                state_.heading = 0;
                state_.list_depth = state_.item_depth = 0;
            }
            break;
        }
        return true;
    }

    void Leave(const GumboElement &, const HtmlTagRole &role)
    {
        // Copied before the pop destroys it. The current state is kept until the end, because
        // RowEnd needs the row's own depth, while the state around a nested row holds the outer
        // row's.
        const State around = saved_.back();
        saved_.pop_back();
        switch (role.role) {
        case HtmlRole::kContent:
        case HtmlRole::kDropped:
        case HtmlRole::kLineBreak:
        case HtmlRole::kMark:
        case HtmlRole::kLink:
            break;
        case HtmlRole::kBlock:
        case HtmlRole::kHeading:
        case HtmlRole::kPreformatted:
        case HtmlRole::kList:
        case HtmlRole::kItem:
            EndBlock();
            break;
        case HtmlRole::kRow:
            // The open paragraph must end before the row does, and likewise before a cell does, so
            // that it stays inside.
            EndBlock();
            if (state_.row_depth != 0)
                writer_.RowEnd(state_.row_depth);
            break;
        case HtmlRole::kCell:
            EndBlock();
            if (around.row_depth != 0)
                writer_.CellEnd(around.row_depth);
            break;
        }
        state_ = around;
    }

    void Text(const char *text) { shown_.Text(text, state_.preformatted, *this); }

    // ShownText's output.
    void Piece(std::string_view piece)
    {
        Sync();
        writer_.Text(piece.data(), piece.size());
    }
    void LineBreak()
    {
        Sync();
        writer_.LineBreak();
    }

    void Finish() { EndBlock(); }

private:
    // The list members describe the innermost open list and the item members the item holding the
    // text. Only entering an item copies one to the other, so text directly in a list is not
    // formatted as an item.
    struct State {
        unsigned marks = 0;
        std::int32_t link = -1;
        std::uint8_t heading = 0;
        std::uint8_t list_depth = 0;  // of the lists open
        bool list_ordered = false;
        std::int32_t list = 0;
        std::uint8_t item_depth = 0;  // of the item the text is in
        bool item_ordered = false;
        std::int32_t item_list = 0;
        int cell_depth = 0;  // of the cell the text is in
        int row_depth = 0;   // of the row being read, 0 outside rows (or past the deepest)
        bool preformatted = false;
    };

    static unsigned MarkOf(HtmlMark mark)
    {
        switch (mark) {
        case HtmlMark::kNone:
            return 0;
        case HtmlMark::kBold:
            return kBold;
        case HtmlMark::kItalic:
            return kItalic;
        case HtmlMark::kUnderline:
            return kUnderline;
        case HtmlMark::kStrike:
            return kStrike;
        case HtmlMark::kSuperscript:
            return kSuperscript;
        case HtmlMark::kSubscript:
            return kSubscript;
        }
        // Reached only by a value outside the enumerators.
        return 0;
    }

    // A row's cells are defined before its content, as RTF defines them.
    void DefineRow(const GumboElement &row)
    {
        writer_.RowDefinition(state_.row_depth);
        std::int32_t right_edge = 0;
        // Only direct children with the cell role count. Three cells get the right edges 1440,
        // 2880 and 4320, so cells at the same position in different rows share an edge.
        for (unsigned i = 0; i < row.children.length; ++i) {
            const auto &child = *static_cast<const GumboNode *>(row.children.data[i]);
            if (child.type == GUMBO_NODE_ELEMENT && HtmlRoleOf(child.v.element).role == HtmlRole::kCell) {
                right_edge += kCellWidth;
                writer_.CellDefinition(state_.row_depth, right_edge, 0);
            }
        }
    }

    void Sync()
    {
        BlockFormat format;
        format.heading = state_.heading;
        format.list_depth = state_.item_depth;
        format.ordered = state_.item_ordered;
        format.list = state_.item_list;
        writer_.SetTableDepth(state_.cell_depth);
        writer_.SetBlockFormat(format);
        writer_.SetMarks(state_.marks);
        writer_.SetLink(state_.link);
    }

    void EndBlock()
    {
        // Nested blocks can end at the same place; without this check they would give empty
        // paragraphs.
        if (shown_.HasContent())
            writer_.ParagraphEnd();
        shown_.BlockEnded();
    }

    HtmlWriter &writer_;
    State state_;
    std::vector<State> saved_;  // the state around each element entered
    ShownText shown_;
    std::int32_t lists_ = 0;
};

}  // namespace

WrappedHtmlEnd RenderWrappedHtml(std::string_view original, HtmlWriter &writer,
                                 const RtfReaderInterruptCheck &interrupt)
{
    // Must outlive the walk, which reads the tree it owns.
    const ParsedHtml parsed(original, interrupt);
    switch (parsed.End()) {
    case HtmlParseEnd::kParsed:
        break;
    case HtmlParseEnd::kBeyondBounds:
        return WrappedHtmlEnd::kBeyondBounds;
    case HtmlParseEnd::kInterrupted:
        return WrappedHtmlEnd::kInterrupted;
    }
    TreeRenderer renderer(writer);
    WalkHtml(parsed.Document(), renderer);
    renderer.Finish();
    // An interrupt during the walk only stops it early, so it has to be asked for here.
    return writer.Interrupted() ? WrappedHtmlEnd::kInterrupted : WrappedHtmlEnd::kRendered;
}

}  // namespace rtf_html
