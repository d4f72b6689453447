#include "rtf/info/rtf_info.h"

#include <cstring>
#include <memory>
#include <new>

#include "rtf/converter/rtf_converter.h"
#include "rtf/info/info_collector.h"
#include "rtf/text/reader.h"
#include "rtf/text/rtf_start.h"
#include "rtf/text/rtf_to_text.h"
#include "rtf/text/text_sink.h"

namespace {

// The collector as an output of the text extractor's reader. Text goes
// into the room of a TextSink, as the extractor writes it, and is handed on
// (or dropped, outside the groups the collector asks for) before each group
// and control word and at each slice end of the reader's interrupt check, so
// that the room holds one slice's text at most.
class InfoOutput final : public rtf_text::TextSink {
public:
    InfoOutput(char *room, std::size_t capacity, rtf_info::InfoCollector &collector)
        : TextSink(room, capacity, 0), collector_(collector)
    {}

    void OpenGroup()
    {
        HandOnText();
        collector_.GroupOpened();
    }
    void CloseGroup()
    {
        HandOnText();
        collector_.GroupClosed();
    }
    void Binary(const unsigned char *, std::size_t) {}
    rtf_text::WordOutcome Word(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter,
                               bool after_star)
    {
        HandOnText();
        return collector_.ControlWord(name, packed, parameter, has_parameter, after_star)
                   ? rtf_text::WordOutcome::kReadDestination
                   : rtf_text::WordOutcome::kNotMine;
    }
    void Finish() { HandOnText(); }

    void HandOnText()
    {
        const std::string_view text = TakeWritten();
        if (!text.empty() && collector_.WantsText())
            collector_.Text(text);
    }

private:
    rtf_info::InfoCollector &collector_;
};
static_assert(rtf_text::ReadsFormatting<InfoOutput>);

// The reader's interrupt check, asked at each slice end: the text of the
// slice is handed on first.
struct SliceEnd {
    InfoOutput &output;
    RtfReaderInterruptCheck host;
};

bool HandOnAndCheck(void *context)
{
    SliceEnd &slice_end = *static_cast<SliceEnd *>(context);
    slice_end.output.HandOnText();
    return slice_end.host.is_pending != nullptr && slice_end.host.is_pending(slice_end.host.context);
}

// Reads the document into the collector; false when the interrupt check
// stopped it.
bool Collect(const unsigned char *document, const unsigned char *end, const RtfReaderOptions &options,
             rtf_info::InfoCollector &collector)
{
    // The room commits memory only as far as text is written between two
    // hand-ons.
    const std::size_t capacity = RtfToTextBound(static_cast<std::size_t>(end - document));
    const std::unique_ptr<char[]> room(new char[capacity]);
    InfoOutput output(room.get(), capacity, collector);
    SliceEnd slice_end{output, options.interrupt};
    RtfReaderOptions sliced = options;
    sliced.interrupt = {HandOnAndCheck, &slice_end};
    if (!rtf_text::Reader<InfoOutput>(document, end, output, sliced).Run())
        return false;
    output.Finish();
    return true;
}

// The converter's verdict on the document as convert_rtf1 and convert_rtf2
// hand it over: a copy that ends at the first zero byte, zeros after it.
// Its areas come from the system heap: the interrupt check never leaves by
// longjmp, so the converter always gives them back.
RtfReaderStatus JudgeConversion(const char *input, std::size_t length, const RtfReaderInterruptCheck &interrupt,
                                const RtfInfoConverterHost &converter, RtfInfo &info)
{
    constexpr std::size_t kConverterRoom = 5;
    if (length > SIZE_MAX - kConverterRoom)
        return RtfReaderStatus::kOutOfMemory;
    std::unique_ptr<char[]> copy(new char[length + kConverterRoom]);
    const std::size_t copied = strnlen(input, length);
    std::memcpy(copy.get(), input, copied);
    std::memset(copy.get() + copied, 0, length + kConverterRoom - copied);

    const std::uint64_t converted_length = length;
    const RtfConversionHost converter_host{{interrupt.is_pending, interrupt.context, 0},
                                           {nullptr, nullptr, nullptr},
                                           converter.encoding,
                                           converter.escape_forms};
    std::uint64_t fault_offset = 0;
    const std::int32_t code = ConvertRtf(copy.get(), converted_length, rtfNoLimit, converter_host, &fault_offset);
    switch (code) {
    case ecSuccess:
        info.converts = true;
        return RtfReaderStatus::kOk;
    case ecInterrupted:
        return RtfReaderStatus::kInterrupted;
    case ecNoMemoryForGroup:
    case ecNoMemoryForOutput:
        return RtfReaderStatus::kOutOfMemory;
    default:
        info.converts = false;
        info.convert_code = code;
        info.fault_offset = fault_offset;
        return RtfReaderStatus::kOk;
    }
}

}  // namespace

RtfReaderStatus ReadRtfInfo(const char *input, std::size_t length, const RtfReaderOptions &options,
                            const RtfInfoConverterHost &converter, RtfInfo &info, const RtfInfoLimits &limits) noexcept
{
    try {
        info = RtfInfo{};
        const auto *begin = reinterpret_cast<const unsigned char *>(input);
        if (const unsigned char *document = length == 0 ? nullptr : rtf_text::RtfStart(begin, begin + length)) {
            rtf_info::InfoCollector collector(limits);
            if (!Collect(document, begin + length, options, collector))
                return RtfReaderStatus::kInterrupted;
            collector.Finish(info);
            const RtfOriginal original = ReadRtfOriginal(input, length, options, RtfOriginalPart::kWrappingOnly);
            if (original.status != RtfReaderStatus::kOk)
                return original.status;
            info.wraps = original.wrapping;
        }
        if (converter.document != nullptr)
            return JudgeConversion(converter.document, converter.document_length, options.interrupt, converter, info);
        return JudgeConversion(input, length, options.interrupt, converter, info);
    } catch (const std::bad_alloc &) {
        return RtfReaderStatus::kOutOfMemory;
    }
}
