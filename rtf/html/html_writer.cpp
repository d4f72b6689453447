#include "html_writer.h"

#include <algorithm>
#include <utility>

#include "html_base64.h"
#include "html_escape.h"

namespace rtf_html {

namespace {

constexpr std::string_view kMarkOpen[kMarkCount] = {"<b>", "<i>", "<u>", "<s>", "<sup>", "<sub>"};
constexpr std::string_view kMarkClose[kMarkCount] = {"</b>", "</i>", "</u>", "</s>", "</sup>", "</sub>"};
constexpr std::string_view kAlignStyle[] = {"", " style=\"text-align:center\"", " style=\"text-align:right\"",
                                            " style=\"text-align:justify\""};
constexpr std::string_view kAlignCss[] = {"", "text-align:center", "text-align:right", "text-align:justify"};

// The most that opening the structure for a piece of content can write:
// every table level, every list level, a block and every inline mark,
// with their closing tags (a link's href comes on top).
constexpr std::size_t kStructureReserve = kMaxTableDepth * 80 + kMaxListDepth * 24 + 64 + kMarkCount * 12 + 32;
// A cell's tags with the largest attributes, and a row's.
constexpr std::size_t kCellTags = sizeof "<td colspan=\"4294967295\" rowspan=\"4294967295\"></td>";
constexpr std::size_t kRowTags = sizeof "<tr></tr>";
constexpr std::size_t kTableTags = sizeof "<table></table>";
constexpr std::size_t kDocumentTags = sizeof "<div style=\"\"></div>";
constexpr std::size_t kFootnoteTags =
    2 * sizeof "<sup><a href=\"#fn4294967295\" id=\"fnref4294967295\">4294967295</a></sup>";

}  // namespace

// Closing the open tables at the end may add a cell and a row to each.
constexpr std::size_t kFinishReserve = kMaxTableDepth * (kCellTags + kRowTags);

HtmlWriter::HtmlWriter(std::size_t limit, std::size_t expected)
    : limit_(limit > kFinishReserve ? limit - kFinishReserve : 0), definitions_(kMaxTableDepth, -1)
{
    root_.html.reserve(std::min(expected, limit));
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
    std::string escaped(EscapedRoom(href.size()), '\0');
    escaped.resize(static_cast<std::size_t>(EscapeTo(escaped.data(), href.data(), href.size()) - escaped.data()));
    links_.push_back(std::move(escaped));
    return static_cast<std::int32_t>(links_.size() - 1);
}

HtmlWriter::Container &HtmlWriter::Current()
{
    if (in_footnote_)
        return footnote_;
    return tables_.empty() ? root_ : tables_.back().cell;
}

bool HtmlWriter::Charge(std::size_t bytes)
{
    if (full_)
        return false;
    if (bytes > limit_ - std::min(used_, limit_)) {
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

// The attributes of a block: its alignment and CSS, and its direction.
std::size_t HtmlWriter::AppendBlockAttributes(HtmlBuffer &html) const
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
        used_ += kTableTags;
        tables_.emplace_back();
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
        if (!table.cells.empty())
            FinishRow(table, static_cast<int>(tables_.size()) + 1);
        WriteTable(table, Current().html);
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
    while (container.list_depth < depth) {
        if (container.list_depth > 0 && !container.lists[container.list_depth - 1].item_open) {
            Emit(container, "<li>", 5);
            container.lists[container.list_depth - 1].item_open = true;
        }
        Emit(container, format.ordered ? "<ol>" : "<ul>", 5);
        container.lists[container.list_depth++] = ListLevel{format.ordered, format.list, false};
    }
    container.html.append("<li");
    const std::size_t attributes = AppendBlockAttributes(container.html);
    container.html += '>';
    used_ += 3 + attributes + 1 + 5;
    container.lists[depth - 1].item_open = true;
    container.block = Block::kListItem;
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
        const std::string &href = links_[static_cast<std::size_t>(link_)];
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

std::size_t HtmlWriter::ContentReserve(std::size_t content) const
{
    const std::size_t href = link_ >= 0 ? links_[static_cast<std::size_t>(link_)].size() + 16 : 0;
    const std::size_t styles = StyleAttributeRoom(inline_style_) + StyleAttributeRoom(block_style_) +
                               (document_open_ ? 0 : StyleAttributeRoom(document_style_) + kDocumentTags);
    return kStructureReserve + href + styles + content;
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
        if (!HasVisibleCharacter(utf8, length) || !Charge(ContentReserve(length * kMaxEscapeGrowth)))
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
    if (!Charge(ContentReserve(4)))
        return;
    BeginContent();
    Emit(Current(), "<br>", 0);
}

void HtmlWriter::Picture(std::string_view mime_type, const std::vector<unsigned char> &data, int width, int height)
{
    if (data.empty() || !Charge(ContentReserve(Base64Length(data.size()) + mime_type.size() + 96)))
        return;
    BeginContent();
    HtmlBuffer &html = Current().html;
    const std::size_t before = html.size();
    html.append("<img src=\"data:");
    html.append(mime_type);
    html.append(";base64,");
    AppendBase64(html, data.data(), data.size());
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
    const int level = std::clamp(depth, 1, kMaxTableDepth);
    definitions_[static_cast<std::size_t>(level - 1)] = static_cast<std::int32_t>(all_definitions_.size());
    all_definitions_.emplace_back();
}

void HtmlWriter::CellDefinition(int depth, std::int32_t right_edge, unsigned merge)
{
    const int level = std::clamp(depth, 1, kMaxTableDepth);
    std::int32_t &index = definitions_[static_cast<std::size_t>(level - 1)];
    if (index < 0)
        RowDefinition(level);
    all_definitions_[static_cast<std::size_t>(index)].push_back(
        CellDefinitionEntry{right_edge, static_cast<std::uint8_t>(merge)});
}

void HtmlWriter::CellEnd(int depth)
{
    synced_ = false;
    if (in_footnote_ || !Charge(ContentReserve(kCellTags)))
        return;
    OpenDocument();
    OpenTables(std::clamp(depth, 1, kMaxTableDepth));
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
        if (!Charge(kCellTags))
            return;
        FinishCell(table);
    }
    if (!table.cells.empty())
        FinishRow(table, level);
}

void HtmlWriter::FinishCell(Table &table)
{
    CloseInline(table.cell);
    CloseBlock(table.cell);
    CloseLists(table.cell, 0);
    table.cells.push_back(Cell{std::move(table.cell.html)});
    table.cell = Container{};
    table.cell_has_content = false;
    used_ += kCellTags;
}

void HtmlWriter::FinishRow(Table &table, int depth)
{
    table.rows.push_back(Row{std::move(table.cells), definitions_[static_cast<std::size_t>(depth - 1)]});
    table.cells.clear();
    used_ += kRowTags;
}

std::vector<std::int32_t> HtmlWriter::GridEdges(const Table &table) const
{
    // The grid: every right edge that a row of the table defines.
    std::vector<std::int32_t> edges;
    for (const Row &row : table.rows) {
        if (row.definition < 0)
            continue;
        for (const CellDefinitionEntry &cell : all_definitions_[static_cast<std::size_t>(row.definition)])
            edges.push_back(cell.right_edge);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// Each row's cells as they are written: a horizontally merged cell joins
// the one before it, a vertically merged one the cell above, and a cell
// spans the grid columns its edges take.
std::vector<std::vector<HtmlWriter::PlacedCell>> HtmlWriter::PlaceCells(Table &table) const
{
    const std::vector<std::int32_t> edges = GridEdges(table);
    std::vector<std::vector<PlacedCell>> placed(table.rows.size());
    // The cell that a vertical merge continues, by grid column: row and index.
    std::vector<std::pair<std::size_t, std::size_t>> merge_start;
    constexpr std::size_t kNone = SIZE_MAX;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        Row &row = table.rows[r];
        static const std::vector<CellDefinitionEntry> kNoDefinition;
        const std::vector<CellDefinitionEntry> &definition =
            row.definition < 0 ? kNoDefinition : all_definitions_[static_cast<std::size_t>(row.definition)];
        std::size_t column = 0;
        bool have_left = false;
        std::int32_t left = 0;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            // An empty cell past those the row defines (LibreOffice ends a row
            // that holds a nested table with one) is no cell of the table.
            if (!definition.empty() && c >= definition.size() && row.cells[c].html.empty())
                continue;
            std::uint32_t span = 1;
            std::uint8_t merge = 0;
            if (c < definition.size()) {
                merge = definition[c].merge;
                const std::int32_t right = definition[c].right_edge;
                const auto right_index =
                    static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), right) - edges.begin());
                if (!have_left || left < right) {
                    const std::size_t left_index =
                        have_left ? static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), left) -
                                                             edges.begin())
                                  : 0;
                    column = left_index;
                    span = static_cast<std::uint32_t>(right_index >= left_index ? right_index - left_index + 1 : 1);
                }
                left = right;
                have_left = true;
            }
            HtmlBuffer &html = row.cells[c].html;
            if ((merge & kMergeContinue) != 0 && !placed[r].empty()) {
                placed[r].back().colspan += span;
                placed[r].back().html->append(html);
                column += span;
                continue;
            }
            if (merge_start.size() < column + span)
                merge_start.resize(column + span, {kNone, kNone});
            if ((merge & kVerticalContinue) != 0 && merge_start[column].first != kNone) {
                PlacedCell &start = placed[merge_start[column].first][merge_start[column].second];
                ++start.rowspan;
                start.html->append(html);
                column += span;
                continue;
            }
            for (std::size_t k = column; k < column + span; ++k) {
                merge_start[k] =
                    (merge & kVerticalFirst) != 0 ? std::make_pair(r, placed[r].size()) : std::make_pair(kNone, kNone);
            }
            placed[r].push_back(PlacedCell{&html, span, 1});
            column += span;
        }
    }

    return placed;
}

void HtmlWriter::WriteTable(Table &table, HtmlBuffer &out)
{
    const std::vector<std::vector<PlacedCell>> placed = PlaceCells(table);
    out.append("<table>");
    for (const std::vector<PlacedCell> &row : placed) {
        out.append("<tr>");
        for (const PlacedCell &cell : row) {
            out.append("<td");
            if (cell.colspan > 1)
                out.append(" colspan=\"" + std::to_string(cell.colspan) + "\"");
            if (cell.rowspan > 1)
                out.append(" rowspan=\"" + std::to_string(cell.rowspan) + "\"");
            out += '>';
            out.append(*cell.html);
            out.append("</td>");
        }
        out.append("</tr>");
    }
    out.append("</table>");
}

void HtmlWriter::FootnoteStart()
{
    synced_ = false;
    if (in_footnote_ || !Charge(ContentReserve(kFootnoteTags)))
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
    const std::string number = std::to_string(footnotes_.size() + 1);
    Emit(container, "<sup><a href=\"#fn" + number + "\" id=\"fnref" + number + "\">" + number + "</a></sup>",
         kFootnoteTags / 2);
    in_footnote_ = true;
    footnote_ = Container{};
}

void HtmlWriter::FootnoteEnd()
{
    synced_ = false;
    if (!in_footnote_)
        return;
    CloseInline(footnote_);
    CloseBlock(footnote_);
    CloseLists(footnote_, 0);
    footnotes_.push_back(std::move(footnote_.html));
    footnote_ = Container{};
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
    if (!footnotes_.empty()) {
        root_.html.append("<ol>");
        for (std::size_t index = 0; index < footnotes_.size(); ++index) {
            root_.html.append("<li id=\"fn" + std::to_string(index + 1) + "\">");
            root_.html.append(footnotes_[index]);
            root_.html.append("</li>");
        }
        root_.html.append("</ol>");
    }
    if (document_open_)
        root_.html.append("</div>");
    return std::move(root_.html);
}

}  // namespace rtf_html
