#include "rtf/html/wrapped_html.h"

#include <gumbo.h>

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "rtf/html/html_link.h"

namespace rtf_html {

namespace {

constexpr std::size_t kParserBytesPerByte = 32;
constexpr std::size_t kParserBaseBytes = std::size_t{1} << 20;
// The parser is asked about interrupts every this many allocations: it
// allocates for every token and node it makes.
constexpr std::uint32_t kAllocationsPerPoll = 1024;
// The widths the cells are given, in twips: the writer lays out the grid.
constexpr std::int32_t kCellWidth = 1440;

// Every block the parser holds is in one list, so that all of them are given
// back at once however the parse ended, and no recursion over the tree is
// needed to free it.
struct alignas(std::max_align_t) BlockHeader {
    BlockHeader *previous;
    BlockHeader *next;
    std::size_t size;
};

enum class ParseEnd : std::uint8_t { kParsed, kOverBudget, kInterrupted, kOutOfMemory };

class ParserMemory {
public:
    ParserMemory(std::size_t budget, const RtfReaderInterruptCheck &interrupt) : budget_(budget), interrupt_(interrupt)
    {
        blocks_.previous = blocks_.next = &blocks_;
    }
    ParserMemory(const ParserMemory &) = delete;
    ParserMemory &operator=(const ParserMemory &) = delete;
    ~ParserMemory()
    {
        for (BlockHeader *block = blocks_.next; block != &blocks_;) {
            BlockHeader *next = block->next;
            std::free(block);
            block = next;
        }
    }

    // The parser's allocator and deallocator. The allocator does not return
    // when the parse is to end (an interrupt, the budget, no memory): it
    // jumps back to Parse.
    static void *Allocate(void *userdata, std::size_t size)
    {
        auto &memory = *static_cast<ParserMemory *>(userdata);
        const RtfReaderInterruptCheck &check = memory.interrupt_;
        if (++memory.allocations_ % kAllocationsPerPoll == 0 && check.is_pending != nullptr &&
            check.is_pending(check.context))
            memory.Escape(ParseEnd::kInterrupted);
        if (size > memory.budget_ - memory.used_)
            memory.Escape(ParseEnd::kOverBudget);
        auto *block = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + size));
        if (block == nullptr)
            memory.Escape(ParseEnd::kOutOfMemory);
        block->size = size;
        block->previous = &memory.blocks_;
        block->next = memory.blocks_.next;
        memory.blocks_.next->previous = block;
        memory.blocks_.next = block;
        memory.used_ += size;
        return block + 1;
    }
    static void Deallocate(void *userdata, void *pointer)
    {
        if (pointer == nullptr)
            return;
        auto &memory = *static_cast<ParserMemory *>(userdata);
        BlockHeader *block = static_cast<BlockHeader *>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        memory.used_ -= block->size;
        std::free(block);
    }

    ParseEnd End() const noexcept { return end_; }
    std::jmp_buf &EscapeTarget() noexcept { return escape_; }

private:
    [[noreturn]] void Escape(ParseEnd end)
    {
        end_ = end;
        std::longjmp(escape_, 1);
    }

    BlockHeader blocks_{};
    std::size_t used_ = 0;
    const std::size_t budget_;
    std::uint32_t allocations_ = 0;
    const RtfReaderInterruptCheck interrupt_;
    std::jmp_buf escape_;
    ParseEnd end_ = ParseEnd::kParsed;
};

// The parse, or nullptr when the allocator ended it. Nothing in this frame
// has a destructor and the parser's frames are C, so the allocator's jump
// back here skips no destructor; the blocks the parser held stay in the
// list, which the caller's ParserMemory frees.
GumboOutput *Parse(ParserMemory &memory, std::string_view html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = ParserMemory::Allocate;
    options.deallocator = ParserMemory::Deallocate;
    options.userdata = &memory;
    options.max_errors = 0;
    if (setjmp(memory.EscapeTarget()) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, html.data(), html.size());
}

// What an element of the original is to the rendering.
enum class Role : std::uint8_t {
    kContent,    // its content alone, as for an element not named below
    kDropped,    // nothing of it
    kBlock,      // its content as blocks of their own
    kHeading,    // kBlock, a heading of its tag's level
    kMark,       // its content with an inline mark
    kLink,       // its content linked to its href, where that is allowed
    kLineBreak,  // a line break
    kList,       // a list of its items
    kItem,       // an item of a list
    kRow,        // a table row of its cells
    kCell,       // a table cell
    kPreformatted,
};

struct TagRole {
    GumboTag tag;
    Role role;
    unsigned mark = 0;  // kMark: which
};

constexpr TagRole kTagRoles[] = {
    {GUMBO_TAG_HEAD, Role::kDropped},
    {GUMBO_TAG_TITLE, Role::kDropped},
    {GUMBO_TAG_STYLE, Role::kDropped},
    {GUMBO_TAG_SCRIPT, Role::kDropped},
    {GUMBO_TAG_NOSCRIPT, Role::kDropped},
    {GUMBO_TAG_TEMPLATE, Role::kDropped},
    {GUMBO_TAG_IFRAME, Role::kDropped},
    {GUMBO_TAG_FRAME, Role::kDropped},
    {GUMBO_TAG_FRAMESET, Role::kDropped},
    {GUMBO_TAG_NOFRAMES, Role::kDropped},
    {GUMBO_TAG_NOEMBED, Role::kDropped},
    {GUMBO_TAG_OBJECT, Role::kDropped},
    {GUMBO_TAG_EMBED, Role::kDropped},
    {GUMBO_TAG_APPLET, Role::kDropped},
    {GUMBO_TAG_IMG, Role::kDropped},
    {GUMBO_TAG_IMAGE, Role::kDropped},
    {GUMBO_TAG_VIDEO, Role::kDropped},
    {GUMBO_TAG_AUDIO, Role::kDropped},
    {GUMBO_TAG_CANVAS, Role::kDropped},
    {GUMBO_TAG_MAP, Role::kDropped},
    {GUMBO_TAG_SVG, Role::kDropped},
    {GUMBO_TAG_MATH, Role::kDropped},
    {GUMBO_TAG_INPUT, Role::kDropped},
    {GUMBO_TAG_BUTTON, Role::kDropped},
    {GUMBO_TAG_SELECT, Role::kDropped},
    {GUMBO_TAG_DATALIST, Role::kDropped},
    {GUMBO_TAG_TEXTAREA, Role::kDropped},
    {GUMBO_TAG_KEYGEN, Role::kDropped},
    {GUMBO_TAG_OUTPUT, Role::kDropped},
    {GUMBO_TAG_PROGRESS, Role::kDropped},
    {GUMBO_TAG_METER, Role::kDropped},
    {GUMBO_TAG_BGSOUND, Role::kDropped},
    {GUMBO_TAG_RP, Role::kDropped},
    {GUMBO_TAG_BODY, Role::kBlock},
    {GUMBO_TAG_P, Role::kBlock},
    {GUMBO_TAG_DIV, Role::kBlock},
    {GUMBO_TAG_BLOCKQUOTE, Role::kBlock},
    {GUMBO_TAG_CENTER, Role::kBlock},
    {GUMBO_TAG_ADDRESS, Role::kBlock},
    {GUMBO_TAG_ARTICLE, Role::kBlock},
    {GUMBO_TAG_SECTION, Role::kBlock},
    {GUMBO_TAG_NAV, Role::kBlock},
    {GUMBO_TAG_ASIDE, Role::kBlock},
    {GUMBO_TAG_MAIN, Role::kBlock},
    {GUMBO_TAG_HEADER, Role::kBlock},
    {GUMBO_TAG_FOOTER, Role::kBlock},
    {GUMBO_TAG_HGROUP, Role::kBlock},
    {GUMBO_TAG_HR, Role::kBlock},
    {GUMBO_TAG_DL, Role::kBlock},
    {GUMBO_TAG_DT, Role::kBlock},
    {GUMBO_TAG_DD, Role::kBlock},
    {GUMBO_TAG_FIGURE, Role::kBlock},
    {GUMBO_TAG_FIGCAPTION, Role::kBlock},
    {GUMBO_TAG_FORM, Role::kBlock},
    {GUMBO_TAG_FIELDSET, Role::kBlock},
    {GUMBO_TAG_LEGEND, Role::kBlock},
    {GUMBO_TAG_DETAILS, Role::kBlock},
    {GUMBO_TAG_SUMMARY, Role::kBlock},
    {GUMBO_TAG_TABLE, Role::kBlock},
    {GUMBO_TAG_CAPTION, Role::kBlock},
    {GUMBO_TAG_H1, Role::kHeading},
    {GUMBO_TAG_H2, Role::kHeading},
    {GUMBO_TAG_H3, Role::kHeading},
    {GUMBO_TAG_H4, Role::kHeading},
    {GUMBO_TAG_H5, Role::kHeading},
    {GUMBO_TAG_H6, Role::kHeading},
    {GUMBO_TAG_B, Role::kMark, kBold},
    {GUMBO_TAG_STRONG, Role::kMark, kBold},
    {GUMBO_TAG_I, Role::kMark, kItalic},
    {GUMBO_TAG_EM, Role::kMark, kItalic},
    {GUMBO_TAG_CITE, Role::kMark, kItalic},
    {GUMBO_TAG_DFN, Role::kMark, kItalic},
    {GUMBO_TAG_VAR, Role::kMark, kItalic},
    {GUMBO_TAG_U, Role::kMark, kUnderline},
    {GUMBO_TAG_INS, Role::kMark, kUnderline},
    {GUMBO_TAG_S, Role::kMark, kStrike},
    {GUMBO_TAG_STRIKE, Role::kMark, kStrike},
    {GUMBO_TAG_DEL, Role::kMark, kStrike},
    {GUMBO_TAG_SUP, Role::kMark, kSuperscript},
    {GUMBO_TAG_SUB, Role::kMark, kSubscript},
    {GUMBO_TAG_A, Role::kLink},
    {GUMBO_TAG_BR, Role::kLineBreak},
    {GUMBO_TAG_UL, Role::kList},
    {GUMBO_TAG_OL, Role::kList},
    {GUMBO_TAG_MENU, Role::kList},
    {GUMBO_TAG_DIR, Role::kList},
    {GUMBO_TAG_LI, Role::kItem},
    {GUMBO_TAG_TR, Role::kRow},
    {GUMBO_TAG_TD, Role::kCell},
    {GUMBO_TAG_TH, Role::kCell},
    {GUMBO_TAG_PRE, Role::kPreformatted},
    {GUMBO_TAG_LISTING, Role::kPreformatted},
    {GUMBO_TAG_XMP, Role::kPreformatted},
    {GUMBO_TAG_PLAINTEXT, Role::kPreformatted},
};

struct RoleTable {
    std::array<TagRole, GUMBO_TAG_LAST + 1> by_tag{};
    constexpr RoleTable()
    {
        for (std::size_t tag = 0; tag < by_tag.size(); ++tag)
            by_tag[tag] = TagRole{static_cast<GumboTag>(tag), Role::kContent};
        for (const TagRole &entry : kTagRoles)
            by_tag[entry.tag] = entry;
    }
};
constexpr RoleTable kRoles;

const TagRole &RoleOf(const GumboElement &element)
{
    // SVG and MathML (and what an HTML tag name means inside them) are
    // foreign content: none of it is rendered.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return kRoles.by_tag[GUMBO_TAG_SVG];
    return kRoles.by_tag[element.tag <= GUMBO_TAG_LAST ? element.tag : GUMBO_TAG_UNKNOWN];
}

bool IsHtmlWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The href of a link, as a browser reads the attribute (white space at
// either end left out), when its target is allowed.
std::string_view AllowedHref(const GumboElement &element)
{
    const GumboAttribute *href = gumbo_get_attribute(&element.attributes, "href");
    if (href == nullptr)
        return {};
    std::string_view target(href->value);
    while (!target.empty() && IsHtmlWhiteSpace(target.front()))
        target.remove_prefix(1);
    while (!target.empty() && IsHtmlWhiteSpace(target.back()))
        target.remove_suffix(1);
    if (target.empty() || target.size() > kMaxLinkInstruction || !IsAllowedLinkTarget(target))
        return {};
    return target;
}

const GumboVector &ChildrenOf(const GumboNode &node)
{
    return node.type == GUMBO_NODE_DOCUMENT ? node.v.document.children : node.v.element.children;
}

// Walks the tree without recursion (a document may nest as deep as it is
// long) and hands the writer blocks, marks, links, lists and tables.
class TreeRenderer {
public:
    explicit TreeRenderer(HtmlWriter &writer) : writer_(writer) {}

    // Returns false when the writer's stop check ended the walk.
    bool Render(const GumboNode &document)
    {
        frames_.push_back(Frame{&document, 0, state_, Role::kContent});
        while (!frames_.empty() && !writer_.Full()) {
            Frame &frame = frames_.back();
            const GumboVector &children = ChildrenOf(*frame.node);
            if (frame.next_child == children.length) {
                Leave(frame);
                frames_.pop_back();
                continue;
            }
            const auto &child = *static_cast<const GumboNode *>(children.data[frame.next_child++]);
            if (writer_.PollWork(64))
                return false;
            switch (child.type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                Text(child.v.text.text);
                break;
            case GUMBO_NODE_ELEMENT:
                Enter(child);
                break;
            case GUMBO_NODE_DOCUMENT:
            case GUMBO_NODE_COMMENT:
            case GUMBO_NODE_TEMPLATE:
                break;
            }
        }
        EndBlock();
        return !writer_.Interrupted();
    }

private:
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
    struct Frame {
        const GumboNode *node;
        unsigned next_child;
        State saved;  // the state around the element, taken back when it ends
        Role role;
    };

    void Enter(const GumboNode &node)
    {
        const GumboElement &element = node.v.element;
        const TagRole &role = RoleOf(element);
        if (role.role == Role::kDropped)
            return;
        if (role.role == Role::kLineBreak) {
            Sync();
            writer_.LineBreak();
            has_content_ = true;
            after_space_ = true;
            return;
        }
        const State saved = state_;
        switch (role.role) {
        case Role::kContent:
        case Role::kDropped:
        case Role::kLineBreak:
            break;
        case Role::kBlock:
            EndBlock();
            break;
        case Role::kHeading:
            EndBlock();
            state_.heading = static_cast<std::uint8_t>(element.tag - GUMBO_TAG_H1 + 1);
            break;
        case Role::kPreformatted:
            EndBlock();
            state_.preformatted = true;
            break;
        case Role::kMark:
            state_.marks |= role.mark;
            break;
        case Role::kLink:
            if (const std::string_view href = AllowedHref(element); !href.empty())
                state_.link = writer_.AddLink(href);
            break;
        case Role::kList:
            EndBlock();
            if (state_.list_depth < kMaxListDepth) {
                ++state_.list_depth;
                state_.list_ordered = element.tag == GUMBO_TAG_OL;
                state_.list = ++lists_;
            }
            break;
        case Role::kItem:
            EndBlock();
            state_.item_depth = state_.list_depth;
            state_.item_ordered = state_.list_ordered;
            state_.item_list = state_.list;
            break;
        case Role::kRow:
            EndBlock();
            state_.row_depth = state_.cell_depth < kMaxTableDepth ? state_.cell_depth + 1 : 0;
            if (state_.row_depth != 0)
                DefineRow(element);
            break;
        case Role::kCell:
            EndBlock();
            if (state_.row_depth != 0) {
                state_.cell_depth = state_.row_depth;
                state_.heading = 0;
                state_.list_depth = state_.item_depth = 0;
            }
            break;
        }
        frames_.push_back(Frame{&node, 0, saved, role.role});
    }

    void Leave(const Frame &frame)
    {
        switch (frame.role) {
        case Role::kContent:
        case Role::kDropped:
        case Role::kLineBreak:
        case Role::kMark:
        case Role::kLink:
            break;
        case Role::kBlock:
        case Role::kHeading:
        case Role::kPreformatted:
        case Role::kList:
        case Role::kItem:
            EndBlock();
            break;
        case Role::kRow:
            EndBlock();
            if (state_.row_depth != 0)
                writer_.RowEnd(state_.row_depth);
            break;
        case Role::kCell:
            EndBlock();
            if (frame.saved.row_depth != 0)
                writer_.CellEnd(frame.saved.row_depth);
            break;
        }
        state_ = frame.saved;
    }

    // A row's cells are defined before its content, as RTF defines them.
    void DefineRow(const GumboElement &row)
    {
        writer_.RowDefinition(state_.row_depth);
        std::int32_t right_edge = 0;
        for (unsigned i = 0; i < row.children.length; ++i) {
            const auto &child = *static_cast<const GumboNode *>(row.children.data[i]);
            if (child.type == GUMBO_NODE_ELEMENT && RoleOf(child.v.element).role == Role::kCell) {
                right_edge += kCellWidth;
                writer_.CellDefinition(state_.row_depth, right_edge, 0);
            }
        }
    }

    // A run of white space is one space, written where the run begins, and
    // none at the start of a block, as a browser shows them; preformatted
    // text keeps its spaces and lines.
    void Text(const char *text)
    {
        piece_.clear();
        for (const char *p = text; *p != '\0'; ++p) {
            const char c = *p;
            if (state_.preformatted) {
                if (c == '\n') {
                    Flush();
                    Sync();
                    writer_.LineBreak();
                    has_content_ = true;
                } else if (c != '\r') {
                    piece_ += c;
                }
                continue;
            }
            if (IsHtmlWhiteSpace(c)) {
                if (after_space_ || (!has_content_ && piece_.empty()))
                    continue;
                piece_ += ' ';
                after_space_ = true;
                continue;
            }
            piece_ += c;
            after_space_ = false;
        }
        Flush();
    }

    void Flush()
    {
        if (piece_.empty())
            return;
        Sync();
        writer_.Text(piece_.data(), piece_.size());
        has_content_ = true;
        piece_.clear();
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
        if (has_content_)
            writer_.ParagraphEnd();
        has_content_ = false;
        after_space_ = false;
    }

    HtmlWriter &writer_;
    State state_;
    std::vector<Frame> frames_;
    std::string piece_;
    std::int32_t lists_ = 0;
    bool has_content_ = false;  // of the block being written
    bool after_space_ = false;  // the text written last ends in white space
};

}  // namespace

WrappedHtmlEnd RenderWrappedHtml(std::string_view original, HtmlWriter &writer,
                                 const RtfReaderInterruptCheck &interrupt)
{
    const std::size_t budget = original.size() > (SIZE_MAX - kParserBaseBytes) / kParserBytesPerByte
                                   ? SIZE_MAX
                                   : kParserBytesPerByte * original.size() + kParserBaseBytes;
    // The parser reads at most 4 GB; the budget refuses a longer one first.
    if (original.size() >= UINT32_MAX)
        return WrappedHtmlEnd::kOverBudget;
    ParserMemory memory(budget, interrupt);
    const GumboOutput *output = Parse(memory, original);
    switch (memory.End()) {
    case ParseEnd::kParsed:
        break;
    case ParseEnd::kOverBudget:
        return WrappedHtmlEnd::kOverBudget;
    case ParseEnd::kInterrupted:
        return WrappedHtmlEnd::kInterrupted;
    case ParseEnd::kOutOfMemory:
        throw std::bad_alloc();
    }
    TreeRenderer renderer(writer);
    return renderer.Render(*output->document) ? WrappedHtmlEnd::kRendered : WrappedHtmlEnd::kInterrupted;
}

}  // namespace rtf_html
