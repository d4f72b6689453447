// Work through a block of any length in slices, serving the host's
// interrupts between two of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "seam/server_seam.h"

// Calls work(offset, length) for each slice of `slice` bytes (the last one
// shorter) of a block of `size` bytes, in order, and asks the host about
// interrupts between two slices. Stops at the first slice for which work
// answers false, and answers whether none did.
template <typename Work>
bool server_each_slice(std::uint64_t size, std::size_t slice, Work &&work)
{
    for (std::uint64_t done = 0; done < size;) {
        if (done != 0)
            server_check_for_interrupts();
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(slice, size - done));
        if (!work(static_cast<std::size_t>(done), length))
            return false;
        done += length;
    }
    return true;
}
