#include "html_keywords.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "keyword_index.h"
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

// Open addressing over the entries, laid out when compiling; a quarter
// full, so that an unknown word (most words of real documents) ends after a
// probe or two.
constexpr std::size_t kSlotCount = 512;
static_assert(std::size(kEntries) * 4 <= kSlotCount);

constexpr std::size_t SlotOf(std::uint64_t packed, std::size_t length) {
  return static_cast<std::size_t>(((packed ^ length) * 0x9E3779B97F4A7C15ull) >> 55) % kSlotCount;
}

struct Slot {
  std::uint64_t packed = 0;
  std::int16_t entry = -1;
};

constexpr std::array<Slot, kSlotCount> kSlots = [] {
  constexpr auto layout = rtf_common::LayOutKeywordIndex<kSlotCount>(
      kEntries, [](const Entry &entry) { return SlotOf(rtf_text::PackKeyword(entry.name), entry.name.size()); });
  // Every slot is assigned, empty ones as Slot{} (see the text reader's table).
  std::array<Slot, kSlotCount> slots;
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const std::int16_t entry = layout.rowAt[slot];
    slots[slot] = entry >= 0 ? Slot{rtf_text::PackKeyword(kEntries[entry].name), entry} : Slot{};
  }
  return slots;
}();

}  // namespace

bool FindFormatWord(std::string_view name, std::uint64_t packed, FormatWord *word) noexcept {
  for (std::size_t slot = SlotOf(packed, name.size());; slot = (slot + 1) % kSlotCount) {
    const Slot &candidate = kSlots[slot];
    if (candidate.entry < 0) return false;
    if (candidate.packed != packed || kEntries[candidate.entry].name != name) continue;
    *word = kEntries[candidate.entry].word;
    return true;
  }
}

}  // namespace rtf_html
