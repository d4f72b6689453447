/*
 * Turns the name of a control word into its FormatWord, by way of two hash indexes built at
 * compile time. One covers the words of the document's structure and is searched for both
 * renderings; the other joins the words of the look with the rows of rtf_format::kRunWords and is
 * searched after it, for the styled rendering. A run word comes back as kRunWord together with a
 * pointer to its row, so the shared table stays the one place that says how its parameter is read.
 */
#include "rtf/html/html_keywords.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "rtf/common/keyword_index.h"
#include "rtf/text/text_keywords.h"

namespace rtf_html {

namespace {

using enum FormatWord;

struct Entry {
    std::string_view name;
    FormatWord word;
    std::int16_t run_word = -1;  // for kRunWord, its row of rtf_format::kRunWords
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
    {"cs", kCharacterStyle},
    {"ds", kSectionStyle},
    {"ts", kTableStyle},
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

// The words of the look beside the run words, which only the styled
// rendering looks up (with the run words, in one index): the plain
// rendering's look-ups stay those of the structure's table alone.
constexpr Entry kLookEntries[] = {
    {"deff", kDefaultFont},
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
    {"levelstartat", kLevelStart},
    {"trleft", kRowLeft},
    {"trgaph", kRowGap},
    {"trhdr", kHeaderRow},
    {"clbrdrt", kCellBorderTop},
    {"clbrdrl", kCellBorderLeft},
    {"clbrdrb", kCellBorderBottom},
    {"clbrdrr", kCellBorderRight},
    {"brdrs", kBorderSingle},
    {"brdrth", kBorderThick},
    {"brdrsh", kBorderSingle},
    {"brdrdb", kBorderDouble},
    {"brdrdot", kBorderDotted},
    {"brdrdash", kBorderDashed},
    {"brdrnone", kBorderNone},
    {"brdrnil", kBorderNone},
    {"brdrw", kBorderWidth},
    {"brdrcf", kBorderColor},
    {"clcbpat", kCellShading},
    {"clvertalt", kCellTop},
    {"clvertalc", kCellMiddle},
    {"clvertalb", kCellBottom},
    {"leveltext", kLevelText},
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
    {"colortbl", kColorTable},
    {"defchp", kDefaultCharacter},
    {"defpap", kDefaultParagraph},
};

// Open addressing over the entries, laid out when compiling; a quarter
// full, so that an unknown word (most words of real documents) ends after a
// probe or two.
constexpr std::size_t kSlotCount = 512;
// Keeps the index at most a quarter full: 128 entries fit, and a 129th stops the build (129 * 4 =
// 516) until kSlotCount is raised.
static_assert(std::size(kEntries) * 4 <= kSlotCount);
// Wraps the array in a struct, because a function, and so the lambda below, cannot return a bare
// array.
template <std::size_t Count>
struct Entries {
    Entry rows[Count];
};
// The look entries come first, then one entry for each run word. A row added to kRunWords is
// therefore found here without an edit to this file.
constexpr auto kStyledEntries = [] {
    Entries<std::size(kLookEntries) + std::size(rtf_format::kRunWords)> all{};
    std::size_t next = 0;
    for (const Entry &entry : kLookEntries)
        all.rows[next++] = entry;
    // The entry keeps the row's position: "cf", at position 1 of kRunWords, becomes {"cf",
    // kRunWord, 1}.
    for (std::size_t row = 0; row < std::size(rtf_format::kRunWords); ++row)
        all.rows[next++] = {rtf_format::kRunWords[row].name, kRunWord, static_cast<std::int16_t>(row)};
    return all;
}();
constexpr std::size_t kLookSlotCount = 512;
// Counts the run words too, so a row added to kRunWords can also trip this limit.
static_assert(std::size(kStyledEntries.rows) * 4 <= kLookSlotCount);

const auto kEntryName = [](const Entry &entry) { return entry.name; };
// Look-ups in this index give row numbers of kEntries, so it must be searched together with that
// array, and kLookSlots with kStyledEntries.rows.
constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kEntries, kEntryName);
constexpr std::array<rtf_common::PackedKeywordSlot, kLookSlotCount> kLookSlots =
    rtf_common::BuildPackedKeywordIndex<kLookSlotCount>(kStyledEntries.rows, kEntryName);

// `slots` must have been built from `entries`, and `packed` must be the packed form of `name`. The
// callback compares the full name, since 64 bits cannot hold one as long as "listoverridetable".
// On a miss neither output is written, which lets the caller go on to the next table with the same
// pointers.
template <std::size_t SlotCount, std::size_t EntryCount>
bool Find(const std::array<rtf_common::PackedKeywordSlot, SlotCount> &slots, const Entry (&entries)[EntryCount],
          std::string_view name, std::uint64_t packed, FormatWord *word, const rtf_format::RunWordRow **run_word)
{
    const int row = rtf_common::FindPackedKeyword(slots, packed, name.size(),
                                                  [&](int candidate) { return entries[candidate].name == name; });
    if (row < 0)
        return false;
    *word = entries[row].word;
    // Tests for 0 and up because row 0 is a real row, that of \f. For any other kind of word
    // *run_word is left as it was, so a caller should read it just for kRunWord or set it to null
    // beforehand.
    if (entries[row].run_word >= 0)
        *run_word = &rtf_format::kRunWords[entries[row].run_word];
    return true;
}

}  // namespace

// Without `styled`, a word of the look such as \cf or \li is reported as unknown, just like a word
// in neither table.
bool FindFormatWord(std::string_view name, std::uint64_t packed, bool styled, FormatWord *word,
                    const rtf_format::RunWordRow **run_word) noexcept
{
    // The second search runs if the first finds nothing, so a name present in both tables would
    // get its meaning from kEntries.
    return Find(kSlots, kEntries, name, packed, word, run_word) ||
           (styled && Find(kLookSlots, kStyledEntries.rows, name, packed, word, run_word));
}

}  // namespace rtf_html
