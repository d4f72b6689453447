// Where a table's cells fall on its grid. RTF gives each cell of a row its
// right edge (\cellx); the grid's columns lie between the distinct right
// edges of every row of the table, and a cell spans the columns from the
// right edge of the cell before it to its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rtf_html {

// The grid columns of the cells of one row after another, given the
// table's right edges sorted and without repeats.
class GridColumns {
public:
    struct Placement {
        std::size_t column;
        std::uint32_t span;
        bool operator==(const Placement &) const = default;
    };

    explicit GridColumns(const std::vector<std::int32_t> &edges) noexcept : edges_(edges) {}

    // A row begins: its first cell starts at the first column.
    void StartRow() noexcept
    {
        column_ = 0;
        have_left_ = false;
        left_ = 0;
    }

    // The next cell, whose right edge is `right_edge`. A cell whose edge
    // is not right of the one before takes one column after it.
    Placement Defined(std::int32_t right_edge) noexcept;
    // The next cell, which the row's definition does not reach: one column.
    Placement Undefined() noexcept { return Advance(1); }

private:
    Placement Advance(std::uint32_t span) noexcept
    {
        const Placement placement{column_, span};
        column_ += span;
        return placement;
    }

    const std::vector<std::int32_t> &edges_;
    std::size_t column_ = 0;
    bool have_left_ = false;
    std::int32_t left_ = 0;
};

}  // namespace rtf_html
