// Plain text of an RTF document, faithful to its Unicode characters: \uN
// escapes, code pages named by \ansicpg and the font table, the special
// characters, and line and cell breaks. Written for a caller inside the
// database server: nothing is thrown, nothing the result depends on is kept
// between calls, and the caller provides the output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtf_text {
class CodePageTable;
}

// The most bytes RtfToText writes for an input of input_length bytes: three
// per input byte and the cut suffix. Saturates at SIZE_MAX.
std::size_t RtfToTextBound(std::size_t input_length) noexcept;

enum class RtfToTextStatus : std::int32_t {
    kOk = 0,
    kOutOfMemory = 1,    // the working memory could not be had; output unusable
    kInterrupted = 2,    // the interrupt check answered true; output unusable
    kTooLong = 3,        // the text needs more than output_capacity bytes
    kInternalError = 4,  // an unexpected exception; output unusable
};

struct RtfToTextResult {
    RtfToTextStatus status;
    std::size_t length;  // bytes of UTF-8 written to output (kOk only)
};

// How raw bytes from 0x80 up are read. kText: the document is text that was
// converted already, so a well-formed UTF-8 sequence is the character it
// encodes and only other bytes are code-page bytes. kBytes: the document's
// own bytes, so where the document names its code page (\ansicpg, \mac,
// \pc, \pca, or the font's \fcharset or \cpg) every raw byte is a byte of
// that page; where it names none, a well-formed UTF-8 sequence is still
// taken as UTF-8 and other bytes as Windows-1252.
enum class RtfToTextInput : std::uint8_t { kText, kBytes };

// Lets the host stop a long extraction: is_pending is called with context
// about every 64 KiB of input read; when it returns true the extraction
// ends with kInterrupted. It must return normally (no exception, no
// longjmp). A null is_pending means no check.
struct RtfToTextInterruptCheck {
    bool (*is_pending)(void *context) = nullptr;
    void *context = nullptr;
};

struct RtfToTextOptions {
    RtfToTextInput input = RtfToTextInput::kText;
    // Bytes of output; 0 means RtfToTextBound(length), which always suffices.
    // A smaller capacity ends with kTooLong a text that needs more than the
    // capacity less the room kept for the cut suffix (4 bytes).
    std::size_t output_capacity = 0;
    RtfToTextInterruptCheck interrupt;
    // The decoders to use; nullptr means the process's own. Results do not
    // depend on which table is used or on what it held before.
    rtf_text::CodePageTable *code_pages = nullptr;
};

// Converts length bytes of input into UTF-8 text written to output, which
// must have room for the output capacity; no terminating zero is written.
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
                          const RtfToTextOptions &options = {}) noexcept;
