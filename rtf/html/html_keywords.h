// The control words that the HTML output acts on beyond those of the text
// reader: character and paragraph formatting, tables, lists, pictures,
// fields, footnotes, and destinations it reads or drops.
#pragma once

#include <cstdint>
#include <string_view>

#include "rtf/format/run_words.h"

namespace rtf_html {

enum class FormatWord : std::uint8_t {
    // Inline marks.
    kBold,
    kItalic,
    kUnderline,
    kUnderlineNone,
    kStrike,
    kStrikeDouble,
    kSuperscript,
    kSubscript,
    kNoSuperSub,
    kUp,
    kDown,
    kUnderlineDotted,
    kUnderlineDashed,
    kUnderlineDouble,
    kUnderlineWavy,
    kPlain,
    // Paragraphs.
    kParagraphDefaults,
    kAlignLeft,
    kAlignCenter,
    kAlignRight,
    kAlignJustify,
    kStyle,
    // The other kinds of style: a stylesheet entry of a section or a table
    // style is no paragraph style's.
    kCharacterStyle,
    kSectionStyle,
    kTableStyle,
    kOutlineLevel,
    kLine,
    kListNumber,
    kListLevel,
    kNumberedBullet,
    kNumberedBody,
    kNumberedLevel,
    kInTable,
    kTableDepth,
    // Tables.
    kRowDefaults,
    kCellRight,
    kMergeFirst,
    kMergeNext,
    kVerticalMergeFirst,
    kVerticalMergeNext,
    kNestedCell,
    kNestedRow,
    // The list table and its overrides.
    kList,
    kListId,
    kListLevelDefinition,
    kLevelFormat,
    kListOverride,
    // Words only the styled rendering acts on: a run's properties (a row of
    // rtf/format/run_words.h names which), the default font,
    kRunWord,
    kDefaultFont,
    // paragraph properties,
    kLeftIndent,
    kRightIndent,
    kLeadingIndent,
    kTrailingIndent,
    kFirstLineIndent,
    kSpaceBefore,
    kSpaceAfter,
    kSpaceBeforeAuto,
    kSpaceAfterAuto,
    kLineSpacing,
    kLineMultiple,
    kRightToLeftParagraph,
    kLeftToRightParagraph,
    kParagraphShading,
    // A word of the style sheet, though it stands among the paragraph properties.
    kBasedOn,
    // A word of the list table, but its group is kLook, not kListTable, as only the styled
    // rendering finds it.
    kLevelStart,
    // table rows and cells,
    kRowLeft,
    kRowGap,
    kHeaderRow,
    kCellBorderTop,
    kCellBorderLeft,
    kCellBorderBottom,
    kCellBorderRight,
    // Also given for brdrsh, so a shadowed border counts as a single one.
    kBorderSingle,
    kBorderThick,
    kBorderDouble,
    kBorderDotted,
    kBorderDashed,
    // Both brdrnone and brdrnil give this.
    kBorderNone,
    kBorderWidth,
    kBorderColor,
    kCellShading,
    kCellTop,
    kCellMiddle,
    kCellBottom,
    // the colour table and the font table's families.
    kRed,
    kGreen,
    kBlue,
    kFamilySerif,
    kFamilySansSerif,
    kFamilyMonospace,
    kFamilyCursive,
    kFamilyFantasy,
    // Shared by fnil, ftech and fbidi, which name no family of the kind the five values above do.
    kFamilyNone,
    // Destinations read.
    kField,
    kFieldInstruction,
    kFieldResult,
    kStylesheet,
    kListTable,
    kListOverrideTable,
    kPicture,
    // The group around a picture in its newer form; its counterpart nonshppict, the fallback copy,
    // maps to kDropped, so the same picture is not taken twice.
    kShapePicture,
    kFootnote,
    kNumbering,
    kNestedTableProperties,
    kColorTable,  // the styled rendering's only, as are the two below
    kDefaultCharacter,
    kDefaultParagraph,
    // Found only when styled too, since leveltext stands in the look's table.
    kLevelText,
    // Destinations whose text is dropped: list numbers, fallbacks.
    kDropped,
};

// Which part of the output acts on a word.
// kLook: the words that only the styled rendering acts on.
enum class WordGroup : std::uint8_t { kCharacter, kParagraph, kTable, kListTable, kLook, kDestination };

constexpr WordGroup GroupOf(FormatWord word) noexcept
{
    switch (word) {
    case FormatWord::kBold:
    case FormatWord::kItalic:
    case FormatWord::kUnderline:
    case FormatWord::kUnderlineNone:
    case FormatWord::kStrike:
    case FormatWord::kStrikeDouble:
    case FormatWord::kSuperscript:
    case FormatWord::kSubscript:
    case FormatWord::kNoSuperSub:
    case FormatWord::kUp:
    case FormatWord::kDown:
    case FormatWord::kUnderlineDotted:
    case FormatWord::kUnderlineDashed:
    case FormatWord::kUnderlineDouble:
    case FormatWord::kUnderlineWavy:
    case FormatWord::kPlain:
        return WordGroup::kCharacter;
    case FormatWord::kParagraphDefaults:
    case FormatWord::kAlignLeft:
    case FormatWord::kAlignCenter:
    case FormatWord::kAlignRight:
    case FormatWord::kAlignJustify:
    case FormatWord::kStyle:
    case FormatWord::kCharacterStyle:
    case FormatWord::kSectionStyle:
    case FormatWord::kTableStyle:
    case FormatWord::kOutlineLevel:
    case FormatWord::kLine:
    case FormatWord::kListNumber:
    case FormatWord::kListLevel:
    case FormatWord::kNumberedBullet:
    case FormatWord::kNumberedBody:
    case FormatWord::kNumberedLevel:
    case FormatWord::kInTable:
    case FormatWord::kTableDepth:
        return WordGroup::kParagraph;
    case FormatWord::kRowDefaults:
    case FormatWord::kCellRight:
    case FormatWord::kMergeFirst:
    case FormatWord::kMergeNext:
    case FormatWord::kVerticalMergeFirst:
    case FormatWord::kVerticalMergeNext:
    case FormatWord::kNestedCell:
    case FormatWord::kNestedRow:
        return WordGroup::kTable;
    case FormatWord::kList:
    case FormatWord::kListId:
    case FormatWord::kListLevelDefinition:
    case FormatWord::kLevelFormat:
    case FormatWord::kListOverride:
        return WordGroup::kListTable;
    case FormatWord::kRunWord:
    case FormatWord::kDefaultFont:
    case FormatWord::kLeftIndent:
    case FormatWord::kRightIndent:
    case FormatWord::kLeadingIndent:
    case FormatWord::kTrailingIndent:
    case FormatWord::kFirstLineIndent:
    case FormatWord::kSpaceBefore:
    case FormatWord::kSpaceAfter:
    case FormatWord::kSpaceBeforeAuto:
    case FormatWord::kSpaceAfterAuto:
    case FormatWord::kLineSpacing:
    case FormatWord::kLineMultiple:
    case FormatWord::kRightToLeftParagraph:
    case FormatWord::kLeftToRightParagraph:
    case FormatWord::kParagraphShading:
    case FormatWord::kBasedOn:
    case FormatWord::kLevelStart:
    case FormatWord::kRowLeft:
    case FormatWord::kRowGap:
    case FormatWord::kHeaderRow:
    case FormatWord::kCellBorderTop:
    case FormatWord::kCellBorderLeft:
    case FormatWord::kCellBorderBottom:
    case FormatWord::kCellBorderRight:
    case FormatWord::kBorderSingle:
    case FormatWord::kBorderThick:
    case FormatWord::kBorderDouble:
    case FormatWord::kBorderDotted:
    case FormatWord::kBorderDashed:
    case FormatWord::kBorderNone:
    case FormatWord::kBorderWidth:
    case FormatWord::kBorderColor:
    case FormatWord::kCellShading:
    case FormatWord::kCellTop:
    case FormatWord::kCellMiddle:
    case FormatWord::kCellBottom:
    case FormatWord::kRed:
    case FormatWord::kGreen:
    case FormatWord::kBlue:
    case FormatWord::kFamilySerif:
    case FormatWord::kFamilySansSerif:
    case FormatWord::kFamilyMonospace:
    case FormatWord::kFamilyCursive:
    case FormatWord::kFamilyFantasy:
    case FormatWord::kFamilyNone:
        return WordGroup::kLook;
    case FormatWord::kField:
    case FormatWord::kFieldInstruction:
    case FormatWord::kFieldResult:
    case FormatWord::kStylesheet:
    case FormatWord::kListTable:
    case FormatWord::kListOverrideTable:
    case FormatWord::kPicture:
    case FormatWord::kShapePicture:
    case FormatWord::kFootnote:
    case FormatWord::kNumbering:
    case FormatWord::kNestedTableProperties:
    case FormatWord::kColorTable:
    case FormatWord::kDefaultCharacter:
    case FormatWord::kDefaultParagraph:
    case FormatWord::kLevelText:
    case FormatWord::kDropped:
        return WordGroup::kDestination;
    }
    return WordGroup::kDestination;
}

// The word for a control word's letters, given with their packed first
// eight letters (as the reader packs them), or false. The words of the
// look (WordGroup::kLook, and the colour table and defaults) are found only
// when `styled`; for kRunWord, `run_word` is its row.
bool FindFormatWord(std::string_view name, std::uint64_t packed, bool styled, FormatWord *word,
                    const rtf_format::RunWordRow **run_word) noexcept;

}  // namespace rtf_html
