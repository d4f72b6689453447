// The HTML side of the renderer: a tree of blocks, lists, tables and
// inline marks built from the reader's flat stream of text and formatting.
// RTF formatting is state that groups save and restore; HTML is a tree.
// The writer opens an element only when content goes into it and closes
// and reopens inline marks as the state changes, so tags never overlap and
// no inline element is empty. Every piece of the document's text is escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtf/html/cell_definitions.h"
#include "rtf/html/html_buffer.h"

namespace rtf_html {

// Inline marks, in the order they nest (the first outermost).
enum Mark : std::uint8_t {
    kBold = 1 << 0,
    kItalic = 1 << 1,
    kUnderline = 1 << 2,
    kStrike = 1 << 3,
    kSuperscript = 1 << 4,
    kSubscript = 1 << 5,
};
inline constexpr int kMarkCount = 6;

enum class Align : std::uint8_t { kLeft, kCenter, kRight, kJustify };

inline constexpr int kMaxListDepth = 9;
inline constexpr int kMaxTableDepth = 16;

// The marker of a styled list's items; kDefault writes none.
enum class ListMarker : std::uint8_t {
    kDefault,
    kDecimal,
    kUpperRoman,
    kLowerRoman,
    kUpperAlpha,
    kLowerAlpha,
    kDisc,
    kCircle,
    kSquare
};

// What the styled rendering says of a defined cell: its CSS (html_look.h,
// as it stands in an attribute), its row's left edge (twips) and whether
// its row is a header row.
struct CellStyle {
    std::string_view css;
    std::int32_t row_left = 0;
    bool header = false;
};

// How the next block that receives content is opened.
struct BlockFormat {
    Align align = Align::kLeft;
    std::uint8_t heading = 0;     // 1 to 6; 0 for a paragraph
    std::uint8_t list_depth = 0;  // 1 to kMaxListDepth for a list item; 0 otherwise
    bool ordered = false;         // a numbered list rather than bullets
    std::int32_t list = 0;        // which list; another list at the same depth starts anew
    bool right_to_left = false;   // written as dir="rtl"
    // Of a styled list item: its list's marker and first number, and its
    // left indent in twips (INT32_MIN: the writer's own).
    ListMarker marker = ListMarker::kDefault;
    std::int32_t start = 1;
    std::int32_t indent = INT32_MIN;
    bool operator==(const BlockFormat &) const = default;
};

// What \clmgf, \clmrg, \clvmgf and \clvmrg say of the next cell defined.
enum CellMerge : std::uint8_t {
    kMergeFirst = 1 << 0,
    kMergeContinue = 1 << 1,
    kVerticalFirst = 1 << 2,
    kVerticalContinue = 1 << 3,
};

class HtmlWriter {
public:
    // Content stops (and Full() turns true) once the output, counting every
    // closing tag still owed, would pass `limit` bytes.
    // `expected` is the size the output is likely to reach.
    HtmlWriter(std::size_t limit, std::size_t expected);

    bool Full() const noexcept { return full_; }

    // Lists of the styled rendering carry their look: markers, numbers and
    // indents in place of the browser's.
    void SetStyled(bool styled) noexcept { styled_ = styled; }

    // Asked between slices of the writer's own long loops (writing out a
    // table, encoding a picture, copying); once it returns true the writer
    // stops, Full() and Interrupted() turn true and the output is no longer
    // whole. It must return normally.
    void SetStopCheck(bool (*stop)(void *context), void *context) noexcept
    {
        stop_ = stop;
        stop_context_ = context;
    }
    bool Interrupted() const noexcept { return interrupted_; }
    // Counts `amount` bytes of work and asks the stop check once per slice
    // of work; returns whether the writer was stopped.
    bool PollWork(std::size_t amount);

    // State for the content that follows.
    void SetBlockFormat(const BlockFormat &format) noexcept
    {
        if (format == block_format_)
            return;
        block_format_ = format;
        synced_ = false;
    }
    void SetMarks(unsigned marks) noexcept
    {
        marks &= (1u << kMarkCount) - 1;
        if (marks == marks_)
            return;
        marks_ = marks;
        synced_ = false;
    }
    // The table nesting of the paragraphs that follow, 0 outside tables.
    void SetTableDepth(int depth) noexcept;
    // A link for the text that follows: an index from AddLink, or -1.
    void SetLink(std::int32_t link) noexcept
    {
        if (link == link_)
            return;
        link_ = link;
        synced_ = false;
    }
    // The styled rendering's CSS (html_look.h, as it stands in an
    // attribute): of the text that follows, of the blocks opened next, and
    // of one element around the whole fragment, written before its first
    // content. Empty: no style attribute.
    void SetInlineStyle(std::string_view css)
    {
        if (css == inline_style_)
            return;
        inline_style_.assign(css);
        ++inline_style_version_;
        synced_ = false;
    }
    void SetBlockStyle(std::string_view css)
    {
        if (css == block_style_)
            return;
        block_style_.assign(css);
        synced_ = false;
    }
    void SetDocumentStyle(std::string_view css) { document_style_.assign(css); }
    // Keeps an already checked target; returns its index for SetLink.
    std::int32_t AddLink(std::string_view href);

    // Content. Text must be valid UTF-8; `padded` says that 15 bytes past
    // its end may be read.
    void Text(const char *utf8, std::size_t length, bool padded = false);
    void LineBreak();
    void Picture(std::string_view mime_type, const unsigned char *data, std::size_t length, int width, int height);
    void ParagraphEnd();

    // Tables: \trowd, each \cellx with the merge flags read before it, \cell
    // or \nestcell, \row or \nestrow.
    void RowDefinition(int depth);
    void CellDefinition(int depth, std::int32_t right_edge, unsigned merge, const CellStyle &style = {});
    void CellEnd(int depth);
    void RowEnd(int depth);

    // A footnote: a numbered reference where it stands, its text at the end.
    void FootnoteStart();
    void FootnoteEnd();

    // Closes everything and returns the fragment.
    HtmlBuffer Finish();

private:
    struct ListLevel {
        bool ordered;
        std::int32_t list;
        bool item_open;
        std::int32_t indent = 0;  // of its items, in twips (styled lists)
    };
    // The block open in a container; a list item's text is in the <li>.
    enum class Block : std::uint8_t { kNone, kParagraph, kHeading, kListItem };
    // The main text, a table cell or a footnote: where blocks are written.
    struct Container {
        HtmlBuffer html;
        Block block = Block::kNone;
        std::uint8_t heading_level = 0;  // 1 to 6, of a kHeading
        int list_depth = 0;
        ListLevel lists[kMaxListDepth];
    };
    // A row definition: `size` cells from byte `begin` of its depth's store on.
    struct Definition {
        std::size_t begin = 0;
        std::size_t size = 0;
        bool operator==(const Definition &) const = default;
    };
    struct Row {
        std::uint32_t cells;
        Definition definition;
    };
    // A table being read. Its finished cells' HTML lies end to end in
    // cell.html, the cell being read after them; a cell is kept as its bytes
    // and its length (a varint in cell_sizes), a row as its cell count and
    // its definition (varints in rows). The layout, which later rows can
    // still change (the grid, vertical merges), is worked out when the table
    // is written.
    struct Table {
        Container cell;
        std::size_t cell_start = 0;  // where the cell being read begins in cell.html
        HtmlBuffer cell_sizes;
        std::uint32_t cell_count = 0;
        std::uint32_t row_cells = 0;  // finished cells of the row being read
        HtmlBuffer rows;
        std::size_t row_count = 0;
        int level = 0;  // its depth less one: which definition store its rows use
        bool cell_has_content = false;
        // The styled rendering's grid columns: the definition of the latest
        // row, and whether the columns of every definition its rows took
        // were charged (else the table is written without them).
        Definition columns_of;
        bool columns_fit = true;
        std::size_t charged = 0;  // the room its rows, cells and columns were charged
    };
    class RowReader;
    class CellWalk;
    struct VerticalMerges;

    Container &Current();
    // Whether `bytes` more fit, besides what the open tables owe.
    bool Charge(std::size_t bytes);
    // What an open table may still write when it closes: its tags and the
    // cell and row that closing it may end.
    std::size_t OpenTableRoom() const noexcept;
    // Charges room for a table's rows, cells or columns.
    void ChargeTable(Table &table, std::size_t bytes);
    // The room that `content` needs with the structure opened for it, the
    // tables down to `depth` among it.
    std::size_t ContentReserve(std::size_t content, int depth) const;
    // What a finished cell's style attribute may take.
    std::size_t CellLookRoom() const noexcept { return styled_ ? longest_cell_look_ + sizeof " style=\"\"" : 0; }
    std::string_view Href(std::int32_t link) const;
    void Emit(Container &container, std::string_view open, std::size_t owed_close);
    void BeginContent();
    void OpenDocument();
    std::size_t AppendBlockAttributes(HtmlBuffer &html, std::int32_t list_margin = 0) const;
    void OpenList(Container &container, std::int32_t indent);
    void OpenTables(int depth);
    void CloseTablesDeeperThan(int depth);
    void OpenBlock(Container &container);
    void CloseBlock(Container &container);
    void CloseLists(Container &container, int keep);
    void SyncInline(Container &container);
    void CloseInline(Container &container);
    void FinishCell(Table &table);
    void FinishRow(Table &table, int depth);
    std::vector<std::int32_t> GridEdges(const Table &table) const;
    VerticalMerges FindVerticalMerges(const Table &table, const std::vector<std::int32_t> &edges);
    // Writes the table out; returns the bytes of its own tags, the cells'
    // HTML apart.
    std::size_t WriteTable(const Table &table, HtmlBuffer &out);
    void WriteStyledTableStart(std::int32_t left, const std::vector<std::int32_t> &edges, HtmlBuffer &out);
    void CopyPolled(HtmlBuffer &out, const char *data, std::size_t length);

    std::size_t limit_;
    std::size_t used_ = 0;
    bool full_ = false;
    // Whether the open elements match the state, so that text can go
    // straight into *current_html_.
    bool synced_ = false;
    HtmlBuffer *current_html_ = nullptr;

    BlockFormat block_format_;
    unsigned marks_ = 0;
    std::int32_t link_ = -1;
    int table_depth_ = 0;

    // Inline elements open now, outermost first: a link (kLinkTag), a span
    // of the run's CSS (kSpanTag) and marks.
    static constexpr int kLinkTag = kMarkCount;
    static constexpr int kSpanTag = kMarkCount + 1;
    int open_tags_[kMarkCount + 2] = {};
    int open_count_ = 0;
    unsigned open_marks_ = 0;
    std::int32_t open_link_ = -1;
    bool span_open_ = false;
    std::uint32_t open_span_version_ = 0;  // the inline style's version that the open span has

    bool styled_ = false;
    std::string inline_style_;
    std::uint32_t inline_style_version_ = 0;
    std::string block_style_;
    std::string document_style_;
    bool document_open_ = false;
    // The distinct CSS of the defined cells, each kept once, as a key of
    // the index, whose value is its look: 1 + its place in cell_looks_.
    std::unordered_map<std::string, std::uint32_t> cell_look_index_;
    std::vector<const std::string *> cell_looks_;
    std::size_t longest_cell_look_ = 0;
    std::uint32_t last_cell_look_ = 0;
    mutable std::string scratch_;  // for CSS written a piece at a time

    Container root_;
    std::vector<Table> tables_;  // open tables, outermost first
    // For each table depth, the cells that \cellx defined: the current
    // definition (since \trowd) is at the end, and the definitions that rows
    // of the open table took before it, which later words no longer change,
    // lie before it. A \trowd drops what no row took of the definition it
    // replaces.
    struct DefinitionStore {
        CellDefinitions cells;
        Definition current;
        Definition last_taken;           // the one the latest row took
        std::size_t last_taken_end = 0;  // where the cells it took end
    };
    DefinitionStore definitions_[kMaxTableDepth];
    // The escaped href values, end to end: link i ends at link_ends_[i].
    HtmlBuffer link_text_;
    std::vector<std::size_t> link_ends_;

    // The footnotes' items, written as the end list's <li> elements are.
    bool in_footnote_ = false;
    Container footnote_;
    std::uint32_t footnote_count_ = 0;

    bool (*stop_)(void *context) = nullptr;
    void *stop_context_ = nullptr;
    std::size_t work_ = 0;
    bool interrupted_ = false;
};

}  // namespace rtf_html
