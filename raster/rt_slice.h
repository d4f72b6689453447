// Pixel blocks of any length are worked through in slices of this many
// bytes (a multiple of every pixel size), and the host may serve an
// interrupt between two slices: a few milliseconds of copying each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "seam/server_seam.h"

inline constexpr std::size_t RT_PIXEL_SLICE = std::size_t{4} << 20;

// Calls work(offset, length) for each slice of a block of `size` bytes, in
// order, serving the host's interrupts between two slices. Stops at the
// first slice for which work answers false, and answers whether none did.
template <typename Work>
bool rt_each_slice(std::uint64_t size, Work &&work)
{
    for (std::uint64_t done = 0; done < size;) {
        if (done != 0)
            server_check_for_interrupts();
        const auto slice = static_cast<std::size_t>(std::min<std::uint64_t>(RT_PIXEL_SLICE, size - done));
        if (!work(static_cast<std::size_t>(done), slice))
            return false;
        done += slice;
    }
    return true;
}
