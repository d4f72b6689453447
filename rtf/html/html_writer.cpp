#include "rtf/html/html_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "rtf/html/html_base64.h"
#include "rtf/html/html_escape.h"
#include "rtf/html/html_look.h"
#include "rtf/html/table_grid.h"
#include "rtf/html/varint.h"

namespace rtf_html {

namespace {

constexpr std::string_view kMarkOpen[kMarkCount] = {"<b>", "<i>", "<u>", "<s>", "<sup>", "<sub>"};
constexpr std::string_view kMarkClose[kMarkCount] = {"</b>", "</i>", "</u>", "</s>", "</sup>", "</sub>"};
constexpr std::string_view kAlignStyle[] = {"", " style=\"text-align:center\"", " style=\"text-align:right\"",
                                            " style=\"text-align:justify\""};
constexpr std::string_view kAlignCss[] = {"", "text-align:center", "text-align:right", "text-align:justify"};

// The most that opening the structure for a piece of content can write
// besides the tables it opens: every list level, a block and every inline
// mark, with their closing tags (a link's href comes on top).
constexpr std::size_t kStructureReserve = kMaxListDepth * 24 + 64 + kMarkCount * 12 + 32;
// A cell's tags with the largest attributes, and a row's.
constexpr std::size_t kCellTags = sizeof "<td colspan=\"4294967295\" rowspan=\"4294967295\"></td>";
constexpr std::size_t kRowTags = sizeof "<tr></tr>";
constexpr std::size_t kTableTags = sizeof "<table></table>";
// The styled rendering's: a table's tags with its longest CSS, its column
// group and head (the columns in it are charged as its rows take their
// definitions), a grid column; the longest cell CSS kept and the most cell
// looks kept.
constexpr std::size_t kStyledTableTags =
    sizeof "<table style=\"border-collapse:collapse;table-layout:fixed;width:1583.95pt;margin-left:-1583.95pt\">"
           "<colgroup></colgroup><thead></thead></table>";
constexpr std::size_t kMaxCellLook = 256;
constexpr std::size_t kColumnTags = sizeof "<col style=\"width:1584.05pt\">";
constexpr std::size_t kMaxCellLooks = 1 << 16;
constexpr std::size_t kDocumentTags = sizeof "<div style=\"\"></div>";
constexpr std::size_t kFootnoteTags =
    2 * sizeof "<sup><a href=\"#fn4294967295\" id=\"fnref4294967295\">4294967295</a></sup>";

// How much copying, encoding or table walking goes between two stop checks.
constexpr std::size_t kWorkSlice = 1 << 20;

}  // namespace

HtmlWriter::HtmlWriter(std::size_t limit, std::size_t expected) : limit_(limit)
{
    root_.html.reserve(std::min(expected, limit));
}

bool HtmlWriter::PollWork(std::size_t amount)
{
    work_ += amount;
    if (work_ < kWorkSlice || interrupted_)
        return interrupted_;
    work_ = 0;
    if (stop_ != nullptr && stop_(stop_context_)) {
        interrupted_ = true;
        full_ = true;
    }
    return interrupted_;
}

void HtmlWriter::CopyPolled(HtmlBuffer &out, const char *data, std::size_t length)
{
    while (length > 0 && !PollWork(std::min(length, kWorkSlice))) {
        const std::size_t piece = std::min(length, kWorkSlice);
        out.append(data, piece);
        data += piece;
        length -= piece;
    }
}

void HtmlWriter::SetTableDepth(int depth) noexcept
{
    depth = std::clamp(depth, 0, kMaxTableDepth);
    if (depth == table_depth_)
        return;
    table_depth_ = depth;
    synced_ = false;
}

std::int32_t HtmlWriter::AddLink(std::string_view href)
{
    link_text_.Commit(EscapeTo(link_text_.Room(EscapedRoom(href.size())), href.data(), href.size()));
    link_ends_.push_back(link_text_.size());
    return static_cast<std::int32_t>(link_ends_.size() - 1);
}

std::string_view HtmlWriter::Href(std::int32_t link) const
{
    const auto index = static_cast<std::size_t>(link);
    const std::size_t begin = index == 0 ? 0 : link_ends_[index - 1];
    return link_text_.view().substr(begin, link_ends_[index] - begin);
}

HtmlWriter::Container &HtmlWriter::Current()
{
    if (in_footnote_)
        return footnote_;
    return tables_.empty() ? root_ : tables_.back().cell;
}

std::size_t HtmlWriter::OpenTableRoom() const noexcept
{
    return (styled_ ? kStyledTableTags : kTableTags) + kCellTags + CellLookRoom() + kRowTags;
}

void HtmlWriter::ChargeTable(Table &table, std::size_t bytes)
{
    used_ += bytes;
    table.charged += bytes;
}

bool HtmlWriter::Charge(std::size_t bytes)
{
    if (full_)
        return false;
    const std::size_t owed = used_ + tables_.size() * OpenTableRoom();
    if (bytes > limit_ - std::min(owed, limit_)) {
        full_ = true;
        return false;
    }
    return true;
}

void HtmlWriter::Emit(Container &container, std::string_view open, std::size_t owed_close)
{
    container.html.append(open);
    used_ += open.size() + owed_close;
}

namespace {

// The room a style attribute of `css` takes.
std::size_t StyleAttributeRoom(std::string_view css)
{
    return css.empty() ? 0 : css.size() + sizeof " style=\"\"";
}

}  // namespace

void HtmlWriter::OpenDocument()
{
    if (document_open_ || document_style_.empty())
        return;
    document_open_ = true;
    HtmlBuffer &html = root_.html;
    const std::size_t before = html.size();
    html.append("<div style=\"");
    html.append(document_style_);
    html.append("\">");
    used_ += html.size() - before + 6;
}

// The attributes of a block: its alignment and CSS, a styled list item's
// margin (twips), and its direction.
std::size_t HtmlWriter::AppendBlockAttributes(HtmlBuffer &html, std::int32_t list_margin) const
{
    const std::size_t before = html.size();
    const int align = static_cast<int>(block_format_.align);
    if (block_style_.empty()) {
        html.append(kAlignStyle[align]);
    } else {
        html.append(" style=\"");
        if (align != 0) {
            html.append(kAlignCss[align]);
            html += ';';
        }
        html.append(block_style_);
        if (list_margin != 0) {
            scratch_.assign(";margin-left:");
            AppendPoints(scratch_, list_margin);
            html.append(scratch_);
        }
        html += '"';
    }
    if (block_format_.right_to_left)
        html.append(" dir=\"rtl\"");
    return html.size() - before;
}

void HtmlWriter::BeginContent()
{
    OpenDocument();
    if (!in_footnote_)
        OpenTables(table_depth_);
    if (!in_footnote_ && !tables_.empty())
        tables_.back().cell_has_content = true;
    Container &container = Current();
    if (container.block == Block::kNone)
        OpenBlock(container);
    SyncInline(container);
    synced_ = true;
    current_html_ = &container.html;
}

void HtmlWriter::OpenTables(int depth)
{
    CloseTablesDeeperThan(depth);
    while (static_cast<int>(tables_.size()) < depth) {
        Container &parent = Current();
        CloseInline(parent);
        CloseBlock(parent);
        CloseLists(parent, 0);
        if (!tables_.empty())
            tables_.back().cell_has_content = true;  // the nested table is its content
        tables_.emplace_back();
        tables_.back().level = static_cast<int>(tables_.size()) - 1;
    }
}

void HtmlWriter::CloseTablesDeeperThan(int depth)
{
    while (static_cast<int>(tables_.size()) > depth) {
        Table table = std::move(tables_.back());
        tables_.pop_back();
        CloseInline(table.cell);
        if (table.cell_has_content)
            FinishCell(table);
        if (table.row_cells > 0)
            FinishRow(table, static_cast<int>(tables_.size()) + 1);
        // Its tags take the place of the room its rows, cells and columns were charged.
        const std::size_t tags = WriteTable(table, Current().html);
        used_ = used_ - table.charged + tags;
        // No row refers to the definitions before the current one any more;
        // they go once they are most of the store.
        DefinitionStore &store = definitions_[table.level];
        if (store.current.begin > store.cells.size() / 2) {
            store.cells.EraseFront(store.current.begin);
            store.current.begin = 0;
            store.last_taken = Definition{};
            store.last_taken_end = 0;
        }
    }
}

void HtmlWriter::OpenBlock(Container &container)
{
    const BlockFormat &format = block_format_;
    if (format.list_depth == 0 || in_footnote_) {
        CloseLists(container, 0);
        const int heading = in_footnote_ ? 0 : std::min<int>(format.heading, 6);
        char name[3] = {'<', heading == 0 ? 'p' : 'h', static_cast<char>('0' + heading)};
        const std::size_t name_length = heading == 0 ? 2 : 3;
        container.html.append(std::string_view(name, name_length));
        const std::size_t attributes = AppendBlockAttributes(container.html);
        container.html += '>';
        used_ += name_length + attributes + 1 + name_length + 2;  // and the closing tag
        container.block = heading == 0 ? Block::kParagraph : Block::kHeading;
        container.heading_level = static_cast<std::uint8_t>(heading);
        return;
    }
    const int depth = std::min<int>(format.list_depth, kMaxListDepth);
    CloseLists(container, depth);
    if (container.list_depth == depth) {
        ListLevel &top = container.lists[depth - 1];
        if (top.ordered != format.ordered || top.list != format.list) {
            CloseLists(container, depth - 1);
        } else if (top.item_open) {
            container.html.append("</li>");
            top.item_open = false;
        }
    }
    // A styled list's items are indented as the document says, from the
    // item of the list around them; levels the document skips, and items
    // without an indent of their own, by half an inch a level.
    constexpr std::int32_t kLevelIndent = 720;
    const std::int32_t indent = format.indent != INT32_MIN ? format.indent : depth * kLevelIndent;
    while (container.list_depth < depth) {
        if (container.list_depth > 0 && !container.lists[container.list_depth - 1].item_open) {
            Emit(container, "<li>", 5);
            container.lists[container.list_depth - 1].item_open = true;
        }
        OpenList(container, container.list_depth + 1 == depth ? indent : (container.list_depth + 1) * kLevelIndent);
    }
    const std::int32_t outer = depth > 1 ? container.lists[depth - 2].indent : 0;
    container.html.append("<li");
    const std::size_t attributes = AppendBlockAttributes(container.html, styled_ ? indent - outer : 0);
    container.html += '>';
    used_ += 3 + attributes + 1 + 5;
    container.lists[depth - 1].item_open = true;
    container.block = Block::kListItem;
}

void HtmlWriter::OpenList(Container &container, std::int32_t indent)
{
    const BlockFormat &format = block_format_;
    if (!styled_) {
        Emit(container, format.ordered ? "<ol>" : "<ul>", 5);
    } else {
        static constexpr std::string_view kMarkers[] = {
            "", "decimal", "upper-roman", "lower-roman", "upper-alpha", "lower-alpha", "disc", "circle", "square"};
        std::string open = format.ordered ? "<ol" : "<ul";
        open += " style=\"margin-top:0pt;margin-bottom:0pt;padding-left:0pt";
        const std::string_view marker = kMarkers[static_cast<int>(format.marker)];
        if (!marker.empty()) {
            open += ";list-style-type:";
            open += marker;
        }
        open += '"';
        if (format.ordered && format.start != 1)
            open += " start=\"" + std::to_string(format.start) + "\"";
        open += '>';
        Emit(container, open, 5);
    }
    container.lists[container.list_depth++] = ListLevel{format.ordered, format.list, false, indent};
}

void HtmlWriter::CloseBlock(Container &container)
{
    switch (container.block) {
    case Block::kParagraph:
        container.html.append("</p>");
        break;
    case Block::kHeading:
        container.html.append("</h");
        container.html += static_cast<char>('0' + container.heading_level);
        container.html += '>';
        break;
    case Block::kNone:
    case Block::kListItem:
        break;  // a list item stays open: a deeper list may still go into it
    }
    container.block = Block::kNone;
}

void HtmlWriter::CloseLists(Container &container, int keep)
{
    while (container.list_depth > keep) {
        ListLevel &top = container.lists[container.list_depth - 1];
        if (top.item_open)
            container.html.append("</li>");
        container.html.append(top.ordered ? "</ol>" : "</ul>");
        --container.list_depth;
    }
}

void HtmlWriter::SyncInline(Container &container)
{
    const auto close_from = [&](int index) {
        while (open_count_ > index) {
            const int closing = open_tags_[--open_count_];
            if (closing == kLinkTag) {
                container.html.append("</a>");
            } else if (closing == kSpanTag) {
                container.html.append("</span>");
                span_open_ = false;
            } else {
                container.html.append(kMarkClose[closing]);
                open_marks_ &= ~(1u << closing);
            }
        }
    };
    if (open_link_ != link_) {
        CloseInline(container);
    } else if (span_open_ ? open_span_version_ != inline_style_version_ : !inline_style_.empty()) {
        // The span stands outside the marks: both close.
        close_from(open_count_ > 0 && open_tags_[0] == kLinkTag ? 1 : 0);
    } else {
        for (int index = 0; index < open_count_; ++index) {
            const int tag = open_tags_[index];
            if (tag < kMarkCount && (marks_ & (1u << tag)) == 0) {
                close_from(index);
                break;
            }
        }
    }
    if (link_ >= 0 && open_link_ != link_) {
        const std::string_view href = Href(link_);
        Emit(container, "<a href=\"", 0);
        Emit(container, href, 0);
        Emit(container, "\">", 4);
        open_tags_[open_count_++] = kLinkTag;
        open_link_ = link_;
    }
    if (!span_open_ && !inline_style_.empty()) {
        Emit(container, "<span style=\"", 0);
        Emit(container, inline_style_, 0);
        Emit(container, "\">", 7);
        open_tags_[open_count_++] = kSpanTag;
        open_span_version_ = inline_style_version_;
        span_open_ = true;
    }
    for (int mark = 0; mark < kMarkCount; ++mark) {
        const unsigned bit = 1u << mark;
        if ((marks_ & bit) != 0 && (open_marks_ & bit) == 0) {
            Emit(container, kMarkOpen[mark], kMarkClose[mark].size());
            open_tags_[open_count_++] = mark;
            open_marks_ |= bit;
        }
    }
}

void HtmlWriter::CloseInline(Container &container)
{
    while (open_count_ > 0) {
        const int closing = open_tags_[--open_count_];
        container.html.append(closing == kLinkTag   ? std::string_view("</a>")
                              : closing == kSpanTag ? std::string_view("</span>")
                                                    : kMarkClose[closing]);
    }
    open_marks_ = 0;
    open_link_ = -1;
    span_open_ = false;
}

std::size_t HtmlWriter::ContentReserve(std::size_t content, int depth) const
{
    const std::size_t href = link_ >= 0 ? Href(link_).size() + 16 : 0;
    const std::size_t styles = StyleAttributeRoom(inline_style_) + StyleAttributeRoom(block_style_) +
                               (document_open_ ? 0 : StyleAttributeRoom(document_style_) + kDocumentTags);
    const auto open_tables = static_cast<int>(tables_.size());
    const std::size_t tables =
        depth > open_tables ? static_cast<std::size_t>(depth - open_tables) * OpenTableRoom() : 0;
    // A styled list writes its look on each level, an item its margin.
    const std::size_t looks = styled_ ? block_format_.list_depth * 112 + 32 : 0;
    return kStructureReserve + href + styles + tables + looks + content;
}

void HtmlWriter::Text(const char *utf8, std::size_t length, bool padded)
{
    if (length == 0)
        return;
    if (synced_) {
        if (!Charge(length * kMaxEscapeGrowth))
            return;
    } else {
        // Opening elements for text that escaping leaves out would leave them empty.
        if (!HasVisibleCharacter(utf8, length) || !Charge(ContentReserve(length * kMaxEscapeGrowth, table_depth_)))
            return;
        BeginContent();
    }
    HtmlBuffer &html = *current_html_;
    const std::size_t before = html.size();
    html.Commit(EscapeTo(html.Room(EscapedRoom(length)), utf8, length, padded));
    used_ += html.size() - before;
}

void HtmlWriter::LineBreak()
{
    if (!Charge(ContentReserve(4, table_depth_)))
        return;
    BeginContent();
    Emit(Current(), "<br>", 0);
}

void HtmlWriter::Picture(std::string_view mime_type, const unsigned char *data, std::size_t length, int width,
                         int height)
{
    if (length == 0 || !Charge(ContentReserve(Base64Length(length) + mime_type.size() + 96, table_depth_)))
        return;
    BeginContent();
    HtmlBuffer &html = Current().html;
    const std::size_t before = html.size();
    html.append("<img src=\"data:");
    html.append(mime_type);
    html.append(";base64,");
    // Whole groups of three bytes a slice at a time, so that only the last
    // slice is padded.
    constexpr std::size_t kSlice = kWorkSlice / 4 * 3;
    for (std::size_t done = 0; done < length && !PollWork(kSlice); done += kSlice)
        AppendBase64(html, data + done, std::min(kSlice, length - done));
    html.append("\" alt=\"\"");
    if (width > 0)
        html.append(" width=\"" + std::to_string(width) + "\"");
    if (height > 0)
        html.append(" height=\"" + std::to_string(height) + "\"");
    html += '>';
    used_ += html.size() - before;
}

void HtmlWriter::ParagraphEnd()
{
    synced_ = false;
    Container &container = Current();
    CloseInline(container);
    CloseBlock(container);
}

void HtmlWriter::RowDefinition(int depth)
{
    DefinitionStore &store = definitions_[std::clamp(depth, 1, kMaxTableDepth) - 1];
    store.cells.Truncate(store.last_taken_end);
    store.cells.StartDefinition();
    store.current = Definition{store.cells.size(), 0};
}

void HtmlWriter::CellDefinition(int depth, std::int32_t right_edge, unsigned merge, const CellStyle &style)
{
    DefinitionStore &store = definitions_[std::clamp(depth, 1, kMaxTableDepth) - 1];
    CellDefinitionEntry entry{right_edge, static_cast<std::uint8_t>(merge & 0x0F)};
    if (styled_) {
        entry.row_left = style.row_left;
        if (style.header)
            entry.merge |= kHeaderRow;
        if (!style.css.empty() && last_cell_look_ != 0 && style.css == *cell_looks_[last_cell_look_ - 1]) {
            entry.look = last_cell_look_;  // a row's cells mostly share their look
        } else if (!style.css.empty()) {
            const auto found = cell_look_index_.find(std::string(style.css));
            if (found != cell_look_index_.end()) {
                entry.look = found->second;
            } else if (cell_looks_.size() < kMaxCellLooks && style.css.size() <= kMaxCellLook) {
                // A longer look widens the last cell that each open table owes.
                if (style.css.size() > longest_cell_look_ &&
                    !Charge(tables_.size() * (style.css.size() - longest_cell_look_)))
                    return;
                entry.look = static_cast<std::uint32_t>(cell_looks_.size() + 1);
                cell_looks_.push_back(&cell_look_index_.emplace(style.css, entry.look).first->first);
                longest_cell_look_ = std::max(longest_cell_look_, style.css.size());
            }
            last_cell_look_ = entry.look;
        }
    }
    store.cells.Append(entry);
    ++store.current.size;
}

void HtmlWriter::CellEnd(int depth)
{
    synced_ = false;
    const int level = std::clamp(depth, 1, kMaxTableDepth);
    if (in_footnote_ || !Charge(ContentReserve(kCellTags + CellLookRoom(), level)))
        return;
    OpenDocument();
    OpenTables(level);
    FinishCell(tables_.back());
}

void HtmlWriter::RowEnd(int depth)
{
    synced_ = false;
    if (in_footnote_)
        return;
    const int level = std::clamp(depth, 1, kMaxTableDepth);
    if (static_cast<int>(tables_.size()) < level)
        return;
    CloseTablesDeeperThan(level);
    Table &table = tables_.back();
    if (table.cell_has_content) {
        if (!Charge(kCellTags + CellLookRoom()))
            return;
        FinishCell(table);
    }
    if (table.row_cells > 0)
        FinishRow(table, level);
}

void HtmlWriter::FinishCell(Table &table)
{
    CloseInline(table.cell);
    CloseBlock(table.cell);
    CloseLists(table.cell, 0);
    table.cell_has_content = false;
    if (table.cell_count == UINT32_MAX) {
        full_ = true;  // no table gets this far within the output limit but a contrived one
        return;
    }
    const std::size_t end = table.cell.html.size();
    AppendVarint(table.cell_sizes, end - table.cell_start);
    table.cell_start = end;
    ++table.cell_count;
    ++table.row_cells;
    ChargeTable(table, kCellTags + CellLookRoom());
}

void HtmlWriter::FinishRow(Table &table, int depth)
{
    // A row takes the definition it ends with. A row that repeats the
    // previous row's definition after a \trowd of its own takes that one,
    // and the repeated cells are dropped from the store.
    DefinitionStore &store = definitions_[std::clamp(depth, 1, kMaxTableDepth) - 1];
    Definition &current = store.current;
    const Definition &last = store.last_taken;
    // The current definition ends where the store does.
    const std::size_t bytes = store.cells.size() - current.begin;
    if (current.size != 0 && current.size == last.size && current.begin == store.last_taken_end &&
        current.begin - last.begin == bytes &&
        std::memcmp(store.cells.data() + last.begin, store.cells.data() + current.begin, bytes) == 0) {
        store.cells.Truncate(current.begin);
        current = last;
    }
    store.last_taken = current;
    store.last_taken_end = store.cells.size();
    // Each edge of a definition that the row takes after another may be a
    // grid column of its table (see GridEdges).
    if (styled_ && table.columns_fit && !(current == table.columns_of)) {
        table.columns_of = current;
        if (Charge(current.size * kColumnTags))
            ChargeTable(table, current.size * kColumnTags);
        else
            table.columns_fit = false;
    }
    AppendVarint(table.rows, table.row_cells);
    AppendVarint(table.rows, current.begin);
    AppendVarint(table.rows, current.size);
    ++table.row_count;
    table.row_cells = 0;
    ChargeTable(table, kRowTags);
}

// Reads a table's rows back in order.
class HtmlWriter::RowReader {
public:
    explicit RowReader(const Table &table) : cursor_(table.rows.data()), left_(table.row_count) {}
    bool Next(Row *row)
    {
        if (left_ == 0)
            return false;
        --left_;
        row->cells = static_cast<std::uint32_t>(ReadVarint(&cursor_));
        row->definition.begin = ReadVarint(&cursor_);
        row->definition.size = ReadVarint(&cursor_);
        return true;
    }

private:
    const char *cursor_;
    std::size_t left_;
};

std::vector<std::int32_t> HtmlWriter::GridEdges(const Table &table) const
{
    // The grid: every right edge that a row of the table defines, kept
    // sorted and unique whenever it doubles.
    const CellDefinitions &cells = definitions_[table.level].cells;
    std::vector<std::int32_t> edges;
    std::size_t unique = 0;
    auto compact = [&] {
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        unique = edges.size();
    };
    Definition previous;
    Row row;
    for (RowReader rows(table); rows.Next(&row);) {
        if (row.definition == previous)
            continue;
        previous = row.definition;
        CellDefinitions::Reader cell(cells.data() + row.definition.begin);
        for (std::size_t k = 0; k < row.definition.size; ++k) {
            edges.push_back(cell.Next().right_edge);
            if (edges.size() > 2 * unique + 1024)
                compact();
        }
    }
    compact();
    return edges;
}

// Walks a table's finished cells in order, a row at a time, with where each
// cell's HTML lies and the grid columns its definition gives it: a cell
// spans the columns between the right edge of the cell before it and its own.
class HtmlWriter::CellWalk {
public:
    struct Cell {
        std::uint32_t id;  // the cell's place in the table
        const char *html;
        std::size_t length;
        std::size_t column;
        std::uint32_t span;
        std::uint8_t merge;
        std::uint32_t look;  // its definition's; 0: none
    };

    CellWalk(const HtmlWriter &writer, const Table &table, const std::vector<std::int32_t> &edges)
        : grid_(edges), cells_(writer.definitions_[table.level].cells.data()), html_(table.cell.html.data()),
          sizes_(table.cell_sizes.data())
    {}

    // Starts a row: its first cell comes next.
    void StartRow(const Row &row)
    {
        row_left_ = row.cells;
        index_ = 0;
        grid_.StartRow();
        definition_ = CellDefinitions::Reader(cells_ + row.definition.begin);
        definition_size_ = row.definition.size;
    }
    std::uint32_t NextId() const noexcept { return id_; }

    // The row's next cell, or false at its end. An empty cell past those the
    // row defines (LibreOffice ends a row that holds a nested table with
    // one) is no cell of the table and is passed over.
    bool Next(Cell *cell)
    {
        for (;;) {
            if (row_left_ == 0)
                return false;
            --row_left_;
            const std::size_t length = ReadVarint(&sizes_);
            cell->id = id_++;
            cell->html = html_;
            cell->length = length;
            html_ += length;
            const std::size_t c = index_++;
            if (definition_size_ != 0 && c >= definition_size_ && length == 0)
                continue;
            GridColumns::Placement placement{};
            if (c < definition_size_) {
                const CellDefinitionEntry defined = definition_.Next();
                cell->merge = defined.merge;
                cell->look = defined.look;
                placement = grid_.Defined(defined.right_edge);
            } else {
                cell->merge = 0;
                cell->look = 0;
                placement = grid_.Undefined();
            }
            cell->column = placement.column;
            cell->span = placement.span;
            return true;
        }
    }

private:
    GridColumns grid_;
    const char *cells_;
    const char *html_;
    const char *sizes_;
    std::uint32_t id_ = 0;
    std::uint32_t row_left_ = 0;
    std::size_t index_ = 0;
    CellDefinitions::Reader definition_{nullptr};
    std::size_t definition_size_ = 0;
};

// What a table's vertical merges need from later rows: for each cell that
// starts one, how many cells join it, and where the HTML of those that hold
// any lies, by start and in the order they join.
struct HtmlWriter::VerticalMerges {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Start {
        std::uint32_t cell;
        std::uint32_t row;  // the table's row it stands in
        std::uint32_t joined = 0;
        std::uint32_t fragments_end = 0;  // this start's fragments end here, the previous start's begin
    };
    struct Fragment {
        const char *html;
        std::size_t length;
    };
    std::vector<Start> starts;  // in the order of their cells
    std::vector<Fragment> fragments;

    // The start whose merge a cell in this grid column continues, or kNone.
    std::vector<std::uint32_t> open;
    std::uint32_t OpenAt(std::size_t column) const { return column < open.size() ? open[column] : kNone; }
    // A cell placed over columns [column, column + span) ends the merges
    // there, and starts `start` there if it starts one (else kNone).
    void Place(const CellWalk::Cell &cell, std::uint32_t start)
    {
        if (open.size() < cell.column + cell.span)
            open.resize(cell.column + cell.span, kNone);
        std::fill(open.begin() + static_cast<std::ptrdiff_t>(cell.column),
                  open.begin() + static_cast<std::ptrdiff_t>(cell.column + cell.span), start);
    }

    // Places the table's cells as they are written (see FindVerticalMerges),
    // calling join(start, cell) for each cell of a later row than its start
    // that joins a vertical merge. The first walk makes the starts and counts
    // their joins. Returns false when the writer was stopped.
    template <typename Join>
    bool Walk(HtmlWriter &writer, const Table &table, const std::vector<std::int32_t> &edges, bool first, Join join)
    {
        open.clear();
        std::uint32_t next_start = 0;
        CellWalk walk(writer, table, edges);
        CellWalk::Cell cell;
        Row row;
        std::uint32_t row_index = 0;
        for (RowReader rows(table); rows.Next(&row); ++row_index) {
            walk.StartRow(row);
            const std::uint32_t row_first = walk.NextId();
            bool placed = false;
            // The start the row's last placed cell made, or kNone.
            std::uint32_t last_placed_start = kNone;
            while (walk.Next(&cell)) {
                if (writer.PollWork(cell.length + 16))
                    return false;
                if ((cell.merge & kMergeContinue) != 0 && placed)
                    continue;
                const std::uint32_t joined = OpenAt(cell.column);
                if ((cell.merge & kVerticalContinue) != 0 && joined != kNone) {
                    if (first)
                        ++starts[joined].joined;
                    // One that follows its start in the start's own row, with no
                    // other cell placed between, is written with the cells that
                    // join it there; any other is a fragment.
                    if (starts[joined].cell < row_first || joined != last_placed_start)
                        join(joined, cell);
                    continue;
                }
                std::uint32_t start = kNone;
                if ((cell.merge & kVerticalFirst) != 0) {
                    start = next_start++;
                    if (first)
                        starts.push_back(Start{cell.id, row_index});
                }
                Place(cell, start);
                placed = true;
                last_placed_start = start;
            }
        }
        open.clear();
        return true;
    }

    // How many of the table's first `rows` rows make a row group that no
    // merge reaches out of: the most rows such that every merge started in
    // them ends in them, as its rowspan counts the rows.
    std::size_t RowsClosedWithin(std::size_t rows) const
    {
        std::size_t closed = 0;
        std::size_t reach = 0;  // the rows that the merges started so far span
        auto start = starts.begin();
        for (std::size_t r = 0; r < rows; ++r) {
            for (; start != starts.end() && start->row == r; ++start)
                reach = std::max<std::size_t>(reach, r + 1 + start->joined);
            if (reach <= r + 1)
                closed = r + 1;
        }
        return closed;
    }
};

// The placement the table is written with: a horizontally merged cell joins
// the cell placed before it in its row, a vertically merged one the cell that
// started the merge in its column; a joining cell's HTML goes into the cell
// it joins. The vertical merges are found first, since their starts are
// written before the rows that join them are reached: a walk counts each
// start's fragments, a second one puts them in place.
HtmlWriter::VerticalMerges HtmlWriter::FindVerticalMerges(const Table &table, const std::vector<std::int32_t> &edges)
{
    VerticalMerges merges;
    const bool walked = merges.Walk(*this, table, edges, true, [&](std::uint32_t start, const CellWalk::Cell &cell) {
        if (cell.length > 0)
            ++merges.starts[start].fragments_end;
    });
    if (!walked)
        return merges;
    std::uint32_t total = 0;
    for (VerticalMerges::Start &start : merges.starts)
        total += std::exchange(start.fragments_end, total);
    if (total == 0)
        return merges;
    merges.fragments.resize(total);
    merges.Walk(*this, table, edges, false, [&](std::uint32_t start, const CellWalk::Cell &cell) {
        if (cell.length > 0)
            merges.fragments[merges.starts[start].fragments_end++] = VerticalMerges::Fragment{cell.html, cell.length};
    });
    return merges;
}

std::size_t HtmlWriter::WriteTable(const Table &table, HtmlBuffer &out)
{
    const std::size_t before = out.size();
    std::size_t copied = 0;  // of the cells' HTML
    const auto copy = [&](const char *html, std::size_t length) {
        CopyPolled(out, html, length);
        copied += length;
    };
    const std::vector<std::int32_t> edges = GridEdges(table);
    VerticalMerges merges = FindVerticalMerges(table, edges);
    if (interrupted_)
        return 0;
    merges.open.clear();
    std::uint32_t next_start = 0;
    std::size_t next_fragment = 0;

    // The first cell of a row's definition.
    const auto first_cell = [&](const Row &of) {
        return CellDefinitions::Reader(definitions_[table.level].cells.data() + of.definition.begin).Next();
    };
    Row row;
    // The header rows at the table's start are its <thead> as far as no
    // vertical merge reaches out of it: a rowspan ends with its row group, so
    // the cells beside a merge cut there would stand a column off in the
    // body. The header rows past the head stay header cells.
    std::size_t header_rows = 0;
    if (styled_) {
        for (RowReader rows(table);
             rows.Next(&row) && row.definition.size != 0 && (first_cell(row).merge & kHeaderRow) != 0;)
            ++header_rows;
    }
    const std::size_t head_rows = merges.RowsClosedWithin(header_rows);
    if (styled_) {
        Row first;
        RowReader(table).Next(&first);
        const std::vector<std::int32_t> no_columns;
        WriteStyledTableStart(first.definition.size != 0 ? first_cell(first).row_left : 0,
                              table.columns_fit ? edges : no_columns, out);
    } else {
        out.append("<table>");
    }
    CellWalk walk(*this, table, edges);
    CellWalk::Cell cell;
    CellWalk::Cell joining;
    std::size_t row_index = 0;
    for (RowReader rows(table); rows.Next(&row); ++row_index) {
        const bool header = row_index < header_rows;
        if (row_index == 0 && head_rows > 0)
            out.append("<thead>");
        if (row_index == head_rows && head_rows > 0)
            out.append("</thead>");
        out.append("<tr>");
        walk.StartRow(row);
        bool placed = false;
        while (walk.Next(&cell)) {
            if (PollWork(cell.length + 16))
                return 0;
            if ((cell.merge & kMergeContinue) != 0 && placed)
                continue;
            if ((cell.merge & kVerticalContinue) != 0 && merges.OpenAt(cell.column) != VerticalMerges::kNone)
                continue;
            const std::uint32_t start = (cell.merge & kVerticalFirst) != 0 ? next_start++ : VerticalMerges::kNone;
            merges.Place(cell, start);
            placed = true;
            // The cells of this row that join this one, found by walking on.
            auto joins = [&](CellWalk ahead, auto each) {
                while (ahead.Next(&joining)) {
                    if ((joining.merge & kMergeContinue) != 0) {
                        each(joining);
                        continue;
                    }
                    const std::uint32_t open = merges.OpenAt(joining.column);
                    if ((joining.merge & kVerticalContinue) == 0 || open == VerticalMerges::kNone)
                        break;
                    if (open == start)
                        each(joining);
                }
            };
            std::uint64_t colspan = cell.span;
            joins(walk, [&](const CellWalk::Cell &joined) {
                if ((joined.merge & kMergeContinue) != 0)
                    colspan += joined.span;
            });
            const std::uint64_t rowspan = 1 + (start == VerticalMerges::kNone ? 0 : merges.starts[start].joined);
            out.append(header ? "<th" : "<td");
            // The cell's CSS is that of its definition.
            if (styled_ && cell.look != 0) {
                out.append(" style=\"");
                out.append(*cell_looks_[cell.look - 1]);
                out += '"';
            }
            if (colspan > 1)
                out.append(" colspan=\"" + std::to_string(std::min<std::uint64_t>(colspan, UINT32_MAX)) + "\"");
            if (rowspan > 1)
                out.append(" rowspan=\"" + std::to_string(std::min<std::uint64_t>(rowspan, UINT32_MAX)) + "\"");
            out += '>';
            copy(cell.html, cell.length);
            joins(walk, [&](const CellWalk::Cell &joined) { copy(joined.html, joined.length); });
            if (start != VerticalMerges::kNone) {
                for (; next_fragment < merges.starts[start].fragments_end; ++next_fragment) {
                    const VerticalMerges::Fragment &fragment = merges.fragments[next_fragment];
                    copy(fragment.html, fragment.length);
                }
            }
            out.append(header ? "</th>" : "</td>");
        }
        out.append("</tr>");
    }
    if (head_rows > 0 && head_rows == row_index)
        out.append("</thead>");
    out.append("</table>");
    return out.size() - before - copied;
}

// A styled table's start: collapsed borders, and its grid columns as wide
// as the row definitions' edges make them, from the first row's left edge.
void HtmlWriter::WriteStyledTableStart(std::int32_t left, const std::vector<std::int32_t> &edges, HtmlBuffer &out)
{
    std::string css = "border-collapse:collapse";
    std::string columns;
    std::int64_t total = 0;
    if (!edges.empty() && edges.front() > left) {
        css += ";table-layout:fixed";
        columns = "<colgroup>";
        std::int64_t previous = left;
        for (const std::int32_t edge : edges) {
            const std::int64_t width = std::max<std::int64_t>(edge - previous, 1);
            columns += "<col style=\"width:";
            AppendPoints(columns, width);
            columns += "\">";
            total += width;
            previous = edge;
        }
        columns += "</colgroup>";
        css += ";width:";
        AppendPoints(css, total);
    }
    if (left != 0) {
        css += ";margin-left:";
        AppendPoints(css, left);
    }
    out.append("<table style=\"");
    out.append(css);
    out.append("\">");
    out.append(columns);
}

void HtmlWriter::FootnoteStart()
{
    synced_ = false;
    if (in_footnote_ || !Charge(ContentReserve(kFootnoteTags, table_depth_)))
        return;
    OpenDocument();
    // The reference stands in the block, outside any mark or link.
    OpenTables(table_depth_);
    if (!tables_.empty())
        tables_.back().cell_has_content = true;
    Container &container = Current();
    CloseInline(container);
    if (container.block == Block::kNone)
        OpenBlock(container);
    const std::string number = std::to_string(footnote_count_ + 1);
    Emit(container, "<sup><a href=\"#fn" + number + "\" id=\"fnref" + number + "\">" + number + "</a></sup>",
         kFootnoteTags / 2);
    in_footnote_ = true;
    footnote_.html.append("<li id=\"fn" + number + "\">");
}

void HtmlWriter::FootnoteEnd()
{
    synced_ = false;
    if (!in_footnote_)
        return;
    CloseInline(footnote_);
    CloseBlock(footnote_);
    CloseLists(footnote_, 0);
    footnote_.html.append("</li>");
    ++footnote_count_;
    in_footnote_ = false;
}

HtmlBuffer HtmlWriter::Finish()
{
    synced_ = false;
    CloseInline(Current());
    FootnoteEnd();
    CloseTablesDeeperThan(0);
    CloseInline(root_);
    CloseBlock(root_);
    CloseLists(root_, 0);
    if (footnote_count_ > 0) {
        root_.html.append("<ol>");
        CopyPolled(root_.html, footnote_.html.data(), footnote_.html.size());
        footnote_.html = HtmlBuffer{};
        root_.html.append("</ol>");
    }
    if (document_open_)
        root_.html.append("</div>");
    return std::move(root_.html);
}

}  // namespace rtf_html
