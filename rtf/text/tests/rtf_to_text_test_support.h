// Runs the extractor the way the SQL layer does: into a buffer of exactly
// the promised bound, checked for overruns and for valid UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rtf_to_text.h"

inline bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    if (lead >= 0xF5 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      value = (value << 6) | (byte & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < minimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

inline std::string Extract(std::string_view document, std::int32_t max_chars = 0, const RtfToTextOptions &options = {}) {
  const std::size_t bound = RtfToTextBound(document.size());
  constexpr std::size_t kGuard = 16;
  std::vector<char> buffer(bound + kGuard, '\x5A');
  const RtfToTextResult result = RtfToText(document.data(), document.size(), max_chars, buffer.data(), options);
  EXPECT_EQ(result.status, RtfToTextStatus::kOk);
  EXPECT_LE(result.length, bound);
  for (std::size_t i = bound; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '\x5A') << "wrote past the bound";
  std::string text(buffer.data(), result.length);
  EXPECT_TRUE(IsValidUtf8(text)) << text;
  EXPECT_EQ(text.find('\0'), std::string::npos);
  return text;
}

// The same, for a document stored as bytes.
inline std::string ExtractBytes(std::string_view document, std::int32_t max_chars = 0) {
  RtfToTextOptions options;
  options.input = RtfToTextInput::kBytes;
  return Extract(document, max_chars, options);
}
