#include "html_keywords.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text_keywords.h"

namespace rtf_html {

namespace {

using enum FormatWord;

struct Entry {
  std::string_view name;
  FormatWord word;
};

constexpr Entry kEntries[] = {
    {"b", kBold}, {"i", kItalic},
    {"ul", kUnderline}, {"uld", kUnderline}, {"uldash", kUnderline}, {"uldashd", kUnderline},
    {"uldashdd", kUnderline}, {"uldb", kUnderline}, {"ulhwave", kUnderline}, {"ulldash", kUnderline},
    {"ulth", kUnderline}, {"ulthd", kUnderline}, {"ulthdash", kUnderline}, {"ulthdashd", kUnderline},
    {"ulthdashdd", kUnderline}, {"ulthldash", kUnderline}, {"ululdbwave", kUnderline}, {"ulw", kUnderline},
    {"ulwave", kUnderline}, {"ulnone", kUnderlineNone},
    {"strike", kStrike}, {"striked", kStrikeDouble},
    {"super", kSuperscript}, {"sub", kSubscript}, {"nosupersub", kNoSuperSub}, {"up", kUp}, {"dn", kDown},
    {"plain", kPlain},
    {"pard", kParagraphDefaults}, {"ql", kAlignLeft}, {"qc", kAlignCenter}, {"qr", kAlignRight},
    {"qj", kAlignJustify}, {"qd", kAlignJustify}, {"s", kStyle}, {"outlinelevel", kOutlineLevel},
    {"line", kLine}, {"ls", kListNumber}, {"ilvl", kListLevel}, {"pnlvlblt", kNumberedBullet},
    {"pnlvlbody", kNumberedBody}, {"pnlvl", kNumberedLevel}, {"intbl", kInTable}, {"itap", kTableDepth},
    {"trowd", kRowDefaults}, {"cellx", kCellRight}, {"clmgf", kMergeFirst}, {"clmrg", kMergeNext},
    {"clvmgf", kVerticalMergeFirst}, {"clvmrg", kVerticalMergeNext}, {"nestcell", kNestedCell},
    {"nestrow", kNestedRow},
    {"list", kList}, {"listid", kListId}, {"listlevel", kListLevelDefinition}, {"levelnfc", kLevelFormat},
    {"levelnfcn", kLevelFormat}, {"listoverride", kListOverride},
    {"pngblip", kPng}, {"jpegblip", kJpeg}, {"emfblip", kOtherPicture}, {"macpict", kOtherPicture},
    {"pmmetafile", kOtherPicture}, {"wmetafile", kOtherPicture}, {"dibitmap", kOtherPicture},
    {"wbitmap", kOtherPicture}, {"picwgoal", kWidthGoal}, {"pichgoal", kHeightGoal},
    {"picscalex", kScaleX}, {"picscaley", kScaleY},
    {"field", kField}, {"fldinst", kFieldInstruction}, {"fldrslt", kFieldResult}, {"stylesheet", kStylesheet},
    {"listtable", kListTable}, {"listoverridetable", kListOverrideTable}, {"pict", kPicture},
    {"shppict", kShapePicture}, {"footnote", kFootnote}, {"pn", kNumbering},
    {"nesttableprops", kNestedTableProperties},
    {"listtext", kDropped}, {"pntext", kDropped}, {"pntxta", kDropped}, {"pntxtb", kDropped},
    {"nonshppict", kDropped}, {"nonesttables", kDropped},
};

struct Sorted {
  std::uint64_t packed;
  std::string_view name;
  FormatWord word;
};

// Sorted by the packed letters when compiling, for a binary search.
constexpr auto kSorted = [] {
  std::array<Sorted, std::size(kEntries)> sorted{};
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    sorted[i] = Sorted{rtf_text::PackKeyword(kEntries[i].name), kEntries[i].name, kEntries[i].word};
  }
  std::sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) {
    return a.packed != b.packed ? a.packed < b.packed : a.name < b.name;
  });
  return sorted;
}();

// Most control words of a document are none of these: a bit per hash of
// the packed letters turns nearly all of them away before the search.
constexpr std::size_t kFilterBits = 1024;
constexpr std::size_t FilterBit(std::uint64_t packed) {
  return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> 54) % kFilterBits;
}
constexpr auto kFilter = [] {
  std::array<std::uint64_t, kFilterBits / 64> filter{};
  for (const Sorted &entry : kSorted) filter[FilterBit(entry.packed) / 64] |= std::uint64_t{1} << (FilterBit(entry.packed) % 64);
  return filter;
}();

}  // namespace

bool FindFormatWord(std::string_view name, std::uint64_t packed, FormatWord *word) noexcept {
  const std::size_t bit = FilterBit(packed);
  if ((kFilter[bit / 64] >> (bit % 64) & 1u) == 0) return false;
  auto entry = std::lower_bound(kSorted.begin(), kSorted.end(), packed,
                                [](const Sorted &candidate, std::uint64_t key) { return candidate.packed < key; });
  for (; entry != kSorted.end() && entry->packed == packed; ++entry) {
    if (entry->name == name) {
      *word = entry->word;
      return true;
    }
  }
  return false;
}

}  // namespace rtf_html
