// The values of the hex digits of \'hh escapes.
#pragma once

#include <array>
#include <cstdint>

namespace rtf_common {

// Digit values, -1 for every other byte; a table, because the digits of real
// escapes mix letters and numbers unpredictably.
inline constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();

// The digit's value, or -1: two digits are both valid when (high | low) >= 0.
inline int HexDigitValue(unsigned char byte)
{
    return kHexDigitValues[byte];
}

}  // namespace rtf_common
