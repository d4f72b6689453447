// How rtf_info's texts are cut when the whole object would not fit in the
// host's value: the longest texts are cut first, all to one length.
#pragma once

#include <cstddef>
#include <span>

#include "rtf/info/rtf_info.h"

namespace rtf_info {

// The bytes that the document's texts may take in the object: a jsonb
// object holds at most 2^28 - 1 bytes, of which 4 KiB are kept for the other
// members (the times, the numbers, the counts and the list of what was cut).
inline constexpr std::size_t kTextBudget = (std::size_t{1} << 28) - 1 - 4096;
// What a link takes besides its text: its entry in the array.
inline constexpr std::size_t kBytesPerLink = 4;
// The most links the object holds, the first ones of the document: the
// server builds a jsonb array in an area that doubles from four entries and
// may not reach 1 GB.
inline constexpr std::size_t kMaxLinks = std::size_t{1} << 24;

// What a reading need keep for an object of kTextBudget bytes whose bytes
// each stand for at most `utf8_per_byte` bytes of the UTF-8 the reader
// writes (1 where the result is UTF-8; 4 where a character may become one
// "?"): any text or run of links longer than that is cut to less anyway, and
// whatever lies past it never reaches the object.
constexpr RtfInfoLimits ReadingLimits(std::size_t utf8_per_byte)
{
    const std::size_t bytes = utf8_per_byte * (kTextBudget + 1);
    return {bytes, kMaxLinks, bytes};
}

// The largest length L for which the items of `sizes`, each longer one cut to
// L, take at most `budget` bytes together; SIZE_MAX when they fit whole.
std::size_t LongestKept(std::span<const std::size_t> sizes, std::size_t budget) noexcept;

}  // namespace rtf_info
