/*
 * RtfToText turns a value into UTF-8 in the caller's buffer, by one of two paths: the reader when
 * RtfStart finds an opening brace, a validating copy otherwise. Both write to one sink, which
 * holds the capacity and the character limit, and both can be ended early by the host's interrupt
 * check. How the run ended then becomes the status, and the sink is asked for a length only after
 * a complete run without overflow.
 */
#include "rtf/text/rtf_to_text.h"

#include <new>

#include "rtf/common/cut_suffix.h"
#include "rtf/common/utf8.h"
#include "rtf/text/interrupt_poll.h"
#include "rtf/text/reader.h"
#include "rtf/text/rtf_start.h"
#include "rtf/text/text_codepage.h"
#include "rtf/text/text_sink.h"

namespace rtf_text {

namespace {

// The reader's output, of this file's own type: the reader instantiated for
// it has internal linkage, so that the compiler inlines its steps as it does
// for functions used once.
class TextOutput final : public TextSink {
public:
    using TextSink::TextSink;
};

// A value that is not RTF passes through, with bytes that are not UTF-8
// replaced so that the result is valid text.
void CopyPlainText(const unsigned char *p, const unsigned char *end, TextSink &sink, InterruptPoll &poll)
{
    while (p < end && !sink.Cut()) {
        if (poll.Poll(p))
            return;
        if (*p >= 0x80) {
            const std::size_t sequence = Utf8SequenceLength(p, end);
            if (sequence != 0) {
                sink.Utf8(reinterpret_cast<const char *>(p), sequence);
                p += sequence;
            } else {
                // One byte is consumed, so a valid character right after it survives. One byte in
                // gives three out, the factor RtfToTextBound allows for.
                sink.CodePoint(kReplacementCharacter);
                ++p;
            }
        } else if (*p == 0) {
            ++p;
        } else {
            const unsigned char *run_end = p + 1;
            // The run ends with the slice, so that a long stretch of ASCII still comes back to
            // Poll.
            const unsigned char *slice_end = poll.SliceEnd();
            while (run_end < slice_end && *run_end != 0 && *run_end < 0x80)
                ++run_end;
            sink.Ascii(reinterpret_cast<const char *>(p), static_cast<std::size_t>(run_end - p));
            p = run_end;
        }
    }
}

}  // namespace

}  // namespace rtf_text

std::size_t RtfToTextBound(std::size_t input_length) noexcept
{
    // Dividing the limit keeps the test itself from wrapping. For 100 bytes the bound is 3 * 100 +
    // 4 = 304.
    if (input_length > (SIZE_MAX - rtf_common::kCutSuffixLength) / 3)
        return SIZE_MAX;
    return 3 * input_length + rtf_common::kCutSuffixLength;
}

RtfToTextResult RtfToText(const char *input, std::size_t length, std::int32_t max_chars, char *output,
                          const RtfReaderOptions &options, std::size_t output_capacity) noexcept
{
    using namespace rtf_text;
    const std::size_t capacity = output_capacity != 0 ? output_capacity : RtfToTextBound(length);
    TextOutput sink(output, capacity, max_chars);
    const auto *begin = reinterpret_cast<const unsigned char *>(input);
    const unsigned char *end = begin + length;
    bool finished = false;
    try {
        if (const unsigned char *document = length == 0 ? nullptr : RtfStart(begin, end)) {
            finished = Reader<TextOutput>(document, end, sink, options).Run();
        } else {
            InterruptPoll poll(options.interrupt, begin, end);
            CopyPlainText(begin, end, sink, poll);
            finished = !poll.Interrupted();
        }
    } catch (const std::bad_alloc &) {
        return RtfToTextResult{RtfReaderStatus::kOutOfMemory, 0};
    } catch (...) {
        return RtfToTextResult{RtfReaderStatus::kInternalError, 0};
    }
    // Tested before overflow, so a run that was interrupted reports that even if the sink had
    // overflowed too.
    if (!finished)
        return RtfToTextResult{RtfReaderStatus::kInterrupted, 0};
    if (sink.Overflowed())
        return RtfToTextResult{RtfReaderStatus::kNoResultRoom, 0};
    return RtfToTextResult{RtfReaderStatus::kOk, sink.Finish()};
}
