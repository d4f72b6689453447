// Any input: no crash, no leak, valid UTF-8 without zero bytes, never past
// the promised bound. The first input byte picks the character limit, so
// the cut is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "rtf_to_text.h"
#include "utf8_check.h"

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
  const std::string_view text(output.data(), result.length);
  if (!IsValidUtf8(text) || text.find('\0') != std::string_view::npos) std::abort();
  return 0;
}
