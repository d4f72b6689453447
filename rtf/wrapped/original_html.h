// The HTML original of a wrapped mail body as a tree: parsed as a browser
// parses it (gumbo's HTML5 tree builder), what each element is to a
// rendering of it, a walk over it and the text of its text nodes as a
// browser shows it. The renderings that stand on it (rtf_to_html's, the
// text of rtf_to_text) take the original's structure, never its markup.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/text/reader_types.h"

namespace rtf_wrapped {

// What an element of the original is to its rendering, as HTML or as text.
enum class HtmlRole : std::uint8_t {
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

enum class HtmlMark : std::uint8_t { kNone, kBold, kItalic, kUnderline, kStrike, kSuperscript, kSubscript };

struct HtmlTagRole {
    GumboTag tag;
    HtmlRole role;
    HtmlMark mark = HtmlMark::kNone;  // of a kMark
};

// Elements of SVG and MathML are foreign content: kDropped whatever their
// tag. An element this does not name is kContent. Left out whole: the
// head, scripts, styles, noscript, templates, frames, objects, images and
// media, forms' controls.
const HtmlTagRole &HtmlRoleOf(const GumboElement &element);

bool IsHtmlWhiteSpace(char c);

enum class HtmlParseEnd : std::uint8_t {
    kParsed,
    // Refused: the original's tags nest deeper than 512 elements (counted on
    // the tags before the parse, whose time grows with the nesting depth
    // times the tags), or the parse would need more memory than its bound
    // (16 bytes per byte of the original and 1 MiB).
    kBeyondBounds,
    kInterrupted,
};

// A parse of an original, whose memory is the C++ heap's, counted and given
// back at once when the object goes. The check is asked every 16 of the
// parser's allocations (it allocates for every token). Out of memory throws std::bad_alloc.
class ParsedHtml {
public:
    ParsedHtml(std::string_view html, const RtfReaderInterruptCheck &interrupt);
    ~ParsedHtml();
    ParsedHtml(const ParsedHtml &) = delete;
    ParsedHtml &operator=(const ParsedHtml &) = delete;

    HtmlParseEnd End() const noexcept { return end_; }
    // The document node, of kParsed.
    const GumboNode &Document() const noexcept { return *output_->document; }

    // The parser's memory, of original_html.cpp alone.
    class Memory;

private:
    std::unique_ptr<Memory> memory_;
    const GumboOutput *output_ = nullptr;
    HtmlParseEnd end_ = HtmlParseEnd::kParsed;
};

// Walks the tree in document order without recursion (a document may nest
// as deep as it is long). The visitor's Stop() is asked before each node
// and ends the walk when true; Enter(element, role) says whether the walk
// goes into the element, and only an element entered is left, with
// Leave(element, role); Text(text) takes a text node's UTF-8. Comments and
// templates are passed over.
template <typename Visitor>
void WalkHtml(const GumboNode &document, Visitor &visitor)
{
    struct Frame {
        const GumboNode *node;
        unsigned next_child;
    };
    std::vector<Frame> frames{{&document, 0}};
    while (!frames.empty()) {
        Frame &frame = frames.back();
        const GumboNode &node = *frame.node;
        const GumboVector &children =
            node.type == GUMBO_NODE_DOCUMENT ? node.v.document.children : node.v.element.children;
        if (frame.next_child == children.length) {
            frames.pop_back();
            if (node.type == GUMBO_NODE_ELEMENT)
                visitor.Leave(node.v.element, HtmlRoleOf(node.v.element));
            continue;
        }
        const auto &child = *static_cast<const GumboNode *>(children.data[frame.next_child++]);
        if (visitor.Stop())
            return;
        switch (child.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            visitor.Text(child.v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
            if (visitor.Enter(child.v.element, HtmlRoleOf(child.v.element)))
                frames.push_back(Frame{&child, 0});
            break;
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        }
    }
}

// The text of text nodes as a browser shows it: outside preformatted text a
// run of white space is one space, written where the run begins, and none
// at the start of a block; in it, spaces are kept and each line feed is a
// line break. Text goes to out.Piece(std::string_view), line breaks to
// out.LineBreak().
class ShownText {
public:
    template <typename Out>
    void Text(const char *text, bool preformatted, Out &out)
    {
        piece_.clear();
        for (const char *p = text; *p != '\0'; ++p) {
            const char c = *p;
            if (preformatted) {
                if (c == '\n') {
                    Flush(out);
                    LineBreak(out);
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
        Flush(out);
    }

    template <typename Out>
    void LineBreak(Out &out)
    {
        out.LineBreak();
        has_content_ = true;
        after_space_ = true;
    }

    // Whether the block being written has content; a block's end starts the
    // next afresh.
    bool HasContent() const noexcept { return has_content_; }
    void BlockEnded() noexcept { has_content_ = after_space_ = false; }

private:
    template <typename Out>
    void Flush(Out &out)
    {
        if (piece_.empty())
            return;
        out.Piece(piece_);
        has_content_ = true;
        piece_.clear();
    }

    std::string piece_;
    bool has_content_ = false;
    bool after_space_ = false;  // the text written last ends in white space
};

}  // namespace rtf_wrapped
