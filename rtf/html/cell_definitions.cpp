/*
 * Packs cells into bytes and unpacks them again. Append and Reader::Next each keep the previous
 * cell, beginning from an all-zero one, and must agree on the order: flags, right edge, look, row
 * left. A change to one side needs the same change to the other.
 */
#include "rtf/html/cell_definitions.h"

#include "rtf/html/varint.h"

namespace rtf_html {

namespace {

// Beside the five bits of a cell's flags: which numbers follow.
constexpr std::uint8_t kFlagBits = 0x1F;
// With the five flag bits, these three fill the byte.
constexpr std::uint8_t kHasEdge = 1 << 5;
constexpr std::uint8_t kHasLook = 1 << 6;
constexpr std::uint8_t kHasRowLeft = 1 << 7;

// A signed number as an unsigned one that is small when the number is near zero.
std::size_t ZigZag(std::int32_t value)
{
    // Widened so that shifting even the lowest 32-bit value loses nothing. 3 becomes 6 and -3
    // becomes 5.
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::size_t>((static_cast<std::uint64_t>(wide) << 1) ^ static_cast<std::uint64_t>(wide >> 63));
}

std::int32_t UnZigZag(std::size_t value)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1));
}

}  // namespace

void CellDefinitions::Append(const CellDefinitionEntry &cell)
{
    // Masked so that a stray high bit cannot announce a number that is not written.
    auto flags = static_cast<std::uint8_t>(cell.merge & kFlagBits);
    if (cell.right_edge != previous_.right_edge)
        flags |= kHasEdge;
    if (cell.look != previous_.look)
        flags |= kHasLook;
    if (cell.row_left != previous_.row_left)
        flags |= kHasRowLeft;
    bytes_ += static_cast<char>(flags);
    if ((flags & kHasEdge) != 0)
        AppendVarint(bytes_, ZigZag(cell.right_edge));
    if ((flags & kHasLook) != 0)
        AppendVarint(bytes_, cell.look);
    if ((flags & kHasRowLeft) != 0)
        AppendVarint(bytes_, ZigZag(cell.row_left));
    previous_ = cell;
}

// Nothing in the bytes marks the end, so the caller must know how many cells to read.
CellDefinitionEntry CellDefinitions::Reader::Next() noexcept
{
    const auto flags = static_cast<std::uint8_t>(*cursor_++);
    CellDefinitionEntry cell = previous_;
    cell.merge = flags & kFlagBits;
    if ((flags & kHasEdge) != 0)
        cell.right_edge = UnZigZag(ReadVarint(&cursor_));
    if ((flags & kHasLook) != 0)
        cell.look = static_cast<std::uint32_t>(ReadVarint(&cursor_));
    if ((flags & kHasRowLeft) != 0)
        cell.row_left = UnZigZag(ReadVarint(&cursor_));
    previous_ = cell;
    return cell;
}

}  // namespace rtf_html
