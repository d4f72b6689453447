// The RTF of a compressed body, as mail stores keep message bodies: a 16-byte
// header (the compressed size, which counts the bytes after its own field,
// the raw size, the form "LZFu" or "MELA", and a CRC of the data after the
// header), then the data. LZFu data is a run of groups, each a control byte
// whose bits, lowest first, say whether a literal byte (0) or a reference
// (1) follows. A reference is two bytes, high first: a 12-bit position in a
// 4,096-byte dictionary and a 4-bit length less 2. The dictionary starts
// with a fixed RTF prefix, every byte written goes into it as well, and the
// reference at the position about to be written ends the data. MELA data is
// the RTF as it is, under a CRC field that says nothing.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kRtfCompressedHeaderSize = 16;
inline constexpr std::size_t kRtfDictionarySize = 4096;
// What the dictionary holds before the first byte is written; writing
// starts just after it.
inline constexpr char kRtfDictionaryPrefix[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript \\fdecor MS "
    "Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
inline constexpr std::size_t kRtfDictionaryPrefixSize = sizeof kRtfDictionaryPrefix - 1;
static_assert(kRtfDictionaryPrefixSize == 207);
// The most that one byte of LZFu data can expand to: eight references of
// 17 bytes each from the 17 bytes of a group.
inline constexpr std::size_t kRtfMostExpansion = 8;
// The CRC and the copying of stored data go in slices of this many bytes,
// and the expansion serves the host's interrupts after each such stretch of
// output, so that a cancel ends even a 1 GB body within a second.
inline constexpr std::size_t kRtfDecompressSlice = std::size_t{4} << 20;

// Success, and each way a value can fail to be a compressed body.
enum class RtfCompressedStatus : std::uint8_t {
    kOk,
    kShorterThanHeader,
    kUnknownForm,
    kCompressedSizeDisagrees,
    kRawSizeOverLimit,
    kRawSizeBeyondData,
    kStoredSizeDisagrees,
    kCrcDisagrees,
    kReferenceUnwritten,
    kPastRawSize,
    kTruncated,
    kBytesAfterEnd,
    kShortOfRawSize,
};

// Why a value is refused, as a short sentence; null for kOk.
const char *RtfCompressedProblem(RtfCompressedStatus status);

// The CRC of the header: the reflected CRC-32 (polynomial 0xEDB88320)
// starting from 0, without the final inversion.
std::uint32_t RtfCompressedCrc(const std::uint8_t *data, std::size_t length);

struct RtfDecompressed {
    RtfCompressedStatus status;
    // From server_alloc: `header_room` bytes for the caller, then the RTF;
    // null unless kOk.
    std::uint8_t *allocation;
    std::size_t length;  // of the RTF: the header's raw size
};

// The RTF of the compressed body `input`. Every size of the header is
// checked, and the CRC, before the one allocation of header_room + raw size
// bytes, which must not exceed `max_allocation`; nothing is written past the
// raw size. Refusals release the allocation; an interrupt that ends the
// call (by the host's longjmp) leaves it to the host.
RtfDecompressed RtfDecompress(const std::uint8_t *input, std::size_t length, std::size_t header_room,
                              std::size_t max_allocation);
