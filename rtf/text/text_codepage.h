// Byte decoders for the code pages an RTF document can name, built from the
// C library's iconv and cached for the life of the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtf_text {

inline constexpr int kWindowsLatin1CodePage = 1252;

// What one byte means in a code page.
struct ByteMapping {
  enum Kind : std::uint8_t { kUnmapped, kCharacter, kLeadByte };
  Kind kind;
  std::uint8_t length;    // UTF-8 bytes of the character (kCharacter)
  char utf8[4];           // room for four, so that it can be copied whole
};

class CodePageDecoder {
 public:
  const ByteMapping &Map(unsigned char byte) const noexcept { return bytes_[byte]; }
  bool IsDoubleByte() const noexcept { return pair_converter_ != nullptr; }
  int CodePage() const noexcept { return code_page_; }

  // Converts a lead byte and its trail byte into UTF-8 in out (room for 6
  // bytes). Returns the bytes written, or 0 when the pair maps to nothing.
  std::size_t DecodePair(unsigned char lead, unsigned char trail, char *out) const noexcept;

 private:
  friend class CodePageCache;
  int code_page_ = 0;
  void *pair_converter_ = nullptr;  // iconv_t, kept open for double-byte pages
  ByteMapping bytes_[256] = {};
};

// The decoder for a Windows code page number (874, 932, 936, 949, 950,
// 1250 to 1258, 10000 for Mac Roman, ...). A page the C library cannot open
// decodes as Windows-1252; if even that is missing, bytes from 0x80 up are
// unmapped. Never fails, never throws. Not thread-safe: the cache is filled
// on first use from the one thread of a backend.
const CodePageDecoder &DecoderForCodePage(int code_page) noexcept;

// The code page that an RTF \fcharset number stands for, or 0 when the
// font uses the document's own code page (ANSI, default and symbol sets).
int CodePageForCharset(int charset) noexcept;

}  // namespace rtf_text
