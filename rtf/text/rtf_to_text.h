// Plain text of an RTF document, faithful to its Unicode characters: \uN
// escapes, code pages named by \ansicpg and the font table, the special
// characters, and line and cell breaks. Written for a caller inside the
// database server: nothing is thrown, nothing is kept on the heap between
// calls, and the caller provides the output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes RtfToText writes for an input of input_length bytes: three
// per input byte and the cut suffix. Saturates at SIZE_MAX.
std::size_t RtfToTextBound(std::size_t input_length) noexcept;

enum class RtfToTextStatus : std::int32_t {
  kOk = 0,
  kOutOfMemory = 1,  // the working memory could not be had; output unusable
};

struct RtfToTextResult {
  RtfToTextStatus status;
  std::size_t length;  // bytes of UTF-8 written to output (kOk only)
};

// Converts length bytes of input into UTF-8 text written to output, which
// must have room for RtfToTextBound(length) bytes; no terminating zero is
// written. An input that does not begin with "{\rtf" after leading white
// space is plain text and is copied. max_chars > 0 keeps that many
// characters and appends " ..." when the text had more; 0 or less keeps
// all. Any document gives a result: malformed RTF yields the text read so
// far, and the result is always valid UTF-8 without zero bytes.
RtfToTextResult RtfToText(const char *input, std::size_t length, std::int32_t max_chars, char *output) noexcept;
