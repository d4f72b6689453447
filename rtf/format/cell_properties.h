// The properties of a table cell that its row definition gives: its
// borders (top, right, bottom, left), shading and vertical alignment.
#pragma once

#include <cstdint>

namespace rtf_format {

enum class BorderStyle : std::uint8_t { kNone, kSolid, kDouble, kDotted, kDashed };
struct CellBorder {
    BorderStyle style = BorderStyle::kNone;
    std::int32_t width = 0;  // twips; 0: the thinnest line
    std::int32_t color = 0;  // colour table index
};
enum class VerticalAlign : std::uint8_t { kTop, kMiddle, kBottom };
struct CellLook {
    CellBorder borders[4];
    std::int32_t shading = 0;
    VerticalAlign align = VerticalAlign::kTop;
};

}  // namespace rtf_format
