// Any input, in either form: no crash, no leak, a result; JSON text that is
// valid UTF-8 without zero bytes; and, for input without bytes from 0x80 up,
// the same answer in both forms, which differ only in reading such bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "info_json.h"
#include "rtf_info.h"

namespace {

bool IsValidUtf8WithoutZero(const std::string &text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    std::size_t size = 1;
    std::uint32_t value = lead;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        value = lead & 0x1F;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        value = lead & 0x0F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        value = lead & 0x07;
      } else {
        return false;
      }
      if (i + size > text.size()) return false;
      for (std::size_t k = 1; k < size; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0) != 0x80) return false;
        value = (value << 6) | (byte & 0x3F);
      }
      const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (value < minimum[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    }
    i += size;
  }
  return true;
}

std::string JsonOf(const char *input, std::size_t length, RtfInputForm form) {
  RtfInfo info;
  if (ReadRtfInfo(input, length, form, {{nullptr, nullptr}, nullptr, nullptr}, info) != RtfInfoStatus::kOk) std::abort();
  std::string json = RtfInfoToJson(info);
  if (!IsValidUtf8WithoutZero(json)) std::abort();
  return json;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *input = reinterpret_cast<const char *>(data);
  const std::string as_text = JsonOf(input, size, RtfInputForm::kText);
  const std::string as_bytes = JsonOf(input, size, RtfInputForm::kBytes);
  bool ascii = true;
  for (std::size_t i = 0; i < size; ++i) ascii = ascii && data[i] < 0x80;
  if (ascii && as_text != as_bytes) std::abort();
  return 0;
}
