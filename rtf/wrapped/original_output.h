// The reader's output that recovers a wrapped mail body's original, over a
// target that takes the text kept (a string, the text extractor's sink).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "rtf/text/reader_output.h"
#include "rtf/wrapped/wrapped_original.h"

namespace rtf_wrapped {

using rtf_text::WordOutcome;

// The reader's output that hands its target the original: the text outside
// \htmlrtf spans and, for kSource, the contents of the htmltag groups, in the
// order the document holds them.
template <typename Target>
class OriginalOutput : public Target {
public:
    template <typename... TargetArguments>
    explicit OriginalOutput(RtfOriginalPart part, TargetArguments &&...arguments)
        : Target(std::forward<TargetArguments>(arguments)...), part_(part)
    {}

    RtfWrapping Wrapping() const noexcept { return wrapping_; }

    bool Cut() const noexcept { return cut_ || Target::Cut(); }

    // The fast loop writes only text that is kept.
    typename Target::DirectRoom Reserve() const noexcept
    {
        if (wrapping_ == RtfWrapping::kNone || !Kept())
            return {nullptr, 0};
        return Target::Reserve();
    }

    void Ascii(const char *text, std::size_t length)
    {
        if (Keeps())
            Target::Ascii(text, length);
    }
    void Utf8(const char *text, std::size_t length)
    {
        if (Keeps())
            Target::Utf8(text, length);
    }
    void Mapped(const char (&mapped)[4], std::size_t length)
    {
        if (Keeps())
            Target::Mapped(mapped, length);
    }
    void CodePoint(char32_t code_point)
    {
        if (Keeps())
            Target::CodePoint(code_point);
    }
    void LineBreak()
    {
        if (Keeps())
            Target::LineBreak();
    }
    void CellEnd()
    {
        if (Keeps())
            Target::CellEnd();
    }
    void RowEnd()
    {
        if (Keeps())
            Target::RowEnd();
    }

    void OpenGroup() { saved_.push_back(state_); }
    void CloseGroup()
    {
        if (saved_.empty())
            return;
        state_ = saved_.back();
        saved_.pop_back();
    }
    void Binary(const unsigned char *, std::size_t) noexcept {}

    WordOutcome Word(std::string_view name, std::uint64_t, std::int64_t parameter, bool has_parameter, bool after_star)
    {
        const bool on = !has_parameter || parameter != 0;
        if (name == "fromhtml" || name == "fromtext") {
            // Only a word of the document's own group, before its text.
            if (saved_.size() == 1 && wrapping_ == RtfWrapping::kNone && on) {
                wrapping_ = name == "fromhtml" ? RtfWrapping::kHtml : RtfWrapping::kText;
                cut_ = part_ == RtfOriginalPart::kWrappingOnly;
            }
            return WordOutcome::kHandled;
        }
        if (wrapping_ == RtfWrapping::kNone)
            return WordOutcome::kNotMine;
        if (name == "htmlrtf") {
            state_.rtf_only = on;
            return WordOutcome::kHandled;
        }
        if (name == "htmltag" && after_star) {
            state_.in_tag = true;
            state_.rtf_only = false;
            return WordOutcome::kReadDestination;
        }
        return WordOutcome::kNotMine;
    }

private:
    bool Kept() const noexcept { return state_.in_tag ? part_ == RtfOriginalPart::kSource : !state_.rtf_only; }

    // Whether text of the document belongs to the original. Text before any
    // wrapping word means the document wraps none: the reading ends.
    bool Keeps()
    {
        if (wrapping_ == RtfWrapping::kNone) {
            cut_ = true;
            return false;
        }
        return Kept();
    }

    struct GroupState {
        bool rtf_only = false;  // in an \htmlrtf span
        bool in_tag = false;    // in an htmltag group
    };

    const RtfOriginalPart part_;
    RtfWrapping wrapping_ = RtfWrapping::kNone;
    bool cut_ = false;
    GroupState state_;
    std::vector<GroupState> saved_;
};

}  // namespace rtf_wrapped
