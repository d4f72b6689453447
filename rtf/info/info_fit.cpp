/*
 * Bisects for the one length to which texts must be cut for their sum to meet a budget:
 * LongestKept picks trial lengths and TotalCutTo sums each one.
 */
#include "rtf/info/info_fit.h"

#include <algorithm>
#include <cstdint>

namespace rtf_info {

namespace {

std::size_t TotalCutTo(std::span<const std::size_t> sizes, std::size_t length) noexcept
{
    std::size_t total = 0;
    for (const std::size_t size : sizes)
        total += std::min(size, length);
    return total;
}

}  // namespace

std::size_t LongestKept(std::span<const std::size_t> sizes, std::size_t budget) noexcept
{
    std::size_t longest = 0;
    for (const std::size_t size : sizes)
        longest = std::max(longest, size);
    if (TotalCutTo(sizes, longest) <= budget)
        return SIZE_MAX;
    // The total grows with the length: the largest length that fits lies in
    // [low, high).
    std::size_t low = 0;
    // This length is known not to fit, while low stays one that does. Sizes 10, 4 and 7 with
    // budget 15 try 5 (total 14), 7 (18) and 6 (16), and give 5.
    std::size_t high = longest;
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (TotalCutTo(sizes, middle) <= budget)
            low = middle;
        else
            high = middle;
    }
    return low;
}

}  // namespace rtf_info
