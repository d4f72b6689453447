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

// The entry for a control word's letters, or nullptr.
const Keyword *FindKeyword(std::string_view name) noexcept;

}  // namespace rtf_text
