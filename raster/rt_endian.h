// In-place byte reversal of 2-, 4- and 8-byte values at any alignment.
// Inline so that the reader's pixel loops vectorise.
#pragma once

#include <cstdint>
#include <cstring>

inline void flip_endian_16(std::uint8_t *value)
{
    std::uint16_t bits;
    std::memcpy(&bits, value, sizeof bits);
    bits = __builtin_bswap16(bits);
    std::memcpy(value, &bits, sizeof bits);
}

inline void flip_endian_32(std::uint8_t *value)
{
    std::uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    bits = __builtin_bswap32(bits);
    std::memcpy(value, &bits, sizeof bits);
}

inline void flip_endian_64(std::uint8_t *value)
{
    std::uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    bits = __builtin_bswap64(bits);
    std::memcpy(value, &bits, sizeof bits);
}
