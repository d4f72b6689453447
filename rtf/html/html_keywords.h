// The control words that the HTML output acts on beyond those of the text
// reader: character and paragraph formatting, tables, lists, pictures,
// fields, footnotes, and destinations it reads or drops.
#pragma once

#include <cstdint>
#include <string_view>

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
    kPlain,
    // Paragraphs.
    kParagraphDefaults,
    kAlignLeft,
    kAlignCenter,
    kAlignRight,
    kAlignJustify,
    kStyle,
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
    // Pictures.
    kPng,
    kJpeg,
    kOtherPicture,
    kWidthGoal,
    kHeightGoal,
    kScaleX,
    kScaleY,
    // Destinations read.
    kField,
    kFieldInstruction,
    kFieldResult,
    kStylesheet,
    kListTable,
    kListOverrideTable,
    kPicture,
    kShapePicture,
    kFootnote,
    kNumbering,
    kNestedTableProperties,
    // Destinations whose text is dropped: list numbers, fallbacks.
    kDropped,
};

// The word for a control word's letters, given with their packed first
// eight letters (as the reader packs them), or false.
bool FindFormatWord(std::string_view name, std::uint64_t packed, FormatWord *word) noexcept;

}  // namespace rtf_html
