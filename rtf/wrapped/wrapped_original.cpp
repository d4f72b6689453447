/*
 * Rebuilds the wrapped original by running the text extractor's reader over the document with an
 * OriginalOutput as its output. That output works on a StringTarget, which appends UTF-8 straight
 * to the result's string. Once the run is over the output is asked for the wrapping, and a
 * document without one gives back no text. Interrupts and exceptions are turned into a status,
 * with partial text thrown away.
 */
#include "rtf/wrapped/wrapped_original.h"

#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "rtf/common/utf8.h"
#include "rtf/text/reader.h"
#include "rtf/text/rtf_start.h"
#include "rtf/wrapped/original_output.h"

namespace rtf_wrapped {

namespace {

// The original as a string: text a run or a character at a time (no room
// for the reader's fast loop).
class StringTarget {
public:
    // Keeps a reference, so the string must outlive the target.
    explicit StringTarget(std::string &original) : original_(original) {}

    bool Cut() const noexcept { return false; }
    struct DirectRoom {
        char *out;
        std::size_t characters;
    };
    DirectRoom Reserve() const noexcept { return {nullptr, 0}; }
    // Has nothing to do, since Reserve offers no room to write into.
    void Commit(char *, std::size_t) noexcept {}
    void Ascii(const char *text, std::size_t length) { original_.append(text, length); }
    void Utf8(const char *text, std::size_t length) { original_.append(text, length); }
    // Only the first `length` of the four bytes belong to the character.
    void Mapped(const char (&mapped)[4], std::size_t length) { original_.append(mapped, length); }
    // U+0000 is dropped to keep the promise of a result without zero bytes. Four bytes hold the
    // longest UTF-8 sequence; U+20AC, for example, takes three.
    void CodePoint(char32_t code_point)
    {
        if (code_point == 0)
            return;
        char encoded[4];
        original_.append(encoded, rtf_common::EncodeUtf8(code_point, encoded));
    }
    void LineBreak() { original_ += '\n'; }
    void CellEnd() { original_ += '\t'; }
    void RowEnd() { original_ += '\n'; }

private:
    std::string &original_;
};

static_assert(rtf_text::ReadsFormatting<OriginalOutput<StringTarget>>);

}  // namespace

}  // namespace rtf_wrapped

RtfOriginal ReadRtfOriginal(const char *input, std::size_t length, const RtfReaderOptions &options,
                            RtfOriginalPart part) noexcept
{
    using namespace rtf_wrapped;
    RtfOriginal result;
    const auto *begin = reinterpret_cast<const unsigned char *>(input);
    const unsigned char *end = begin + length;
    // The length is tested first so that RtfStart is not given an empty range. Empty input and
    // input that is not RTF both answer the default result: kOk, kNone and no text.
    const unsigned char *document = length == 0 ? nullptr : rtf_text::RtfStart(begin, end);
    if (document == nullptr)
        return result;
    try {
        OriginalOutput<StringTarget> output(part, result.original);
        if (!rtf_text::Reader<OriginalOutput<StringTarget>>(document, end, output, options).Run()) {
            // Replacing the whole result also drops the text collected up to the interrupt.
            result = RtfOriginal{RtfReaderStatus::kInterrupted, RtfWrapping::kNone, {}};
            return result;
        }
        result.wrapping = output.Wrapping();
        // Text may have been appended before it was clear that nothing is wrapped, so it is
        // cleared here.
        if (result.wrapping == RtfWrapping::kNone)
            result.original.clear();
    } catch (const std::bad_alloc &) {
        // The new result holds an empty string, which needs no allocation, so the handler cannot
        // run out of memory again.
        result = RtfOriginal{RtfReaderStatus::kOutOfMemory, RtfWrapping::kNone, {}};
    } catch (...) {
        result = RtfOriginal{RtfReaderStatus::kInternalError, RtfWrapping::kNone, {}};
    }
    return result;
}
