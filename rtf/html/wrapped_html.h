// The rendering of the HTML original that a mail body's RTF wraps: its
// structure, not its markup, is handed to the tree writer,
// so that what reaches the output is the writer's own markup, the same
// allow-list and the same escaping as for every other document.
#pragma once

#include <cstdint>
#include <string_view>

#include "rtf/html/html_writer.h"
#include "rtf/text/reader_types.h"

namespace rtf_html {

enum class WrappedHtmlEnd : std::uint8_t {
    kRendered,
    kBeyondBounds,  // the original is beyond the parse's bounds: nothing was written
    kInterrupted,
};

// Renders the original (rtf/wrapped/original_html.h parses it): paragraphs
// and the other blocks, headings, bold, italic, underline, strike,
// superscript and subscript, links with allowed targets, lists, tables and
// line breaks; what the parse's roles leave out is left out whole, any other
// element gives its content. Out of memory throws std::bad_alloc.
WrappedHtmlEnd RenderWrappedHtml(std::string_view original, HtmlWriter &writer,
                                 const RtfReaderInterruptCheck &interrupt);

}  // namespace rtf_html
