// Windows-1252 codes 0x80 to 0xFF as UTF-8: row index = code - 0x80, the
// bytes in order, 0 in the places a row does not use. The five codes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are all zeros.
#pragma once

#include <array>
#include <cstdint>

using Win1252Utf8Row = std::array<std::int32_t, 3>;

extern const std::array<Win1252Utf8Row, 128> Win1252ToUtf8Table;
