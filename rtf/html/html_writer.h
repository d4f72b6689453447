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
#include <vector>

#include "html_buffer.h"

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

// How the next block that receives content is opened.
struct BlockFormat {
    Align align = Align::kLeft;
    std::uint8_t heading = 0;     // 1 to 6; 0 for a paragraph
    std::uint8_t list_depth = 0;  // 1 to kMaxListDepth for a list item; 0 otherwise
    bool ordered = false;         // a numbered list rather than bullets
    std::int32_t list = 0;        // which list; another list at the same depth starts anew
    bool right_to_left = false;   // written as dir="rtl"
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
    void Picture(std::string_view mime_type, const std::vector<unsigned char> &data, int width, int height);
    void ParagraphEnd();

    // Tables: \trowd, each \cellx with the merge flags read before it, \cell
    // or \nestcell, \row or \nestrow.
    void RowDefinition(int depth);
    void CellDefinition(int depth, std::int32_t right_edge, unsigned merge);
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
    struct CellDefinitionEntry {
        std::int32_t right_edge;
        std::uint8_t merge;
    };
    struct Cell {
        HtmlBuffer html;
    };
    struct Row {
        std::vector<Cell> cells;
        std::int32_t definition;  // index into all_definitions_, or -1
    };
    struct Table {
        std::vector<Row> rows;
        std::vector<Cell> cells;  // of the row being read
        Container cell;           // the cell being read
        bool cell_has_content = false;
    };

    Container &Current();
    bool Charge(std::size_t bytes);
    std::size_t ContentReserve(std::size_t content) const;
    void Emit(Container &container, std::string_view open, std::size_t owed_close);
    void BeginContent();
    void OpenDocument();
    std::size_t AppendBlockAttributes(HtmlBuffer &html) const;
    void OpenTables(int depth);
    void CloseTablesDeeperThan(int depth);
    void OpenBlock(Container &container);
    void CloseBlock(Container &container);
    void CloseLists(Container &container, int keep);
    void SyncInline(Container &container);
    void CloseInline(Container &container);
    void FinishCell(Table &table);
    void FinishRow(Table &table, int depth);
    struct PlacedCell {
        HtmlBuffer *html;
        std::uint32_t colspan;
        std::uint32_t rowspan;
    };
    std::vector<std::int32_t> GridEdges(const Table &table) const;
    std::vector<std::vector<PlacedCell>> PlaceCells(Table &table) const;
    void WriteTable(Table &table, HtmlBuffer &out);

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

    std::string inline_style_;
    std::uint32_t inline_style_version_ = 0;
    std::string block_style_;
    std::string document_style_;
    bool document_open_ = false;

    Container root_;
    std::vector<Table> tables_;  // open tables, outermost first
    // Row definitions, and the latest one of each table depth (or -1).
    std::vector<std::vector<CellDefinitionEntry>> all_definitions_;
    std::vector<std::int32_t> definitions_;
    std::vector<std::string> links_;  // escaped href values

    bool in_footnote_ = false;
    Container footnote_;
    std::vector<HtmlBuffer> footnotes_;
};

}  // namespace rtf_html
