#include "rtf_info.h"

#include <cstring>
#include <memory>
#include <new>

#include "info_collector.h"
#include "rtf_converter.h"
#include "text_events.h"

namespace {

// The reader's events, handed to the collector.
class CollectorEvents final : public rtf_text::ReaderEvents {
 public:
  explicit CollectorEvents(rtf_info::InfoCollector &collector) : collector_(collector) {}
  void GroupOpened() override { collector_.GroupOpened(); }
  void GroupClosed() override { collector_.GroupClosed(); }
  void ControlWord(std::string_view name, std::int64_t parameter, bool has_parameter, bool starred) override {
    collector_.ControlWord(name, parameter, has_parameter, starred);
  }
  bool WantsText() const override { return collector_.WantsText(); }
  void Text(std::string_view utf8) override { collector_.Text(utf8); }

 private:
  rtf_info::InfoCollector &collector_;
};

// The converter's verdict on the document as convert_rtf1 and convert_rtf2
// hand it over: a copy that ends at the first zero byte, zeros after it.
// Its areas come from the system heap: the interrupt check never leaves by
// longjmp, so the converter always gives them back.
RtfInfoStatus JudgeConversion(const char *input, std::size_t length, const RtfInfoHost &host, RtfInfo &info) {
  constexpr std::size_t kConverterRoom = 5;
  if (length > SIZE_MAX - kConverterRoom) return RtfInfoStatus::kOutOfMemory;
  std::unique_ptr<char[]> copy(new char[length + kConverterRoom]);
  const std::size_t copied = strnlen(input, length);
  std::memcpy(copy.get(), input, copied);
  std::memset(copy.get() + copied, 0, length + kConverterRoom - copied);

  const std::uint64_t converted_length = length;
  const RtfConversionHost converter_host{{host.interrupt_check.is_pending, host.interrupt_check.context, 0},
                                         {nullptr, nullptr, nullptr},
                                         host.converter_encoding,
                                         host.converter_escape_forms};
  std::uint64_t fault_offset = 0;
  const std::int32_t code = ConvertRtf(copy.get(), converted_length, rtfNoLimit, converter_host, &fault_offset);
  switch (code) {
    case ecSuccess:
      info.converts = true;
      return RtfInfoStatus::kOk;
    case ecInterrupted: return RtfInfoStatus::kInterrupted;
    case ecNoMemoryForGroup:
    case ecNoMemoryForOutput: return RtfInfoStatus::kOutOfMemory;
    default:
      info.converts = false;
      info.convert_code = code;
      info.fault_offset = fault_offset;
      return RtfInfoStatus::kOk;
  }
}

}  // namespace

RtfInfoStatus ReadRtfInfo(const char *input, std::size_t length, RtfInputForm form, const RtfInfoHost &host,
                          RtfInfo &info) noexcept {
  try {
    info = RtfInfo{};
    rtf_info::InfoCollector collector;
    CollectorEvents events(collector);
    RtfToTextOptions options;
    options.input = form == RtfInputForm::kBytes ? RtfToTextInput::kBytes : RtfToTextInput::kText;
    options.interrupt = {host.interrupt_check.is_pending, host.interrupt_check.context};
    switch (rtf_text::ReadRtfEvents(input, length, options, events)) {
      case rtf_text::EventsRead::kNotRtf: break;
      case rtf_text::EventsRead::kRead: collector.Finish(info); break;
      case rtf_text::EventsRead::kInterrupted: return RtfInfoStatus::kInterrupted;
    }
    return JudgeConversion(input, length, host, info);
  } catch (const std::bad_alloc &) {
    return RtfInfoStatus::kOutOfMemory;
  }
}
