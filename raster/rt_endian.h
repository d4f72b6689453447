// In-place byte reversal of 2-, 4- and 8-byte values at any alignment, and
// of pixel blocks. Inline so that the pixel loops vectorise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/rt_pixtype.h"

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

// Reverses the bytes of one value of `Bytes` bytes; one byte stays as it is.
template <std::size_t Bytes>
void flip_endian(std::uint8_t *value)
{
    static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4 || Bytes == 8, "no byte reversal for this size");
    if constexpr (Bytes == 2)
        flip_endian_16(value);
    else if constexpr (Bytes == 4)
        flip_endian_32(value);
    else if constexpr (Bytes == 8)
        flip_endian_64(value);
}

// Flips a whole block of `count` pixels. The fixed-length inner loop is what
// lets the compiler vectorise the byte swaps at -O2.
template <std::size_t PixelBytes>
void flip_pixels(std::uint8_t *pixels, std::size_t count)
{
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            flip_endian<PixelBytes>(pixels + (i + j) * PixelBytes);
    for (; i < count; ++i)
        flip_endian<PixelBytes>(pixels + i * PixelBytes);
}

// Flips every value of a block of `bytes` bytes of the storage's values.
inline void flip_pixel_block(std::uint8_t *pixels, std::size_t bytes, rt_storage storage)
{
    rt_visit_storage(storage, [&](auto type) {
        constexpr std::size_t kBytes = sizeof(decltype(type));
        if constexpr (kBytes > 1)
            flip_pixels<kBytes>(pixels, bytes / kBytes);
    });
}
