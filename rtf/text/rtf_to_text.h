// Plain text of an RTF document, faithful to its Unicode characters: \uN
// escapes, code pages named by \ansicpg and the font table, the special
// characters, and line and cell breaks. Written for a caller inside the
// database server: nothing is thrown, nothing the result depends on is kept
// between calls, and the caller provides the output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtf/text/reader_types.h"

// The most bytes RtfToText writes for an input of input_length bytes: three
// per input byte and the cut suffix. Saturates at SIZE_MAX.
std::size_t RtfToTextBound(std::size_t input_length) noexcept;

struct RtfToTextResult {
    RtfReaderStatus status;  // kNoResultRoom: the text needs more than the output capacity
    std::size_t length;      // bytes of UTF-8 written to output (kOk only)
};

// Converts length bytes of input into UTF-8 text written to output, which
// must have room for output_capacity bytes; no terminating zero is written.
// A capacity of 0 means RtfToTextBound(length), which always suffices; a
// smaller one ends with kNoResultRoom a text that needs more than the
// capacity less the room kept for the cut suffix (4 bytes).
// An input that does not begin with "{\rtf" after leading white space is
// plain text and is copied. max_chars > 0 keeps that many characters and
// appends " ..." when the text had more; 0 or less keeps all. Any document
// gives a result: malformed RTF yields the text read so far, and the result
// is always valid UTF-8 without zero bytes.
//
// Memory besides input and output: at most 4096 saved groups (12 bytes
// each) and a code page per font number (2 bytes each, up to 32768), whatever
// the input; the process's code page table holds at most 64 pages.
RtfToTextResult RtfToText(const char *input, std::size_t length, std::int32_t max_chars, char *output,
                          const RtfReaderOptions &options = {}, std::size_t output_capacity = 0) noexcept;
