/*
 * Finds by a first reading which kind of original the document wraps, if any, and takes one of
 * three paths. With none, RtfToText does the work; a plain-text original is read again straight
 * into the sink; an HTML original is recovered as source, parsed into a tree and walked. In the
 * walk, HtmlText turns elements into line, row and cell ends, while text nodes pass through
 * ShownText and come back by Piece. The paths that write here share one ending, which checks for
 * overflow before it gives a length.
 */
#include "rtf/wrapped/mail_body_text.h"

#include <new>
#include <string_view>

#include "rtf/common/utf8.h"
#include "rtf/text/reader.h"
#include "rtf/text/rtf_start.h"
#include "rtf/text/text_sink.h"
#include "rtf/wrapped/original_html.h"
#include "rtf/wrapped/original_output.h"
#include "rtf/wrapped/wrapped_original.h"

namespace rtf_wrapped {

namespace {

// The walk's interrupt check comes every this many nodes.
constexpr unsigned kNodesPerPoll = 4096;

// The text of an HTML original's tree, into the extractor's sink.
class HtmlText {
public:
    HtmlText(rtf_text::TextSink &sink, const RtfReaderInterruptCheck &interrupt) : sink_(sink), interrupt_(interrupt) {}

    bool Interrupted() const noexcept { return interrupted_; }

    bool Stop()
    {
        // The count comes first in the condition so that each node is counted: nodes 4096, 8192
        // and so on ask the check. Once set, interrupted_ stays set.
        if (++nodes_ % kNodesPerPoll == 0 && interrupt_.is_pending != nullptr &&
            interrupt_.is_pending(interrupt_.context))
            interrupted_ = true;
        // A cut sink ends the walk too but leaves interrupted_ false, so the text written so far
        // still becomes a result.
        return interrupted_ || sink_.Cut();
    }

    // On false the walk skips the element's children and never calls Leave for it, so a case that
    // needs its Leave must return true.
    bool Enter(const GumboElement &, const HtmlTagRole &role)
    {
        switch (role.role) {
        case HtmlRole::kDropped:
            return false;
        case HtmlRole::kLineBreak:
            // Goes through ShownText, which then drops white space right after the break and
            // counts the block as having content.
            shown_.LineBreak(*this);
            return false;
        case HtmlRole::kContent:
        case HtmlRole::kMark:
        case HtmlRole::kLink:
            break;
        case HtmlRole::kPreformatted:
            // A count, not a flag: after a pre nested in another closes, the outer one's text is
            // still preformatted.
            ++preformatted_;
            EndBlock();
            break;
        case HtmlRole::kBlock:
        case HtmlRole::kHeading:
        case HtmlRole::kList:
        case HtmlRole::kItem:
        case HtmlRole::kRow:
        case HtmlRole::kCell:
            EndBlock();
            break;
        }
        return true;
    }

    void Leave(const GumboElement &, const HtmlTagRole &role)
    {
        switch (role.role) {
        case HtmlRole::kContent:
        case HtmlRole::kDropped:
        case HtmlRole::kLineBreak:
        case HtmlRole::kMark:
        case HtmlRole::kLink:
            break;
        case HtmlRole::kPreformatted:
            --preformatted_;
            EndBlock();
            break;
        case HtmlRole::kBlock:
        case HtmlRole::kHeading:
        case HtmlRole::kList:
        case HtmlRole::kItem:
            EndBlock();
            break;
        case HtmlRole::kRow:
            EndBlock();
            sink_.RowEnd();
            break;
        case HtmlRole::kCell:
            // An empty cell writes no line break here, but its CellEnd still goes out and later
            // cells keep their column.
            EndBlock();
            sink_.CellEnd();
            break;
        }
    }

    // shown_ keeps its state between nodes: "a " and then " b" in the next node give "a b".
    void Text(const char *text) { shown_.Text(text, preformatted_ > 0, *this); }

    // ShownText's output, a character at a time for the sink's count.
    void Piece(std::string_view piece)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
        const unsigned char *const end = p + piece.size();
        // The bytes 61 C3 A9 62 become Ascii of one byte, Utf8 of two and Ascii of one.
        while (p < end) {
            const unsigned char *run_end = p;
            while (run_end < end && *run_end < 0x80)
                ++run_end;
            if (run_end != p) {
                sink_.Ascii(reinterpret_cast<const char *>(p), static_cast<std::size_t>(run_end - p));
                p = run_end;
                continue;
            }
            const std::size_t sequence = rtf_common::Utf8SequenceLength(p, end);
            if (sequence == 0) {
                // Only one byte is consumed, so the loop advances and a valid sequence right after
                // it is still found.
                sink_.CodePoint(rtf_common::kReplacementCharacter);
                ++p;
            } else {
                sink_.Utf8(reinterpret_cast<const char *>(p), sequence);
                p += sequence;
            }
        }
    }
    void LineBreak() { sink_.LineBreak(); }

    void Finish() { EndBlock(); }

private:
    void EndBlock()
    {
        // A div holding only a p with text gets one line break: leaving the p writes it and clears
        // the content flag, so leaving the div writes none.
        if (shown_.HasContent())
            sink_.LineBreak();
        shown_.BlockEnded();
    }

    rtf_text::TextSink &sink_;
    const RtfReaderInterruptCheck interrupt_;
    ShownText shown_;
    unsigned nodes_ = 0;
    int preformatted_ = 0;  // preformatted elements open
    bool interrupted_ = false;
};

static_assert(rtf_text::ReadsFormatting<OriginalOutput<rtf_text::TextSink>>);

RtfToTextResult Finished(rtf_text::TextSink &sink)
{
    if (sink.Overflowed())
        return RtfToTextResult{RtfReaderStatus::kNoResultRoom, 0};
    return RtfToTextResult{RtfReaderStatus::kOk, sink.Finish()};
}

}  // namespace

}  // namespace rtf_wrapped

RtfToTextResult RtfMailBodyToText(const char *input, std::size_t length, std::int32_t max_chars, char *output,
                                  const RtfReaderOptions &options, std::size_t output_capacity) noexcept
{
    using namespace rtf_wrapped;
    const RtfOriginal wrapping = ReadRtfOriginal(input, length, options, RtfOriginalPart::kWrappingOnly);
    if (wrapping.status != RtfReaderStatus::kOk)
        return RtfToTextResult{wrapping.status, 0};
    if (wrapping.wrapping == RtfWrapping::kNone)
        return RtfToText(input, length, max_chars, output, options, output_capacity);
    // Zero means the caller gives no size, and output must then hold RtfToTextBound(length).
    const std::size_t capacity = output_capacity != 0 ? output_capacity : RtfToTextBound(length);
    try {
        if (wrapping.wrapping == RtfWrapping::kText) {
            const auto *begin = reinterpret_cast<const unsigned char *>(input);
            const unsigned char *end = begin + length;
            OriginalOutput<rtf_text::TextSink> text(RtfOriginalPart::kText, output, capacity, max_chars);
            if (!rtf_text::Reader<OriginalOutput<rtf_text::TextSink>>(rtf_text::RtfStart(begin, end), end, text,
                                                                      options)
                     .Run())
                return RtfToTextResult{RtfReaderStatus::kInterrupted, 0};
            return Finished(text);
        }
        const RtfOriginal original = ReadRtfOriginal(input, length, options, RtfOriginalPart::kSource);
        if (original.status != RtfReaderStatus::kOk)
            return RtfToTextResult{original.status, 0};
        const ParsedHtml parsed(original.original, options.interrupt);
        switch (parsed.End()) {
        case HtmlParseEnd::kParsed:
            break;
        case HtmlParseEnd::kBeyondBounds:
            // The sink does not exist yet, so the fallback starts on an output this path has not
            // written to.
            return RtfToText(input, length, max_chars, output, options, output_capacity);
        case HtmlParseEnd::kInterrupted:
            return RtfToTextResult{RtfReaderStatus::kInterrupted, 0};
        }
        rtf_text::TextSink sink(output, capacity, max_chars);
        HtmlText text(sink, options.interrupt);
        WalkHtml(parsed.Document(), text);
        if (text.Interrupted())
            return RtfToTextResult{RtfReaderStatus::kInterrupted, 0};
        // Ends a block that still has content, as when a cut stopped the walk before its Leave.
        text.Finish();
        return Finished(sink);
    } catch (const std::bad_alloc &) {
        // The function is noexcept: an exception that left it would end the program, so it becomes
        // a status.
        return RtfToTextResult{RtfReaderStatus::kOutOfMemory, 0};
    } catch (...) {
        return RtfToTextResult{RtfReaderStatus::kInternalError, 0};
    }
}
