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
    {"uld", kUnderlineDotted},
    {"uldash", kUnderlineDashed},
    {"uldashd", kUnderlineDashed},
    {"uldashdd", kUnderlineDashed},
    {"uldb", kUnderlineDouble},
    {"ulhwave", kUnderlineWavy},
    {"ulldash", kUnderlineDashed},
    {"ulth", kUnderline},
    {"ulthd", kUnderlineDotted},
    {"ulthdash", kUnderlineDashed},
    {"ulthdashd", kUnderlineDashed},
    {"ulthdashdd", kUnderlineDashed},
    {"ulthldash", kUnderlineDashed},
    {"ululdbwave", kUnderlineWavy},
    {"ulw", kUnderline},
    {"ulwave", kUnderlineWavy},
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
    {"pngblip", kPng},
    {"jpegblip", kJpeg},
    {"emfblip", kOtherPicture},
    {"macpict", kOtherPicture},
    {"pmmetafile", kOtherPicture},
    {"wmetafile", kOtherPicture},
    {"dibitmap", kOtherPicture},
    {"wbitmap", kOtherPicture},
    {"picwgoal", kWidthGoal},
    {"pichgoal", kHeightGoal},
    {"picscalex", kScaleX},
    {"picscaley", kScaleY},
    {"f", kFont},
    {"deff", kDefaultFont},
    {"cf", kColor},
    {"highlight", kHighlight},
    {"cb", kBackground},
    {"chcbpat", kBackground},
    {"fs", kFontSize},
    {"caps", kCapitals},
    {"scaps", kSmallCapitals},
    {"ab", kAssociatedBold},
    {"ai", kAssociatedItalic},
    {"afs", kAssociatedSize},
    {"af", kAssociatedFont},
    {"rtlch", kRightToLeftRun},
    {"ltrch", kLeftToRightRun},
    {"loch", kLowCharacters},
    {"hich", kHighCharacters},
    {"dbch", kDoubleByteCharacters},
    {"cs", kCharacterStyle},
    {"li", kLeftIndent},
    {"ri", kRightIndent},
    {"lin", kLeadingIndent},
    {"rin", kTrailingIndent},
    {"fi", kFirstLineIndent},
    {"sb", kSpaceBefore},
    {"sa", kSpaceAfter},
    {"sbauto", kSpaceBeforeAuto},
    {"saauto", kSpaceAfterAuto},
    {"sl", kLineSpacing},
    {"slmult", kLineMultiple},
    {"rtlpar", kRightToLeftParagraph},
    {"ltrpar", kLeftToRightParagraph},
    {"cbpat", kParagraphShading},
    {"sbasedon", kBasedOn},
    {"red", kRed},
    {"green", kGreen},
    {"blue", kBlue},
    {"froman", kFamilySerif},
    {"fswiss", kFamilySansSerif},
    {"fmodern", kFamilyMonospace},
    {"fscript", kFamilyCursive},
    {"fdecor", kFamilyFantasy},
    {"fnil", kFamilyNone},
    {"ftech", kFamilyNone},
    {"fbidi", kFamilyNone},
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
    {"colortbl", kColorTable},
    {"defchp", kDefaultCharacter},
    {"defpap", kDefaultParagraph},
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
constexpr std::size_t kSlotCount = 1024;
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
