#include "rtf/wrapped/original_html.h"

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <initializer_list>
#include <new>

namespace rtf_wrapped {

namespace {

// The parse's bound, counting each block with its header.
constexpr std::size_t kParserBytesPerByte = 16;
constexpr std::size_t kParserBaseBytes = std::size_t{1} << 20;
// The parser is asked about interrupts every this many allocations: it
// allocates for every token and node it makes, and a token may take time
// that grows with the nesting depth.
constexpr std::uint32_t kAllocationsPerPoll = 16;
constexpr std::size_t kMaxNesting = 512;

// Every block the parser holds is in one list, so that all of them are given
// back at once however the parse ended, and no recursion over the tree is
// needed to free it.
struct alignas(std::max_align_t) BlockHeader {
    BlockHeader *previous;
    BlockHeader *next;
    std::size_t size;
};

enum class ParseEnd : std::uint8_t { kParsed, kOverBudget, kInterrupted, kOutOfMemory };

}  // namespace

class ParsedHtml::Memory {
public:
    Memory(std::size_t budget, const RtfReaderInterruptCheck &interrupt) : budget_(budget), interrupt_(interrupt)
    {
        blocks_.previous = blocks_.next = &blocks_;
    }
    Memory(const Memory &) = delete;
    Memory &operator=(const Memory &) = delete;
    ~Memory()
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
        auto &memory = *static_cast<Memory *>(userdata);
        const RtfReaderInterruptCheck &check = memory.interrupt_;
        if (++memory.allocations_ % kAllocationsPerPoll == 0 && check.is_pending != nullptr &&
            check.is_pending(check.context))
            memory.Escape(ParseEnd::kInterrupted);
        const std::size_t room = memory.budget_ - memory.used_;
        if (room < sizeof(BlockHeader) || size > room - sizeof(BlockHeader))
            memory.Escape(ParseEnd::kOverBudget);
        auto *block = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + size));
        if (block == nullptr)
            memory.Escape(ParseEnd::kOutOfMemory);
        block->size = size;
        block->previous = &memory.blocks_;
        block->next = memory.blocks_.next;
        memory.blocks_.next->previous = block;
        memory.blocks_.next = block;
        memory.used_ += sizeof(BlockHeader) + size;
        return block + 1;
    }
    static void Deallocate(void *userdata, void *pointer)
    {
        if (pointer == nullptr)
            return;
        auto &memory = *static_cast<Memory *>(userdata);
        BlockHeader *block = static_cast<BlockHeader *>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        memory.used_ -= sizeof(BlockHeader) + block->size;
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

namespace {

// The parse, or nullptr when the allocator ended it. Nothing in this frame
// has a destructor and the parser's frames are C, so the allocator's jump
// back here skips no destructor; the blocks the parser held stay in the
// list, which the Memory frees.
GumboOutput *Parse(ParsedHtml::Memory &memory, std::string_view html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = ParsedHtml::Memory::Allocate;
    options.deallocator = ParsedHtml::Memory::Deallocate;
    options.userdata = &memory;
    options.max_errors = 0;
    if (setjmp(memory.EscapeTarget()) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, html.data(), html.size());
}

constexpr HtmlTagRole kHtmlTagRoles[] = {
    {GUMBO_TAG_HEAD, HtmlRole::kDropped},
    {GUMBO_TAG_TITLE, HtmlRole::kDropped},
    {GUMBO_TAG_STYLE, HtmlRole::kDropped},
    {GUMBO_TAG_SCRIPT, HtmlRole::kDropped},
    {GUMBO_TAG_NOSCRIPT, HtmlRole::kDropped},
    {GUMBO_TAG_TEMPLATE, HtmlRole::kDropped},
    {GUMBO_TAG_IFRAME, HtmlRole::kDropped},
    {GUMBO_TAG_FRAME, HtmlRole::kDropped},
    {GUMBO_TAG_FRAMESET, HtmlRole::kDropped},
    {GUMBO_TAG_NOFRAMES, HtmlRole::kDropped},
    {GUMBO_TAG_NOEMBED, HtmlRole::kDropped},
    {GUMBO_TAG_OBJECT, HtmlRole::kDropped},
    {GUMBO_TAG_EMBED, HtmlRole::kDropped},
    {GUMBO_TAG_APPLET, HtmlRole::kDropped},
    {GUMBO_TAG_IMG, HtmlRole::kDropped},
    {GUMBO_TAG_IMAGE, HtmlRole::kDropped},
    {GUMBO_TAG_VIDEO, HtmlRole::kDropped},
    {GUMBO_TAG_AUDIO, HtmlRole::kDropped},
    {GUMBO_TAG_CANVAS, HtmlRole::kDropped},
    {GUMBO_TAG_MAP, HtmlRole::kDropped},
    {GUMBO_TAG_SVG, HtmlRole::kDropped},
    {GUMBO_TAG_MATH, HtmlRole::kDropped},
    {GUMBO_TAG_INPUT, HtmlRole::kDropped},
    {GUMBO_TAG_BUTTON, HtmlRole::kDropped},
    {GUMBO_TAG_SELECT, HtmlRole::kDropped},
    {GUMBO_TAG_DATALIST, HtmlRole::kDropped},
    {GUMBO_TAG_TEXTAREA, HtmlRole::kDropped},
    {GUMBO_TAG_KEYGEN, HtmlRole::kDropped},
    {GUMBO_TAG_OUTPUT, HtmlRole::kDropped},
    {GUMBO_TAG_PROGRESS, HtmlRole::kDropped},
    {GUMBO_TAG_METER, HtmlRole::kDropped},
    {GUMBO_TAG_BGSOUND, HtmlRole::kDropped},
    {GUMBO_TAG_RP, HtmlRole::kDropped},
    {GUMBO_TAG_BODY, HtmlRole::kBlock},
    {GUMBO_TAG_P, HtmlRole::kBlock},
    {GUMBO_TAG_DIV, HtmlRole::kBlock},
    {GUMBO_TAG_BLOCKQUOTE, HtmlRole::kBlock},
    {GUMBO_TAG_CENTER, HtmlRole::kBlock},
    {GUMBO_TAG_ADDRESS, HtmlRole::kBlock},
    {GUMBO_TAG_ARTICLE, HtmlRole::kBlock},
    {GUMBO_TAG_SECTION, HtmlRole::kBlock},
    {GUMBO_TAG_NAV, HtmlRole::kBlock},
    {GUMBO_TAG_ASIDE, HtmlRole::kBlock},
    {GUMBO_TAG_MAIN, HtmlRole::kBlock},
    {GUMBO_TAG_HEADER, HtmlRole::kBlock},
    {GUMBO_TAG_FOOTER, HtmlRole::kBlock},
    {GUMBO_TAG_HGROUP, HtmlRole::kBlock},
    {GUMBO_TAG_HR, HtmlRole::kBlock},
    {GUMBO_TAG_DL, HtmlRole::kBlock},
    {GUMBO_TAG_DT, HtmlRole::kBlock},
    {GUMBO_TAG_DD, HtmlRole::kBlock},
    {GUMBO_TAG_FIGURE, HtmlRole::kBlock},
    {GUMBO_TAG_FIGCAPTION, HtmlRole::kBlock},
    {GUMBO_TAG_FORM, HtmlRole::kBlock},
    {GUMBO_TAG_FIELDSET, HtmlRole::kBlock},
    {GUMBO_TAG_LEGEND, HtmlRole::kBlock},
    {GUMBO_TAG_DETAILS, HtmlRole::kBlock},
    {GUMBO_TAG_SUMMARY, HtmlRole::kBlock},
    {GUMBO_TAG_TABLE, HtmlRole::kBlock},
    {GUMBO_TAG_CAPTION, HtmlRole::kBlock},
    {GUMBO_TAG_H1, HtmlRole::kHeading},
    {GUMBO_TAG_H2, HtmlRole::kHeading},
    {GUMBO_TAG_H3, HtmlRole::kHeading},
    {GUMBO_TAG_H4, HtmlRole::kHeading},
    {GUMBO_TAG_H5, HtmlRole::kHeading},
    {GUMBO_TAG_H6, HtmlRole::kHeading},
    {GUMBO_TAG_B, HtmlRole::kMark, HtmlMark::kBold},
    {GUMBO_TAG_STRONG, HtmlRole::kMark, HtmlMark::kBold},
    {GUMBO_TAG_I, HtmlRole::kMark, HtmlMark::kItalic},
    {GUMBO_TAG_EM, HtmlRole::kMark, HtmlMark::kItalic},
    {GUMBO_TAG_CITE, HtmlRole::kMark, HtmlMark::kItalic},
    {GUMBO_TAG_DFN, HtmlRole::kMark, HtmlMark::kItalic},
    {GUMBO_TAG_VAR, HtmlRole::kMark, HtmlMark::kItalic},
    {GUMBO_TAG_U, HtmlRole::kMark, HtmlMark::kUnderline},
    {GUMBO_TAG_INS, HtmlRole::kMark, HtmlMark::kUnderline},
    {GUMBO_TAG_S, HtmlRole::kMark, HtmlMark::kStrike},
    {GUMBO_TAG_STRIKE, HtmlRole::kMark, HtmlMark::kStrike},
    {GUMBO_TAG_DEL, HtmlRole::kMark, HtmlMark::kStrike},
    {GUMBO_TAG_SUP, HtmlRole::kMark, HtmlMark::kSuperscript},
    {GUMBO_TAG_SUB, HtmlRole::kMark, HtmlMark::kSubscript},
    {GUMBO_TAG_A, HtmlRole::kLink},
    {GUMBO_TAG_BR, HtmlRole::kLineBreak},
    {GUMBO_TAG_UL, HtmlRole::kList},
    {GUMBO_TAG_OL, HtmlRole::kList},
    {GUMBO_TAG_MENU, HtmlRole::kList},
    {GUMBO_TAG_DIR, HtmlRole::kList},
    {GUMBO_TAG_LI, HtmlRole::kItem},
    {GUMBO_TAG_TR, HtmlRole::kRow},
    {GUMBO_TAG_TD, HtmlRole::kCell},
    {GUMBO_TAG_TH, HtmlRole::kCell},
    {GUMBO_TAG_PRE, HtmlRole::kPreformatted},
    {GUMBO_TAG_LISTING, HtmlRole::kPreformatted},
    {GUMBO_TAG_XMP, HtmlRole::kPreformatted},
    {GUMBO_TAG_PLAINTEXT, HtmlRole::kPreformatted},
};

struct RoleTable {
    std::array<HtmlTagRole, GUMBO_TAG_LAST + 1> by_tag{};
    constexpr RoleTable()
    {
        for (std::size_t tag = 0; tag < by_tag.size(); ++tag)
            by_tag[tag] = HtmlTagRole{static_cast<GumboTag>(tag), HtmlRole::kContent};
        for (const HtmlTagRole &entry : kHtmlTagRoles)
            by_tag[entry.tag] = entry;
    }
};
constexpr RoleTable kRoles;

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (const std::string_view candidate : names) {
        if (SameName(name, candidate))
            return true;
    }
    return false;
}

bool IsTagNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether the elements that the original's tags open nest at most
// kMaxNesting deep. Not a parse (the parser's result alone is rendered):
// an estimate on the tags, generous to sloppy markup, so that an original
// the parser would take quadratic time over is refused before it starts.
// Start tags open an element but for void and self-closing ones; an end
// tag closes the nearest open element of its name and those inside it; a
// p, li, dt, dd, option, tr, td or th closes an open one of its name; the
// text of script, style, textarea, title and the like runs to its end tag;
// comments and declarations are passed over.
bool NestsWithinLimit(std::string_view html)
{
    std::vector<std::string_view> open;
    std::size_t i = 0;
    const auto close_to = [&open](std::string_view name) {
        for (std::size_t k = open.size(); k > 0; --k) {
            if (SameName(open[k - 1], name)) {
                open.resize(k - 1);
                return;
            }
        }
    };
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.compare(i, 4, "<!--") == 0) {
            i = html.find("-->", i + 4);
            if (i == std::string_view::npos)
                return true;
            i += 3;
            continue;
        }
        const bool end_tag = i + 1 < html.size() && html[i + 1] == '/';
        const std::size_t name_begin = i + (end_tag ? 2 : 1);
        std::size_t name_end = name_begin;
        while (name_end < html.size() && IsTagNameByte(html[name_end]))
            ++name_end;
        const std::size_t tag_end = html.find('>', name_end);
        if (tag_end == std::string_view::npos)
            return true;
        i = tag_end + 1;
        if (name_end == name_begin)
            continue;  // a declaration, a processing instruction or text
        const std::string_view name = html.substr(name_begin, name_end - name_begin);
        if (end_tag) {
            close_to(name);
            continue;
        }
        if (html[tag_end - 1] == '/' || IsOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                                       "keygen", "link", "meta", "param", "source", "track", "wbr"}))
            continue;
        if (IsOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})) {
            for (;;) {
                i = html.find("</", i);
                if (i == std::string_view::npos)
                    return true;
                i += 2;
                if (SameName(html.substr(i, name.size()), name))
                    break;
            }
            continue;
        }
        if (IsOneOf(name, {"p", "li", "dt", "dd", "option", "tr", "td", "th"}))
            close_to(name);
        open.push_back(name);
        if (open.size() > kMaxNesting)
            return false;
    }
    return true;
}

}  // namespace

const HtmlTagRole &HtmlRoleOf(const GumboElement &element)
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

ParsedHtml::ParsedHtml(std::string_view html, const RtfReaderInterruptCheck &interrupt)
{
    // The parser reads at most 4 GB.
    if (html.size() >= UINT32_MAX || html.size() > (SIZE_MAX - kParserBaseBytes) / kParserBytesPerByte ||
        !NestsWithinLimit(html)) {
        end_ = HtmlParseEnd::kBeyondBounds;
        return;
    }
    memory_ = std::make_unique<Memory>(kParserBytesPerByte * html.size() + kParserBaseBytes, interrupt);
    output_ = Parse(*memory_, html);
    switch (memory_->End()) {
    case ParseEnd::kParsed:
        break;
    case ParseEnd::kOverBudget:
        end_ = HtmlParseEnd::kBeyondBounds;
        break;
    case ParseEnd::kInterrupted:
        end_ = HtmlParseEnd::kInterrupted;
        break;
    case ParseEnd::kOutOfMemory:
        throw std::bad_alloc();
    }
}

ParsedHtml::~ParsedHtml() = default;

}  // namespace rtf_wrapped
