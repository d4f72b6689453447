// The properties of a paragraph as typed values, and the bits that say
// which of them a style definition sets.
#pragma once

#include <cstdint>

namespace rtf_format {

inline constexpr std::int32_t kUnsetIndent = INT32_MIN;

// Paragraph properties, lengths in twips. \lin and \rin, the indents on the
// side where lines begin and end, stand in for \li and \ri that are unset.
struct ParagraphLook {
    std::int32_t left = kUnsetIndent;
    std::int32_t right = kUnsetIndent;
    std::int32_t leading = 0;   // \lin
    std::int32_t trailing = 0;  // \rin
    std::int32_t first_line = 0;
    std::int32_t before = 0;
    std::int32_t after = 0;
    std::int32_t line = 0;  // \sl: > 0 at least, < 0 exactly, 0 single
    std::int32_t shading = 0;
    bool line_multiple = false;  // \slmult1: \sl in 240ths of a line
    bool before_auto = false;
    bool after_auto = false;
    bool right_to_left = false;
    bool operator==(const ParagraphLook &) const = default;
};

enum ParagraphField : std::uint32_t {
    kParagraphLeft = 1 << 0,
    kParagraphRight = 1 << 1,
    kParagraphLeading = 1 << 2,
    kParagraphTrailing = 1 << 3,
    kParagraphFirstLine = 1 << 4,
    kParagraphBefore = 1 << 5,
    kParagraphAfter = 1 << 6,
    kParagraphLine = 1 << 7,
    kParagraphShading = 1 << 8,
    kParagraphDirection = 1 << 9,
};

}  // namespace rtf_format
