// ConvertRtf on any bytes, checked against a byte-at-a-time conversion. The first byte picks the limit: below 0x80 it is
// the limit itself, from 0xF0 up the next four bytes are the limit as a
// signed 32-bit number, otherwise there is no limit. The rest is the document.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "byte_at_a_time_conversion.h"
#include "rtf_converter.h"
#include "utf8_check.h"

namespace {

constexpr unsigned char roomMarker = 0xA5;

std::string_view AsText(const unsigned char *bytes, std::size_t length) {
  return {reinterpret_cast<const char *>(bytes), length};
}

// A control symbol made of a non-ASCII byte drops that byte alone, which can
// leave the rest of its sequence behind; such documents are not expected to
// give valid text.
bool HasBackslashBeforeNonAscii(const unsigned char *text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (text[i] == '\\' && text[i + 1] >= 0x80) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::int32_t limit = rtfNoLimit;
  std::size_t skip = 0;
  if (size > 0) {
    skip = 1;
    if (data[0] < 0x80) {
      limit = data[0];
    } else if (data[0] >= 0xF0 && size >= 5) {
      std::uint32_t raw;
      std::memcpy(&raw, data + 1, sizeof raw);
      limit = static_cast<std::int32_t>(raw);
      skip = 5;
    }
  }
  const unsigned char *document = data + skip;
  const std::uint64_t length = size - skip;

  const ByteAtATimeResult expected = ConvertByteAtATime(document, length, limit);

  std::vector<unsigned char> buffer(document, document + length);
  buffer.resize(length + 5, roomMarker);
  const std::vector<unsigned char> before = buffer;

  const std::int32_t code = ConvertRtf(reinterpret_cast<char *>(buffer.data()), length, limit);
  if (code != expected.code) std::abort();
  if (code != ecSuccess) {
    if (buffer != before) std::abort();
    return 0;
  }
  const void *zero = std::memchr(buffer.data(), 0, buffer.size());
  if (zero == nullptr) std::abort();
  const auto textLength = static_cast<std::size_t>(static_cast<const unsigned char *>(zero) - buffer.data());
  if (textLength > length + 4) std::abort();
  if (expected.text.compare(0, std::string::npos, reinterpret_cast<const char *>(buffer.data()), textLength) != 0) {
    std::abort();
  }
  if (IsValidUtf8(AsText(document, length)) && !HasBackslashBeforeNonAscii(document, length) &&
      !IsValidUtf8(AsText(buffer.data(), textLength))) {
    std::abort();
  }
  return 0;
}
