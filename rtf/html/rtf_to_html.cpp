/*
 * Turns one input buffer into an HTML fragment in room the caller supplies. Input that starts as
 * RTF goes to RenderDocument, which chooses between a wrapped original and the RTF itself; other
 * input goes line by line through RenderPlainText, as a wrapped plain-text original does. Output
 * gathers in one HtmlWriter bounded by RtfToHtmlLimit and is copied out only after Finish. An
 * interrupt shows either in a renderer's return value or in the writer's own flag, so RtfToHtml
 * tests both.
 */
#include "rtf/html/rtf_to_html.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "rtf/common/utf8.h"
#include "rtf/html/html_output.h"
#include "rtf/html/html_writer.h"
#include "rtf/html/wrapped_html.h"
#include "rtf/text/interrupt_poll.h"
#include "rtf/text/rtf_start.h"
#include "rtf/wrapped/wrapped_original.h"

namespace rtf_html {

namespace {

constexpr std::size_t kLimitPerByte = 16;
constexpr std::size_t kLimitBase = 4096;

// Plain text: lines joined by <br>, paragraphs apart at blank lines; bytes
// that are not UTF-8 become U+FFFD and zero bytes are dropped.
bool RenderPlainText(const unsigned char *p, const unsigned char *end, HtmlWriter &writer,
                     const RtfReaderInterruptCheck &interrupt)
{
    int line_feeds = 0;  // since the last text
    bool paragraph_has_text = false;
    std::string piece;
    rtf_text::InterruptPoll poll(interrupt, p, end);
    while (p < end && !writer.Full()) {
        // False means interrupted and nothing else; a writer that fills up ends the loop and still
        // returns true.
        if (poll.Poll(p))
            return false;
        const unsigned char byte = *p;
        if (byte == '\n' || byte == '\r') {
            // CR LF, LF and CR each end a line.
            p += byte == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
            ++line_feeds;
            continue;
        }
        // Breaks wait for the next text, so line ends at the very start or end of the input write
        // nothing. For a, LF, LF, b the count is 2 when b is reached: the paragraph ends and no
        // line break is written.
        if (paragraph_has_text && line_feeds == 1)
            writer.LineBreak();
        if (line_feeds >= 2) {
            writer.ParagraphEnd();
            paragraph_has_text = false;
        }
        line_feeds = 0;
        piece.clear();
        // The rest of a longer line follows on the next outer pass with line_feeds at 0, so no
        // break splits it. The size is tested before each append: a multi-byte character may end a
        // little past 4096 but is not cut.
        while (p < end && *p != '\n' && *p != '\r' && piece.size() < 4096) {
            if (*p < 0x80) {
                if (*p != 0)
                    piece += static_cast<char>(*p);
                ++p;
                continue;
            }
            const std::size_t sequence = rtf_common::Utf8SequenceLength(p, end);
            if (sequence != 0) {
                piece.append(reinterpret_cast<const char *>(p), sequence);
                p += sequence;
            } else {
                piece.append("\xEF\xBF\xBD");
                ++p;
            }
        }
        writer.Text(piece.data(), piece.size());
        paragraph_has_text = paragraph_has_text || !piece.empty();
    }
    return true;
}

// A document: the original it wraps, or its RTF. An HTML original whose
// parse would need more memory than its bound is rendered from the RTF.
RtfReaderStatus RenderDocument(const char *input, std::size_t length, const unsigned char *document, HtmlWriter &writer,
                               const RtfReaderOptions &options, bool styled)
{
    const RtfOriginal original = ReadRtfOriginal(input, length, options, RtfOriginalPart::kSource);
    if (original.status != RtfReaderStatus::kOk)
        return original.status;
    const auto *text = reinterpret_cast<const unsigned char *>(original.original.data());
    const auto *end = reinterpret_cast<const unsigned char *>(input) + length;
    bool finished = true;
    switch (original.wrapping) {
    case RtfWrapping::kText:
        finished = RenderPlainText(text, text + original.original.size(), writer, options.interrupt);
        break;
    case RtfWrapping::kHtml:
        switch (RenderWrappedHtml(original.original, writer, options.interrupt)) {
        case WrappedHtmlEnd::kRendered:
            break;
        case WrappedHtmlEnd::kInterrupted:
            finished = false;
            break;
        case WrappedHtmlEnd::kBeyondBounds:
            finished = RenderRtf(document, end, writer, options, styled);
            break;
        }
        break;
    case RtfWrapping::kNone:
        finished = RenderRtf(document, end, writer, options, styled);
        break;
    }
    return finished ? RtfReaderStatus::kOk : RtfReaderStatus::kInterrupted;
}

}  // namespace

}  // namespace rtf_html

std::size_t RtfToHtmlLimit(std::size_t input_length) noexcept
{
    using namespace rtf_html;
    // Dividing the headroom keeps this test itself from overflowing. An input of 100 bytes gives
    // 16 * 100 + 4096 = 5696.
    if (input_length > (SIZE_MAX - kLimitBase) / kLimitPerByte)
        return SIZE_MAX;
    return kLimitPerByte * input_length + kLimitBase;
}

RtfToHtmlResult RtfToHtml(const char *input, std::size_t length, const RtfResultRoom &result_room,
                          const RtfReaderOptions &options, bool styled) noexcept
{
    using namespace rtf_html;
    const auto *begin = reinterpret_cast<const unsigned char *>(input);
    const unsigned char *end = begin + length;
    try {
        // Declared outside the inner block so that the writer is destroyed before room for the
        // result is asked for.
        HtmlBuffer html;
        {
            HtmlWriter writer(RtfToHtmlLimit(length), length + length / 4);
            writer.SetStopCheck(options.interrupt.is_pending, options.interrupt.context);
            bool interrupted = false;
            if (const unsigned char *document = length == 0 ? nullptr : rtf_text::RtfStart(begin, end)) {
                const RtfReaderStatus status = RenderDocument(input, length, document, writer, options, styled);
                if (status != RtfReaderStatus::kOk && status != RtfReaderStatus::kInterrupted)
                    return RtfToHtmlResult{status, nullptr, 0};
                interrupted = status == RtfReaderStatus::kInterrupted;
            } else {
                interrupted = !RenderPlainText(begin, end, writer, options.interrupt);
            }
            if (interrupted || writer.Interrupted())
                return RtfToHtmlResult{RtfReaderStatus::kInterrupted, nullptr, 0};
            html = writer.Finish();
            // Finish can still ask the stop check while it writes, so the flag is read again after
            // it.
            if (writer.Interrupted())
                return RtfToHtmlResult{RtfReaderStatus::kInterrupted, nullptr, 0};
        }
        char *result = result_room.allocate(result_room.context, html.size());
        if (result == nullptr)
            return RtfToHtmlResult{RtfReaderStatus::kNoResultRoom, nullptr, 0};
        // A copy of up to a gigabyte: asked about interrupts between slices.
        constexpr std::size_t kSlice = 1 << 22;
        const RtfReaderInterruptCheck &check = options.interrupt;
        // With slices of 4 MiB, a 10 MiB result is copied as 4, 4 and 2, with a question before
        // the second and third. An interrupt here comes after the room was given; the returned
        // struct holds no pointer to it, so it stays with the caller's context.
        for (std::size_t done = 0; done < html.size(); done += kSlice) {
            if (done > 0 && check.is_pending != nullptr && check.is_pending(check.context))
                return RtfToHtmlResult{RtfReaderStatus::kInterrupted, nullptr, 0};
            std::memcpy(result + done, html.data() + done, std::min(kSlice, html.size() - done));
        }
        return RtfToHtmlResult{RtfReaderStatus::kOk, result, html.size()};
    } catch (const std::bad_alloc &) {
        // The function is noexcept, so an exception that got past these handlers would end the
        // process.
        return RtfToHtmlResult{RtfReaderStatus::kOutOfMemory, nullptr, 0};
    } catch (...) {
        return RtfToHtmlResult{RtfReaderStatus::kInternalError, nullptr, 0};
    }
}
