// The cells that one table depth's row definitions give, end to end in a
// few bytes each: a byte of the cell's flags and of which of its numbers
// differ from the cell before it in its definition, then those numbers.
// A definition's first cell is written whole, so that equal definitions
// are equal bytes, and a definition is read from its first byte on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtf/html/html_buffer.h"

namespace rtf_html {

// Of the flags of a cell: that its row is a header row (beside CellMerge).
inline constexpr std::uint8_t kHeaderRow = 1 << 4;

struct CellDefinitionEntry {
    std::int32_t right_edge = 0;
    std::uint8_t merge = 0;  // CellMerge and kHeaderRow
    std::uint32_t look = 0;  // 1 + the index of its CSS; 0: none
    std::int32_t row_left = 0;
    bool operator==(const CellDefinitionEntry &) const = default;
};

class CellDefinitions {
public:
    // The cell appended next is the first of a definition.
    void StartDefinition() noexcept { previous_ = CellDefinitionEntry{}; }
    void Append(const CellDefinitionEntry &cell);

    const char *data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    // Drops the cells from byte `size` on, keeping the room for the cells
    // appended after.
    void Truncate(std::size_t size) noexcept { bytes_.Truncate(size); }
    // Drops the cells before byte `size`.
    void EraseFront(std::size_t size) noexcept { bytes_.EraseFront(size); }

    // Reads a definition's cells in order from its first byte on.
    class Reader {
    public:
        explicit Reader(const char *begin) noexcept : cursor_(begin) {}
        CellDefinitionEntry Next() noexcept;

    private:
        const char *cursor_;
        CellDefinitionEntry previous_;
    };

private:
    HtmlBuffer bytes_;
    CellDefinitionEntry previous_;
};

}  // namespace rtf_html
