// Pixel blocks of any length are worked through in slices of this many
// bytes (a multiple of every pixel size), and the host may serve an
// interrupt between two slices: a few milliseconds of copying each.
#pragma once

#include <cstddef>

inline constexpr std::size_t RT_PIXEL_SLICE = std::size_t{4} << 20;
