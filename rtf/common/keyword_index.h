// Control word letters packed into integers, and the compile-time layout of
// an open-addressing index over a reader's keyword table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rtf_common {

// The bytes of `word` below `count` (at most 8), the others cleared.
constexpr std::uint64_t LowBytes(std::uint64_t word, std::size_t count)
{
    return count >= 8 ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
}

// The first eight of `count` bytes (all of them when fewer) in one integer,
// the first byte lowest, zero-padded: what a little-endian load of the bytes
// gives, masked. Keyword tables pack their names with it at compile time and
// the readers pack a control word's letters with it, so the two agree.
template <typename Byte>
constexpr std::uint64_t PackBytes(const Byte *bytes, std::size_t count)
{
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < count && i < 8; ++i) {
        packed |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return packed;
}

// Which row of a table each slot of an index holds: row r goes to the first
// free slot from homeSlot(row r) on, in the order of the table.
template <std::size_t SlotCount>
struct KeywordIndexLayout {
    std::array<std::int16_t, SlotCount> rowAt;  // -1 for an empty slot
    std::size_t longestProbe;                   // 0 when every row is in its home slot
};

template <std::size_t SlotCount, typename Row, std::size_t RowCount, typename HomeSlot>
constexpr KeywordIndexLayout<SlotCount> LayOutKeywordIndex(const Row (&rows)[RowCount], HomeSlot homeSlot)
{
    static_assert(RowCount < SlotCount && RowCount <= INT16_MAX, "the index needs an empty slot for every row");
    KeywordIndexLayout<SlotCount> layout{};
    layout.rowAt.fill(-1);
    for (std::size_t row = 0; row < RowCount; ++row) {
        std::size_t slot = homeSlot(rows[row]) % SlotCount;
        std::size_t probe = 0;
        for (; layout.rowAt[slot] >= 0; ++probe)
            slot = (slot + 1) % SlotCount;
        layout.rowAt[slot] = static_cast<std::int16_t>(row);
        if (probe > layout.longestProbe)
            layout.longestProbe = probe;
    }
    return layout;
}

// An index over a keyword table keyed by a name's packed first eight letters
// and its length, hashed into one of SlotCount slots (a power of two of at
// most 512); the readers' tables are a quarter full, so that an unknown word
// (most words of real documents) ends after a probe or two.
struct PackedKeywordSlot {
    std::uint64_t packed = 0;
    std::int16_t row = -1;  // -1 for an empty slot
};

template <std::size_t SlotCount>
constexpr std::size_t PackedKeywordHome(std::uint64_t packed, std::size_t length)
{
    static_assert(SlotCount <= 512 && (SlotCount & (SlotCount - 1)) == 0);
    return static_cast<std::size_t>(((packed ^ length) * 0x9E3779B97F4A7C15ull) >> 55) % SlotCount;
}

// The index of `rows`, whose names nameOf(row) gives as string views.
template <std::size_t SlotCount, typename Row, std::size_t RowCount, typename NameOf>
constexpr std::array<PackedKeywordSlot, SlotCount> BuildPackedKeywordIndex(const Row (&rows)[RowCount], NameOf nameOf)
{
    const auto packedName = [&](const Row &row) {
        const auto name = nameOf(row);
        return PackBytes(name.data(), name.size());
    };
    const auto layout = LayOutKeywordIndex<SlotCount>(
        rows, [&](const Row &row) { return PackedKeywordHome<SlotCount>(packedName(row), nameOf(row).size()); });
    // Every slot is assigned: g++ 12 writes the slots of a value-initialized
    // array that the evaluation left alone as zero bytes, not as
    // PackedKeywordSlot{}, so lookups would probe on through them.
    std::array<PackedKeywordSlot, SlotCount> slots;
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        const std::int16_t row = layout.rowAt[slot];
        slots[slot] = row >= 0 ? PackedKeywordSlot{packedName(rows[row]), row} : PackedKeywordSlot{};
    }
    return slots;
}

// The row of the word whose letters packed to `packed` and number `length`,
// or -1. sameName(row) settles a candidate whose packed letters agree.
template <std::size_t SlotCount, typename SameName>
inline int FindPackedKeyword(const std::array<PackedKeywordSlot, SlotCount> &slots, std::uint64_t packed,
                             std::size_t length, SameName sameName)
{
    for (std::size_t slot = PackedKeywordHome<SlotCount>(packed, length);; slot = (slot + 1) % SlotCount) {
        const PackedKeywordSlot &candidate = slots[slot];
        if (candidate.row < 0)
            return -1;
        if (candidate.packed == packed && sameName(candidate.row))
            return candidate.row;
    }
}

}  // namespace rtf_common
