#include "rtf/wrapped/wrapped_original.h"

#include <new>
#include <string_view>
#include <vector>

#include "rtf/common/utf8.h"
#include "rtf/text/reader.h"
#include "rtf/text/rtf_start.h"

namespace rtf_wrapped {

namespace {

using rtf_text::WordOutcome;

// The reader's output that keeps the original: the text outside \htmlrtf
// spans and, for kSource, the contents of the htmltag groups, in the order
// the document holds them.
class OriginalOutput {
public:
    OriginalOutput(RtfOriginalPart part, std::string &original) : part_(part), original_(original) {}

    RtfWrapping Wrapping() const noexcept { return wrapping_; }

    bool Cut() const noexcept { return cut_; }

    // The fast loop is not used: text comes a run or a character at a time.
    struct Room {
        char *out;
        std::size_t characters;
    };
    Room Reserve() const noexcept { return {nullptr, 0}; }
    void Commit(char *, std::size_t) noexcept {}

    void Ascii(const char *text, std::size_t length) { Keep(text, length); }
    void Utf8(const char *text, std::size_t length) { Keep(text, length); }
    void Mapped(const char (&mapped)[4], std::size_t length) { Keep(mapped, length); }
    void CodePoint(char32_t code_point)
    {
        if (code_point == 0) {
            Keep("", 0);
            return;
        }
        char encoded[4];
        Keep(encoded, rtf_common::EncodeUtf8(code_point, encoded));
    }
    void LineBreak() { Keep("\n", 1); }
    void CellEnd() { Keep("\t", 1); }
    void RowEnd() { Keep("\n", 1); }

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
    // Text of the document: kept where it belongs to the original. Text
    // before any wrapping word means the document wraps none.
    void Keep(const char *text, std::size_t length)
    {
        if (wrapping_ == RtfWrapping::kNone) {
            cut_ = true;
            return;
        }
        if (state_.in_tag ? part_ != RtfOriginalPart::kSource : state_.rtf_only)
            return;
        original_.append(text, length);
    }

    struct GroupState {
        bool rtf_only = false;  // in an \htmlrtf span
        bool in_tag = false;    // in an htmltag group
    };

    const RtfOriginalPart part_;
    std::string &original_;
    RtfWrapping wrapping_ = RtfWrapping::kNone;
    bool cut_ = false;
    GroupState state_;
    std::vector<GroupState> saved_;
};

static_assert(rtf_text::ReadsFormatting<OriginalOutput>);

}  // namespace

}  // namespace rtf_wrapped

RtfOriginal ReadRtfOriginal(const char *input, std::size_t length, const RtfReaderOptions &options,
                            RtfOriginalPart part) noexcept
{
    using namespace rtf_wrapped;
    RtfOriginal result;
    const auto *begin = reinterpret_cast<const unsigned char *>(input);
    const unsigned char *end = begin + length;
    const unsigned char *document = length == 0 ? nullptr : rtf_text::RtfStart(begin, end);
    if (document == nullptr)
        return result;
    try {
        OriginalOutput output(part, result.original);
        if (!rtf_text::Reader<OriginalOutput>(document, end, output, options).Run()) {
            result = RtfOriginal{RtfReaderStatus::kInterrupted, RtfWrapping::kNone, {}};
            return result;
        }
        result.wrapping = output.Wrapping();
        if (result.wrapping == RtfWrapping::kNone)
            result.original.clear();
    } catch (const std::bad_alloc &) {
        result = RtfOriginal{RtfReaderStatus::kOutOfMemory, RtfWrapping::kNone, {}};
    } catch (...) {
        result = RtfOriginal{RtfReaderStatus::kInternalError, RtfWrapping::kNone, {}};
    }
    return result;
}
