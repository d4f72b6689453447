// Pixel blocks of any length are worked through in slices of this many
// bytes (a multiple of every pixel size), and the host may serve an
// interrupt between two slices: a few milliseconds of copying each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "seam/each_slice.h"

inline constexpr std::size_t RT_PIXEL_SLICE = std::size_t{4} << 20;

// Calls work(offset, length) for each slice of a block of `size` bytes, in
// order, serving the host's interrupts between two slices. Stops at the
// first slice for which work answers false, and answers whether none did.
template <typename Work>
bool rt_each_slice(std::uint64_t size, Work &&work)
{
    return server_each_slice(size, RT_PIXEL_SLICE, static_cast<Work &&>(work));
}
