// In-place byte reversal of 2-, 4- and 8-byte values at any alignment, and
// of pixel blocks. Inline so that the pixel loops vectorise.
#pragma once

#include <cstddef>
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

// Flips a whole block of `count` pixels. The fixed-length inner loop is what
// lets the compiler vectorise the byte swaps at -O2.
template <std::size_t PixelBytes, void (*Flip)(std::uint8_t *)>
void flip_pixels(std::uint8_t *pixels, std::size_t count)
{
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            Flip(pixels + (i + j) * PixelBytes);
    for (; i < count; ++i)
        Flip(pixels + i * PixelBytes);
}

// Flips every pixel of a block of `bytes` bytes of `pixbytes`-byte pixels;
// one-byte pixels are left as they are.
inline void flip_pixel_block(std::uint8_t *pixels, std::size_t bytes, std::size_t pixbytes)
{
    switch (pixbytes) {
    case 2:
        flip_pixels<2, flip_endian_16>(pixels, bytes / 2);
        break;
    case 4:
        flip_pixels<4, flip_endian_32>(pixels, bytes / 4);
        break;
    case 8:
        flip_pixels<8, flip_endian_64>(pixels, bytes / 8);
        break;
    default:
        break;
    }
}
