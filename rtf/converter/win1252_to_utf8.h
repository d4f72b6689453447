// Windows-1252 codes 0x80 to 0xFF as UTF-8: row index = code - 0x80, the
// bytes in order, 0 in the places a row does not use. The five codes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are all zeros.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rtf/common/utf8.h"

using Win1252Utf8Row = std::array<std::int32_t, 3>;

namespace win1252_detail {

// Code points of 0x80 to 0x9F; 0 marks an undefined code. From 0xA0 up the
// code is its own code point (Latin-1).
inline constexpr std::uint32_t upperControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr Win1252Utf8Row EncodeRow(std::uint32_t codePoint)
{
    Win1252Utf8Row row{0, 0, 0};
    if (codePoint == 0)
        return row;
    char bytes[4] = {};
    const std::size_t length = rtf_common::EncodeUtf8(codePoint, bytes);
    for (std::size_t i = 0; i < length; ++i)
        row[i] = static_cast<unsigned char>(bytes[i]);
    return row;
}

constexpr std::array<Win1252Utf8Row, 128> BuildTable()
{
    std::array<Win1252Utf8Row, 128> table{};
    for (std::uint32_t code = 0x80; code <= 0xFF; ++code) {
        table[code - 0x80] = EncodeRow(code < 0xA0 ? upperControlRange[code - 0x80] : code);
    }
    return table;
}

}  // namespace win1252_detail

// Constant, and visible to the compiler so that the engine can derive its
// packed form from it at compile time.
inline constexpr std::array<Win1252Utf8Row, 128> Win1252ToUtf8Table = win1252_detail::BuildTable();
