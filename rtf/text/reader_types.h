// What a host gives the RTF reader and gets back from it, the same for every
// output on the reader (text, HTML, info) and every SQL function over them.
#pragma once

#include <cstdint>

namespace rtf_text {
class CodePageTable;
}

// How raw bytes from 0x80 up are read. kText: the document is text that was
// converted already, so a well-formed UTF-8 sequence is the character it
// encodes and only other bytes are code-page bytes. kBytes: the document's
// own bytes, so where the document names its code page (\ansicpg, \mac,
// \pc, \pca, or the font's \fcharset or \cpg) every raw byte is a byte of
// that page; where it names none, a well-formed UTF-8 sequence is still
// taken as UTF-8 and other bytes as Windows-1252.
enum class RtfInputForm : std::uint8_t { kText, kBytes };

// Lets the host stop a long reading: is_pending is called with context
// about every 64 KiB of input read; when it returns true the reading ends
// with RtfReaderStatus::kInterrupted. It must return normally (no
// exception, no longjmp). A null is_pending means no check.
struct RtfReaderInterruptCheck {
    bool (*is_pending)(void *context) = nullptr;
    void *context = nullptr;
};

struct RtfReaderOptions {
    RtfInputForm input = RtfInputForm::kText;
    RtfReaderInterruptCheck interrupt;
    // The decoders to use; nullptr means the process's own. Results do not
    // depend on which table is used or on what it held before.
    rtf_text::CodePageTable *code_pages = nullptr;
};

// How a reading ended. On anything but kOk the output is unusable.
enum class RtfReaderStatus : std::int32_t {
    kOk = 0,
    kOutOfMemory = 1,    // the working memory could not be had
    kInterrupted = 2,    // the interrupt check answered true
    kNoResultRoom = 3,   // the result needs more room than the host gives it
    kInternalError = 4,  // an unexpected exception
};
