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

#include "rtf_to_text.h"

// The most bytes RtfToHtml writes for an input of input_length bytes:
// sixteen per input byte and 4 KiB. A document whose rendering would need
// more (only a contrived one does) is rendered up to that point, with every
// element still closed. Saturates at SIZE_MAX.
std::size_t RtfToHtmlLimit(std::size_t input_length) noexcept;

enum class RtfToHtmlStatus : std::int32_t {
    kOk = 0,
    kOutOfMemory = 1,    // working memory could not be had
    kInterrupted = 2,    // the interrupt check asked to stop
    kNoResultRoom = 3,   // allocate_result gave no room for the result
    kInternalError = 4,  // an unexpected exception
};

struct RtfToHtmlCallbacks {
    // Asked about every 64 KiB of input; returning true stops the rendering.
    // It must return normally (no exception, no longjmp).
    bool (*stop)(void *context);
    // Gives room for the finished result of `length` bytes, or nullptr.
    char *(*allocate_result)(void *context, std::size_t length);
    void *context;
};

struct RtfToHtmlResult {
    RtfToHtmlStatus status;
    char *html;          // from allocate_result (kOk only)
    std::size_t length;  // bytes of UTF-8 at html, no terminating zero
};

// Renders length bytes of input. An input that does not begin with "{\rtf"
// after leading white space is plain text: escaped, each line feed a <br>,
// blank lines between paragraphs. Any document gives a result: malformed
// RTF renders what was read. `form` says how the reader takes raw bytes
// from 0x80 up, as for RtfToText: kText for a document that is database
// text, kBytes for one stored as bytes, read by the code page it names.
// `styled` adds the document's look as inline style attributes: character
// colours, sizes and fonts, paragraph indents and spacing, the stylesheet's
// formatting, and one wrapping <div> of the document's defaults. Without it
// the rendering is the structure alone. Plain text is the same either way.
RtfToHtmlResult RtfToHtml(const char *input, std::size_t length, const RtfToHtmlCallbacks &callbacks,
                          RtfToTextInput form = RtfToTextInput::kText, bool styled = false) noexcept;
