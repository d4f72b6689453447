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
    {"b", kBold},
    {"i", kItalic},
    {"ul", kUnderline},
    {"uld", kUnderline},
    {"uldash", kUnderline},
    {"uldashd", kUnderline},
    {"uldashdd", kUnderline},
    {"uldb", kUnderline},
    {"ulhwave", kUnderline},
    {"ulldash", kUnderline},
    {"ulth", kUnderline},
    {"ulthd", kUnderline},
    {"ulthdash", kUnderline},
    {"ulthdashd", kUnderline},
    {"ulthdashdd", kUnderline},
    {"ulthldash", kUnderline},
    {"ululdbwave", kUnderline},
    {"ulw", kUnderline},
    {"ulwave", kUnderline},
    {"ulnone", kUnderlineNone},
    {"strike", kStrike},
    {"striked", kStrikeDouble},
    {"super", kSuperscript},
    {"sub", kSubscript},
    {"nosupersub", kNoSuperSub},
    {"up", kUp},
    {"dn", kDown},
    {"plain", kPlain},
    {"pard", kParagraphDefaults},
    {"ql", kAlignLeft},
    {"qc", kAlignCenter},
    {"qr", kAlignRight},
    {"qj", kAlignJustify},
    {"qd", kAlignJustify},
    {"s", kStyle},
    {"outlinelevel", kOutlineLevel},
    {"line", kLine},
    {"ls", kListNumber},
    {"ilvl", kListLevel},
    {"pnlvlblt", kNumberedBullet},
    {"pnlvlbody", kNumberedBody},
    {"pnlvl", kNumberedLevel},
    {"intbl", kInTable},
    {"itap", kTableDepth},
    {"trowd", kRowDefaults},
    {"cellx", kCellRight},
    {"clmgf", kMergeFirst},
    {"clmrg", kMergeNext},
    {"clvmgf", kVerticalMergeFirst},
    {"clvmrg", kVerticalMergeNext},
    {"nestcell", kNestedCell},
    {"nestrow", kNestedRow},
    {"list", kList},
    {"listid", kListId},
    {"listlevel", kListLevelDefinition},
    {"levelnfc", kLevelFormat},
    {"levelnfcn", kLevelFormat},
    {"listoverride", kListOverride},
    {"field", kField},
    {"fldinst", kFieldInstruction},
    {"fldrslt", kFieldResult},
    {"stylesheet", kStylesheet},
    {"listtable", kListTable},
    {"listoverridetable", kListOverrideTable},
    {"pict", kPicture},
    {"shppict", kShapePicture},
    {"footnote", kFootnote},
    {"pn", kNumbering},
    {"nesttableprops", kNestedTableProperties},
    {"listtext", kDropped},
    {"pntext", kDropped},
    {"pntxta", kDropped},
    {"pntxtb", kDropped},
    {"nonshppict", kDropped},
    {"nonesttables", kDropped},
};

// Open addressing over the entries, laid out when compiling; a quarter
// full, so that an unknown word (most words of real documents) ends after a
// probe or two.
constexpr std::size_t kSlotCount = 512;
static_assert(std::size(kEntries) * 4 <= kSlotCount);

constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kEntries, [](const Entry &entry) { return entry.name; });

}  // namespace

bool FindFormatWord(std::string_view name, std::uint64_t packed, FormatWord *word) noexcept
{
    const int row = rtf_common::FindPackedKeyword(kSlots, packed, name.size(),
                                                  [&](int candidate) { return kEntries[candidate].name == name; });
    if (row < 0)
        return false;
    *word = kEntries[row].word;
    return true;
}

}  // namespace rtf_html
