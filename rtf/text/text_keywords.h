// The control words that the text extractor acts on. Every other control
// word changes nothing in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtf/common/keyword_index.h"

namespace rtf_text {

enum class KeywordAction : std::uint8_t {
    kCharacter,  // emits the character in `value`
    kLineBreak,  // paragraph, line, section and page ends
    kCellEnd,    // a tab between table cells
    kRowEnd,     // a line feed that replaces the row's last cell tab
    kSkipGroup,  // a destination whose text is not document text
    kFontTable,
    kUnicode,            // \uN
    kUnicodeSkipCount,   // \ucN
    kBinary,             // \binN: N raw bytes that are never text
    kHidden,             // \v and \v0
    kPlain,              // \plain: character formatting back to defaults
    kFont,               // \fN
    kDefaultFont,        // \deffN
    kDocumentCodePage,   // \ansicpgN
    kFixedCodePage,      // \ansi, \mac, \pc, \pca: the code page in `value`
    kFontCharset,        // \fcharsetN, inside the font table
    kFontCodePage,       // \cpgN, inside the font table
    kUnicodeAlternates,  // \upr: an ANSI text followed by its \ud form
    kUnicodeText,        // \ud
};

struct Keyword {
    std::string_view name;
    KeywordAction action;
    char32_t value;
    // The word can change the code page of the text after it (it selects a
    // font, or defines one, or names the document's page).
    bool chooses_code_page = false;
};

// The first eight letters of a name packed as the reader packs them from
// the input.
constexpr std::uint64_t PackKeyword(std::string_view name)
{
    return rtf_common::PackBytes(name.data(), name.size());
}

// The entry for a control word's letters, given with their PackKeyword, or
// nullptr.
const Keyword *FindKeyword(std::string_view name, std::uint64_t packed) noexcept;

}  // namespace rtf_text
