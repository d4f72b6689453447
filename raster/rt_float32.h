// A single-precision value widened to the band record's double and narrowed
// back keeps its bits, NaNs included: the hardware conversions set a
// signalling NaN's quiet bit, so a NaN is moved by its sign and payload.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

inline double rt_float32_bits_to_double(std::uint32_t bits)
{
    if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0) {
        const std::uint64_t wide =
            (std::uint64_t{bits & 0x80000000u} << 32) | 0x7FF0000000000000u | (std::uint64_t{bits & 0x007FFFFFu} << 29);
        double value;
        std::memcpy(&value, &wide, sizeof value);
        return value;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A NaN keeps its sign and the top of its payload (quiet only when nothing
// of the payload is left); a finite value beyond the float range becomes an
// infinity of its sign; any other value is rounded to single precision.
inline std::uint32_t rt_double_to_float32_bits(double value)
{
    std::uint64_t wide;
    std::memcpy(&wide, &value, sizeof wide);
    if ((wide & 0x7FF0000000000000u) == 0x7FF0000000000000u && (wide & 0x000FFFFFFFFFFFFFu) != 0) {
        std::uint32_t payload = static_cast<std::uint32_t>(wide >> 29) & 0x007FFFFFu;
        if (payload == 0)
            payload = 0x00400000u;
        return (static_cast<std::uint32_t>(wide >> 32) & 0x80000000u) | 0x7F800000u | payload;
    }
    float narrow;
    if (value > FLT_MAX)
        narrow = INFINITY;
    else if (value < -FLT_MAX)
        narrow = -INFINITY;
    else
        narrow = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &narrow, sizeof bits);
    return bits;
}
