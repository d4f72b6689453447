// The original of a mail body that an RTF document wraps: the HTML or the
// plain text a mail program kept inside the RTF it wrote (\fromhtml1,
// \fromtext), with {\*\htmltag} groups holding the original's markup and
// \htmlrtf spans holding the RTF-only rendering that the original never
// had. Read through the text extractor's reader, so that its characters
// are decoded as the document's text is. Nothing is thrown; memory is the
// C++ heap's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtf/text/reader_types.h"

enum class RtfWrapping : std::uint8_t { kNone, kHtml, kText };

// What of the original a reading keeps.
enum class RtfOriginalPart : std::uint8_t {
    kWrappingOnly,  // nothing: the reading ends once the wrapping is known
    kSource,        // the original as written: for HTML, its markup and text
    kText,          // its text alone: for HTML, without the htmltag groups
};

struct RtfOriginal {
    RtfReaderStatus status = RtfReaderStatus::kOk;
    RtfWrapping wrapping = RtfWrapping::kNone;
    // UTF-8 without zero bytes, at most three bytes per input byte; empty
    // for kNone and kWrappingOnly. \par and \line are a line feed, \tab a
    // tab.
    std::string original;
};

// A document wraps an original when \fromhtml1 or \fromtext is a word of
// its own group before its first text; a document that is not RTF wraps
// none. For a document that wraps none the reading ends at its first text.
RtfOriginal ReadRtfOriginal(const char *input, std::size_t length, const RtfReaderOptions &options,
                            RtfOriginalPart part) noexcept;
