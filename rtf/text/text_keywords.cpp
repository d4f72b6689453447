/*
 * Maps the letters of an RTF control word to the action the text extractor takes for it, with a
 * code point or code page number where the action needs one. One constant array holds the entries;
 * the length limit and the hash index are both computed from it during compilation, so a lookup
 * needs no setup and changes no state. A lookup rejects overlong names, probes the index with the
 * packed first eight letters, and compares any remaining letters before handing back an entry.
 */
#include "rtf/text/text_keywords.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace rtf_text {

namespace {

using enum KeywordAction;

// The third column depends on the action: a code point for kCharacter, a page number for
// kFixedCodePage, and 0 where the action uses no value. Rows that leave out the fourth column get
// false, so a new word that can change how later bytes decode must say true.
constexpr Keyword kKeywords[] = {
    {"aftncn", kSkipGroup, 0},
    {"aftnsep", kSkipGroup, 0},
    {"aftnsepc", kSkipGroup, 0},
    {"annotation", kSkipGroup, 0},
    {"ansi", kFixedCodePage, 1252, true},
    {"ansicpg", kDocumentCodePage, 0, true},
    {"atnauthor", kSkipGroup, 0},
    {"atnid", kSkipGroup, 0},
    {"author", kSkipGroup, 0},
    {"bin", kBinary, 0},
    {"bkmkend", kSkipGroup, 0},
    {"bkmkstart", kSkipGroup, 0},
    {"bullet", kCharacter, 0x2022},
    {"buptim", kSkipGroup, 0},
    {"cell", kCellEnd, 0},
    {"colortbl", kSkipGroup, 0},
    {"comment", kSkipGroup, 0},
    {"cpg", kFontCodePage, 0, true},
    {"creatim", kSkipGroup, 0},
    {"datastore", kSkipGroup, 0},
    {"deff", kDefaultFont, 0, true},
    {"do", kSkipGroup, 0},
    {"doccomm", kSkipGroup, 0},
    {"docvar", kSkipGroup, 0},
    {"emdash", kCharacter, 0x2014},
    {"emspace", kCharacter, 0x2003},
    {"endash", kCharacter, 0x2013},
    {"enspace", kCharacter, 0x2002},
    {"f", kFont, 0, true},
    {"fcharset", kFontCharset, 0, true},
    {"filetbl", kSkipGroup, 0},
    {"fldinst", kSkipGroup, 0},
    {"fonttbl", kFontTable, 0},
    {"footer", kSkipGroup, 0},
    {"footerf", kSkipGroup, 0},
    {"footerl", kSkipGroup, 0},
    {"footerr", kSkipGroup, 0},
    {"footnote", kSkipGroup, 0},
    {"ftncn", kSkipGroup, 0},
    {"ftnsep", kSkipGroup, 0},
    {"ftnsepc", kSkipGroup, 0},
    {"generator", kSkipGroup, 0},
    {"header", kSkipGroup, 0},
    {"headerf", kSkipGroup, 0},
    {"headerl", kSkipGroup, 0},
    {"headerr", kSkipGroup, 0},
    {"info", kSkipGroup, 0},
    {"keywords", kSkipGroup, 0},
    {"latentstyles", kSkipGroup, 0},
    {"ldblquote", kCharacter, 0x201C},
    {"line", kLineBreak, 0},
    {"listoverridetable", kSkipGroup, 0},
    {"listtable", kSkipGroup, 0},
    {"lquote", kCharacter, 0x2018},
    {"mac", kFixedCodePage, 10000, true},
    {"nestcell", kCellEnd, 0},
    {"nonshppict", kSkipGroup, 0},
    {"object", kSkipGroup, 0},
    {"operator", kSkipGroup, 0},
    {"page", kLineBreak, 0},
    {"par", kLineBreak, 0},
    {"pc", kFixedCodePage, 437, true},
    {"pca", kFixedCodePage, 850, true},
    {"pict", kSkipGroup, 0},
    {"plain", kPlain, 0, true},
    {"printim", kSkipGroup, 0},
    {"qmspace", kCharacter, 0x2005},
    {"rdblquote", kCharacter, 0x201D},
    {"revtbl", kSkipGroup, 0},
    {"revtim", kSkipGroup, 0},
    {"row", kRowEnd, 0},
    {"rquote", kCharacter, 0x2019},
    {"rsidtbl", kSkipGroup, 0},
    {"rxe", kSkipGroup, 0},
    {"sect", kLineBreak, 0},
    {"shppict", kSkipGroup, 0},
    {"stylesheet", kSkipGroup, 0},
    {"subject", kSkipGroup, 0},
    {"tab", kCharacter, '\t'},
    {"tc", kSkipGroup, 0},
    {"template", kSkipGroup, 0},
    {"themedata", kSkipGroup, 0},
    {"title", kSkipGroup, 0},
    {"txe", kSkipGroup, 0},
    {"u", kUnicode, 0},
    {"uc", kUnicodeSkipCount, 0},
    {"ud", kUnicodeText, 0},
    {"upr", kUnicodeAlternates, 0},
    {"userprops", kSkipGroup, 0},
    {"v", kHidden, 0},
    {"xe", kSkipGroup, 0},
    {"xmlnstbl", kSkipGroup, 0},
    {"zwj", kCharacter, 0x200D},
    {"zwnj", kCharacter, 0x200C},
};

// Open addressing over the entries, filled when compiling; a quarter full,
// so an unknown word (most words of real documents) ends after a probe or two.
constexpr std::size_t kSlotCount = 512;
// Allows at most 128 entries; one more stops the build until kSlotCount grows.
static_assert(std::size(kKeywords) * 4 <= kSlotCount);
// Comes to 17 with the present entries, from "listoverridetable".
constexpr std::size_t kLongestKeyword = [] {
    std::size_t longest = 0;
    for (const Keyword &keyword : kKeywords)
        longest = keyword.name.size() > longest ? keyword.name.size() : longest;
    return longest;
}();

constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kKeywords, [](const Keyword &keyword) { return keyword.name; });

}  // namespace

// `packed` must come from the same `name`: for names of up to eight letters the tail check below
// compares only lengths, so a mismatched pair could return the wrong entry.
const Keyword *FindKeyword(std::string_view name, std::uint64_t packed) noexcept
{
    if (name.size() > kLongestKeyword)
        return nullptr;
    const int row = rtf_common::FindPackedKeyword(kSlots, packed, name.size(), [&](int candidate) {
        // For "stylesheet" the packed value covers "styleshe", leaving "et" to compare here.
        // Testing the lengths first matters, because substr(8) throws on a shorter string and this
        // function is noexcept.
        const std::string_view keyword = kKeywords[candidate].name;
        // The packed letters settle names of up to eight.
        return keyword.size() == name.size() && (name.size() <= 8 || keyword.substr(8) == name.substr(8));
    });
    // Points into the constant array, so the result stays valid for the whole run and is not the
    // caller's to free.
    return row < 0 ? nullptr : &kKeywords[row];
}

}  // namespace rtf_text
