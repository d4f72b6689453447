// A safe HTML rendering of an RTF document: an HTML5 fragment in UTF-8
// whose only markup is what the renderer writes (blocks, inline marks,
// links with allowed targets, lists, tables, pictures as data: URLs and
// footnotes), with every character of the document's text escaped. It
// stands on the text extractor's reader. Written for a caller inside the
// database server: nothing is thrown, no server header is needed, memory
// is the C++ heap's and is given back before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtf/text/reader_types.h"

// The most bytes RtfToHtml writes for an input of input_length bytes:
// sixteen per input byte and 4 KiB. A document whose rendering would need
// more (only a contrived one does) is rendered up to that point, with every
// element still closed. Saturates at SIZE_MAX.
std::size_t RtfToHtmlLimit(std::size_t input_length) noexcept;

// Gives room for the finished result of `length` bytes, or nullptr.
struct RtfResultRoom {
    char *(*allocate)(void *context, std::size_t length);
    void *context;
};

struct RtfToHtmlResult {
    RtfReaderStatus status;  // kNoResultRoom: the result room gave none
    char *html;              // from the result room (kOk only)
    std::size_t length;      // bytes of UTF-8 at html, no terminating zero
};

// Renders length bytes of input. An input that does not begin with "{\rtf"
// after leading white space is plain text: escaped, each line feed a <br>,
// blank lines between paragraphs. Any document gives a result: malformed
// RTF renders what was read. `styled` adds the document's look as inline
// style attributes: character colours, sizes and fonts, paragraph indents
// and spacing, the stylesheet's formatting, and one wrapping <div> of the
// document's defaults. Without it the rendering is the structure alone.
// Plain text is the same either way.
RtfToHtmlResult RtfToHtml(const char *input, std::size_t length, const RtfResultRoom &result_room,
                          const RtfReaderOptions &options = {}, bool styled = false) noexcept;
