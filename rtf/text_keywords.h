// The control words that the text extractor acts on. Every other control
// word changes nothing in the text.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtf_text {

enum class KeywordAction : std::uint8_t {
  kCharacter,         // emits the character in `value`
  kLineBreak,         // paragraph, line, section and page ends
  kCellEnd,           // a tab between table cells
  kRowEnd,            // a line feed that replaces the row's last cell tab
  kSkipGroup,         // a destination whose text is not document text
  kFontTable,
  kUnicode,           // \uN
  kUnicodeSkipCount,  // \ucN
  kBinary,            // \binN: N raw bytes that are never text
  kHidden,            // \v and \v0
  kPlain,             // \plain: character formatting back to defaults
  kFont,              // \fN
  kDefaultFont,       // \deffN
  kDocumentCodePage,  // \ansicpgN
  kFixedCodePage,     // \ansi, \mac, \pc, \pca: the code page in `value`
  kFontCharset,       // \fcharsetN, inside the font table
  kFontCodePage,      // \cpgN, inside the font table
  kUnicodeAlternates, // \upr: an ANSI text followed by its \ud form
  kUnicodeText,       // \ud
};

struct Keyword {
  std::string_view name;
  KeywordAction action;
  char32_t value;
};

// FNV-1a, one letter at a time, so that the tokenizer hashes a control
// word while it reads it.
inline constexpr std::uint32_t kKeywordHashStart = 2166136261u;
constexpr std::uint32_t KeywordHashStep(std::uint32_t hash, char letter) {
  return (hash ^ static_cast<unsigned char>(letter)) * 16777619u;
}
constexpr std::uint32_t KeywordHash(std::string_view name) {
  std::uint32_t hash = kKeywordHashStart;
  for (const char letter : name) hash = KeywordHashStep(hash, letter);
  return hash;
}

// The entry for a control word's letters, given with their KeywordHash, or
// nullptr.
const Keyword *FindKeyword(std::string_view name, std::uint32_t hash) noexcept;

}  // namespace rtf_text
