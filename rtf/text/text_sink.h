// The output of the text extractor: UTF-8 written into the caller's buffer,
// counted in characters and cut at the caller's limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rtf/common/cut_suffix.h"
#include "rtf/common/utf8.h"
#include "rtf/text/copy_bytes.h"

namespace rtf_text {

class TextSink {
public:
    // capacity counts the bytes of text and suffix together; max_chars 0 or
    // less means no limit.
    TextSink(char *out, std::size_t capacity, std::int32_t max_chars) noexcept
        : begin_(out), out_(out),
          text_end_(out + (capacity > rtf_common::kCutSuffixLength ? capacity - rtf_common::kCutSuffixLength : 0)),
          chars_left_(max_chars > 0 ? static_cast<std::size_t>(max_chars) : SIZE_MAX)
    {}

    // Set once the limit is reached and more text was offered: nothing more
    // is written.
    bool Cut() const noexcept { return cut_; }

    // Set when the text needed more room than the capacity gave: the text is
    // incomplete and gets no suffix.
    bool Overflowed() const noexcept { return overflowed_; }

    // A run of ASCII bytes other than zero, one character each.
    void Ascii(const char *text, std::size_t length) noexcept
    {
        if (cut_)
            return;
        std::size_t take = length;
        if (take > chars_left_)
            take = chars_left_;
        if (take > static_cast<std::size_t>(text_end_ - out_)) {
            take = static_cast<std::size_t>(text_end_ - out_);
            overflowed_ = true;
        }
        CopyBytes(out_, text, take);
        out_ += take;
        chars_left_ -= take;
        last_ = kLastOther;
        if (take < length)
            cut_ = true;
    }

    // One character already in UTF-8 (1 to 6 bytes: a double-byte page may
    // map a pair of bytes to two characters, counted as one).
    void Utf8(const char *bytes, std::size_t length) noexcept { Put(bytes, length); }

    // One character of at most four UTF-8 bytes, from a source with four
    // readable bytes.
    void Mapped(const char (&utf8)[4], std::size_t length) noexcept
    {
        if (cut_)
            return;
        if (!Fits(length))
            return;
        // The room kept for the suffix past text_end_ takes the spare bytes.
        std::memcpy(out_, utf8, sizeof utf8);
        out_ += length;
        --chars_left_;
        last_ = kLastOther;
    }

    // Direct writing for a loop that keeps the write position in a register:
    // up to `characters` characters of at most four bytes each may be stored
    // from `out` on, each with a four-byte write, before Commit says how far
    // it got. None after the cut.
    struct DirectRoom {
        char *out;
        std::size_t characters;
    };
    DirectRoom Reserve() const noexcept
    {
        if (cut_)
            return {out_, 0};
        const std::size_t by_room = static_cast<std::size_t>(text_end_ - out_) / 4;
        return {out_, chars_left_ < by_room ? chars_left_ : by_room};
    }
    void Commit(char *out, std::size_t characters) noexcept
    {
        if (characters == 0)
            return;
        out_ = out;
        chars_left_ -= characters;
        last_ = kLastOther;
    }

    void CodePoint(char32_t code_point) noexcept
    {
        if (code_point == 0)
            return;  // text values cannot hold a zero byte
        char encoded[4];
        Put(encoded, rtf_common::EncodeUtf8(code_point, encoded));
    }

    void LineBreak() noexcept
    {
        CodePoint('\n');
        if (!cut_)
            last_ = kLastLineBreak;
    }

    // The end of a table cell. A cell that ends with its own paragraph mark
    // gets the tab in place of that line feed.
    void CellEnd() noexcept
    {
        // After the cut the text written stays as it is.
        if (cut_)
            return;
        if (last_ == kLastLineBreak) {
            out_[-1] = '\t';
        } else {
            CodePoint('\t');
            if (cut_)
                return;
        }
        last_ = kLastCellTab;
    }

    // The end of a table row: the tab after its last cell becomes the line
    // feed, so rows do not end in a tab.
    void RowEnd() noexcept
    {
        if (cut_)
            return;
        if (last_ == kLastCellTab) {
            out_[-1] = '\n';
            last_ = kLastOther;
            return;
        }
        CodePoint('\n');
    }

    // The text written since the last call, for a reader that hands its text
    // on as it goes: the room is then used again from its start.
    std::string_view TakeWritten() noexcept
    {
        const std::string_view written(begin_, static_cast<std::size_t>(out_ - begin_));
        out_ = begin_;
        last_ = kLastOther;
        return written;
    }

    // Completes the text and returns its length in bytes.
    std::size_t Finish() noexcept
    {
        if (cut_ && !overflowed_) {
            std::memcpy(out_, rtf_common::kCutSuffix, rtf_common::kCutSuffixLength);
            out_ += rtf_common::kCutSuffixLength;
        }
        return static_cast<std::size_t>(out_ - begin_);
    }

private:
    // Whether one more character of `length` bytes may be written; if not,
    // the text is cut there, at the limit or for want of room.
    bool Fits(std::size_t length) noexcept
    {
        if (chars_left_ != 0 && length <= static_cast<std::size_t>(text_end_ - out_))
            return true;
        cut_ = true;
        if (chars_left_ != 0)
            overflowed_ = true;
        return false;
    }

    void Put(const char *bytes, std::size_t length) noexcept
    {
        if (cut_)
            return;
        if (!Fits(length))
            return;
        std::memcpy(out_, bytes, length);
        out_ += length;
        --chars_left_;
        last_ = kLastOther;
    }

    char *begin_;
    char *out_;
    char *text_end_;
    std::size_t chars_left_;
    bool cut_ = false;
    bool overflowed_ = false;
    // What the last byte written was, for the cell and row ends.
    enum LastWritten : std::uint8_t { kLastOther, kLastLineBreak, kLastCellTab };
    LastWritten last_ = kLastOther;
};

}  // namespace rtf_text
