// rtf_to_text's text of a document that may be a mail body wrapping an
// original (wrapped_original.h): the original's text in place of the RTF's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtf/text/reader_types.h"
#include "rtf/text/rtf_to_text.h"

// The same contract as RtfToText, whose text it is for a document that
// wraps none and for any value that is not RTF. For a plain-text original,
// its text; for an HTML original, its text as a browser shows it (white
// space runs as one space, blocks and <br> ending lines, a cell's end a tab
// and a row's a line feed, scripts, styles and the other content the
// rendering leaves out left out), or the RTF's text when its parse would
// need more memory than its bound. Cut at max_chars as RtfToText cuts.
RtfToTextResult RtfMailBodyToText(const char *input, std::size_t length, std::int32_t max_chars, char *output,
                                  const RtfReaderOptions &options = {}, std::size_t output_capacity = 0) noexcept;
