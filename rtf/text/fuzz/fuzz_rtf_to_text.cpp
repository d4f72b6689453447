// Any input: no crash, no leak, valid UTF-8 without zero bytes, never past
// the promised bound. The first input byte picks the character limit, so
// the cut is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rtf_to_text.h"

namespace {

bool IsValidUtf8(const unsigned char *p, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    const unsigned char lead = p[i];
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t size = 0;
    std::uint32_t value = 0;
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
    if (i + size > length) return false;
    for (std::size_t k = 1; k < size; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < minimum[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += size;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t max_chars = data[0] < 0x80 ? 0 : data[0] & 0x3F;
  const char *input = reinterpret_cast<const char *>(data + 1);
  const std::size_t length = size - 1;
  const std::size_t bound = RtfToTextBound(length);
  std::vector<char> output(bound);
  const RtfToTextResult result = RtfToText(input, length, max_chars, output.data());
  if (result.status != RtfToTextStatus::kOk) std::abort();
  if (result.length > bound) std::abort();
  if (!IsValidUtf8(reinterpret_cast<const unsigned char *>(output.data()), result.length)) std::abort();
  return 0;
}
