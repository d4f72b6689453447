#include "text_codepage.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace rtf_text {

namespace {

// The iconv name of a Windows code page number.
void IconvName(int code_page, char *name, std::size_t size) {
  switch (code_page) {
    case 10000: std::snprintf(name, size, "MACINTOSH"); return;
    case 10029: std::snprintf(name, size, "MAC-CENTRALEUROPE"); return;
    case 1361: std::snprintf(name, size, "JOHAB"); return;
    case 20127: std::snprintf(name, size, "ASCII"); return;
    case 20866: std::snprintf(name, size, "KOI8-R"); return;
    case 21866: std::snprintf(name, size, "KOI8-U"); return;
    default: break;
  }
  if (code_page >= 28591 && code_page <= 28599) {
    std::snprintf(name, size, "ISO-8859-%d", code_page - 28590);
    return;
  }
  std::snprintf(name, size, "CP%d", code_page);
}

// Runs one conversion from a fresh converter state, flushing whatever a
// stateful page (Vietnamese composes base letters with accents) holds back.
// Returns the bytes written, or -1 for input the page does not map, -2 for
// input that is only the start of a character.
long Convert(iconv_t converter, const char *input, std::size_t input_length, char *out,
             std::size_t out_size) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in_copy[2] = {input[0], input_length > 1 ? input[1] : '\0'};
  char *in_pointer = in_copy;
  std::size_t in_left = input_length;
  char *out_pointer = out;
  std::size_t out_left = out_size;
  if (iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
    return errno == EINVAL ? -2 : -1;
  }
  if (iconv(converter, nullptr, nullptr, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
    return -1;
  }
  return static_cast<long>(out_size - out_left);
}

void SetCharacter(ByteMapping &mapping, const char *utf8, std::size_t length) {
  mapping.kind = ByteMapping::kCharacter;
  mapping.length = static_cast<std::uint8_t>(length);
  for (std::size_t i = 0; i < length; ++i) mapping.utf8[i] = utf8[i];
}

// ASCII as itself and every other byte unmapped: what is left when the C
// library offers not even Windows-1252.
void FillAsciiOnly(ByteMapping (&bytes)[256]) {
  for (int byte = 0; byte < 256; ++byte) {
    const char ascii = static_cast<char>(byte);
    if (byte < 0x80) {
      SetCharacter(bytes[byte], &ascii, 1);
    } else {
      bytes[byte] = ByteMapping{ByteMapping::kUnmapped, 0, {}};
    }
  }
}

}  // namespace

std::size_t CodePageDecoder::DecodePair(unsigned char lead, unsigned char trail, char *out) const noexcept {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char converted[16];
  const long written = Convert(static_cast<iconv_t>(pair_converter_), pair, 2, converted, sizeof converted);
  if (written <= 0 || written > 6) return 0;
  for (long i = 0; i < written; ++i) out[i] = converted[i];
  return static_cast<std::size_t>(written);
}

class CodePageCache {
 public:
  static const CodePageDecoder &Find(int code_page) noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      if (slots_[i].code_page == code_page) return *slots_[i].decoder;
    }
    const CodePageDecoder *decoder = Open(code_page);
    if (decoder != nullptr) return *decoder;
    return code_page == kWindowsLatin1CodePage ? AsciiOnly() : Find(kWindowsLatin1CodePage);
  }

 private:
  struct Slot {
    int code_page;
    const CodePageDecoder *decoder;  // a decoder of its own, or the fallback's
  };
  static constexpr std::size_t kSlots = 48;

  // Builds the decoder for a page not seen yet; nullptr means "use the
  // fallback" (the page is unknown to the C library, or the cache is full).
  static const CodePageDecoder *Open(int page) noexcept {
    if (count_ == kSlots) return nullptr;
    char name[32];
    IconvName(page, name, sizeof name);
    const iconv_t converter = iconv_open("UTF-8", name);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
      // Out of memory may pass; only a page the library lacks is remembered.
      if (errno == ENOMEM) return nullptr;
      const CodePageDecoder *fallback = page == kWindowsLatin1CodePage ? &AsciiOnly() : &Find(kWindowsLatin1CodePage);
      slots_[count_++] = Slot{page, fallback};
      return fallback;
    }
    CodePageDecoder &decoder = decoders_[count_];
    decoder.code_page_ = page;
    bool double_byte = false;
    for (int byte = 0; byte < 256; ++byte) {
      const char single = static_cast<char>(byte);
      char converted[16];
      const long written = Convert(converter, &single, 1, converted, sizeof converted);
      ByteMapping &mapping = decoder.bytes_[byte];
      if (written == -2) {
        mapping = ByteMapping{ByteMapping::kLeadByte, 0, {}};
        double_byte = true;
      } else if (written >= 1 && written <= 3) {
        SetCharacter(mapping, converted, static_cast<std::size_t>(written));
      } else {
        mapping = ByteMapping{ByteMapping::kUnmapped, 0, {}};
      }
    }
    if (double_byte) {
      decoder.pair_converter_ = converter;  // kept for the process lifetime
    } else {
      iconv_close(converter);
    }
    slots_[count_] = Slot{page, &decoder};
    ++count_;
    return &decoder;
  }

  static const CodePageDecoder &AsciiOnly() noexcept {
    if (!ascii_only_filled_) {
      FillAsciiOnly(ascii_only_.bytes_);
      ascii_only_filled_ = true;
    }
    return ascii_only_;
  }

  static inline Slot slots_[kSlots] = {};
  static inline CodePageDecoder decoders_[kSlots] = {};
  static inline std::size_t count_ = 0;
  static inline CodePageDecoder ascii_only_ = {};
  static inline bool ascii_only_filled_ = false;
};

const CodePageDecoder &DecoderForCodePage(int code_page) noexcept { return CodePageCache::Find(code_page); }

int CodePageForCharset(int charset) noexcept {
  switch (charset) {
    case 77: return 10000;   // Mac Roman
    case 128: return 932;    // Shift JIS
    case 129: return 949;    // Hangul
    case 130: return 1361;   // Johab
    case 134: return 936;    // GB2312 / GBK
    case 136: return 950;    // Big5
    case 161: return 1253;   // Greek
    case 162: return 1254;   // Turkish
    case 163: return 1258;   // Vietnamese
    case 177: return 1255;   // Hebrew
    case 178: return 1256;   // Arabic
    case 186: return 1257;   // Baltic
    case 204: return 1251;   // Cyrillic
    case 222: return 874;    // Thai
    case 238: return 1250;   // Eastern European
    case 254: return 437;    // PC 437
    case 255: return 850;    // OEM
    default: return 0;       // ANSI, default, symbol and unknown sets
  }
}

}  // namespace rtf_text
