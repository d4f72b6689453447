/*
 * Places a defined cell by finding its left and right edges in the sorted edge list.
 */
#include "rtf/html/table_grid.h"

#include <algorithm>

namespace rtf_html {

GridColumns::Placement GridColumns::Defined(std::int32_t right_edge) noexcept
{
    std::uint32_t span = 1;
    if (!have_left_ || left_ < right_edge) {
        const auto right_index =
            static_cast<std::size_t>(std::lower_bound(edges_.begin(), edges_.end(), right_edge) - edges_.begin());
        const std::size_t left_index =
            have_left_
                ? static_cast<std::size_t>(std::upper_bound(edges_.begin(), edges_.end(), left_) - edges_.begin())
                : 0;
        column_ = left_index;
        // With edges 100, 200 and 300, a cell from 100 to 300 has indexes 1 and 2 and spans two
        // columns.
        span = static_cast<std::uint32_t>(right_index >= left_index ? right_index - left_index + 1 : 1);
    }
    left_ = right_edge;
    have_left_ = true;
    return Advance(span);
}

}  // namespace rtf_html
