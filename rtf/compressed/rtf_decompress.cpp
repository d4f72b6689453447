/*
 * Turns a compressed body into a single allocation, the caller's room followed by the RTF, or into
 * a status that says why it was refused. RtfDecompress checks the header first, each test relying
 * on those before it, and allocates only once all have passed. Stored data is then copied across,
 * while LZFu data goes through Expand, which holds each token against the input left and the room
 * left. If Expand refuses, the allocation is freed before the status is returned. The functions
 * keep no state of their own between calls.
 */
#include "rtf/compressed/rtf_decompress.h"

#include <zlib.h>

#include <cstring>

#include "seam/each_slice.h"
#include "seam/server_seam.h"

namespace {

// Reads byte by byte, so neither the alignment of the value nor the host's byte order matters. The
// caller must have made sure of four bytes.
std::uint32_t ReadLittleEndian32(const std::uint8_t *bytes)
{
    // Each byte is widened before its shift; a top byte of 0x80 or more would otherwise be shifted
    // into the sign of an int.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Expands LZFu data into exactly `raw_size` bytes at `output`. The
// dictionary is the last 4,096 bytes of the prefix followed by the output,
// so a reference is read from the output itself (or the prefix, near the
// start): the distance back from the position about to be written to the
// one it names.
RtfCompressedStatus Expand(const std::uint8_t *in, std::size_t in_length, std::uint8_t *const output,
                           const std::size_t raw_size)
{
    // Only in and out move; output stays put, as positions in the dictionary are worked out from
    // it.
    const std::uint8_t *const in_end = in + in_length;
    std::uint8_t *out = output;
    std::uint8_t *const out_end = output + raw_size;
    std::size_t next_check = kRtfDecompressSlice;
    for (;;) {
        // Only the end marker ends the data well. Data that has filled the raw size but stops
        // without the marker is still truncated.
        if (in == in_end)
            return RtfCompressedStatus::kTruncated;
        unsigned control = *in++;
        for (int bit = 0; bit < 8; ++bit, control >>= 1) {
            if ((control & 1) == 0) {
                // Input is tested before output, so data that runs out just as the output is full
                // counts as truncated.
                if (in == in_end)
                    return RtfCompressedStatus::kTruncated;
                if (out == out_end)
                    return RtfCompressedStatus::kPastRawSize;
                *out++ = *in++;
                continue;
            }
            if (in_end - in < 2)
                return RtfCompressedStatus::kTruncated;
            // High byte first, unlike the header's fields. As the first token, 0x0CF0 names
            // position 207 with a length of 2; 207 is where writing starts, so it is the end
            // marker of an empty RTF.
            const unsigned reference = unsigned{in[0]} << 8 | in[1];
            in += 2;
            const auto produced = static_cast<std::size_t>(out - output);
            // Bytes of the prefix and the output: the dictionary's bytes
            // ever written, the first kRtfDictionaryPrefixSize before any.
            const std::size_t written = kRtfDictionaryPrefixSize + produced;
            // With 5,000 bytes produced, written is 5,207 and position 1,100 lies (5,207 - 1,100)
            // % 4,096 = 11 bytes back. The subtraction may wrap below zero, which does no harm
            // because 4,096 divides the range of size_t.
            const std::size_t back = (written - (reference >> 4)) % kRtfDictionarySize;
            // The marker's length bits and the rest of its control byte are ignored.
            if (back == 0) {
                if (in != in_end)
                    return RtfCompressedStatus::kBytesAfterEnd;
                return out == out_end ? RtfCompressedStatus::kOk : RtfCompressedStatus::kShortOfRawSize;
            }
            // Possible only while the dictionary is filling: with 300 bytes written, position
            // 4,000 gives a distance of 396, before the start of the prefix.
            if (back > written)
                return RtfCompressedStatus::kReferenceUnwritten;
            const std::size_t count = (reference & 0xF) + 2;
            // Compares with the room left rather than forming out + count, which could point past
            // the allocation.
            if (count > static_cast<std::size_t>(out_end - out))
                return RtfCompressedStatus::kPastRawSize;
            if (back <= produced) {
                // A reference nearer than its length repeats what it writes.
                const std::uint8_t *from = out - back;
                // memcpy needs ranges that do not overlap, which holds when the distance is at
                // least the length.
                if (back >= count) {
                    std::memcpy(out, from, count);
                } else {
                    // Must go upwards one byte at a time: after "ab", a distance of 2 and a length
                    // of 5 write "ababa".
                    for (std::size_t i = 0; i < count; ++i)
                        out[i] = from[i];
                }
            } else {
                // The source counts through the prefix and the output as one run and may cross
                // from one to the other. A first token naming position 206 with length 3 reads the
                // prefix's last byte, then the two bytes it has just written, giving "xxx".
                for (std::size_t i = 0, source = written - back; i < count; ++i, ++source)
                    out[i] = source < kRtfDictionaryPrefixSize ? static_cast<std::uint8_t>(kRtfDictionaryPrefix[source])
                                                               : output[source - kRtfDictionaryPrefixSize];
            }
            out += count;
        }
        // Every group writes at least eight bytes, so the data read between
        // two checks is bounded by the output's stretch too.
        if (static_cast<std::size_t>(out - output) >= next_check) {
            server_check_for_interrupts();
            // One step is enough, since a group writes at most 8 * 17 = 136 bytes, far less than a
            // slice.
            next_check += kRtfDecompressSlice;
        }
    }
}

// Every refusal leaves through here with a null allocation, so a caller has nothing to free.
RtfDecompressed Refused(RtfCompressedStatus status)
{
    return {status, nullptr, 0};
}

}  // namespace

const char *RtfCompressedProblem(RtfCompressedStatus status)
{
    // No default case, so that compilers can warn when a new status has no sentence. The sentences
    // are literals and are not to be freed.
    switch (status) {
    case RtfCompressedStatus::kOk:
        return nullptr;
    case RtfCompressedStatus::kShorterThanHeader:
        return "the value is shorter than the 16-byte header of compressed RTF";
    case RtfCompressedStatus::kUnknownForm:
        return "the value is not compressed RTF: its header names neither LZFu nor MELA";
    case RtfCompressedStatus::kCompressedSizeDisagrees:
        return "the header's compressed size disagrees with the value's length";
    case RtfCompressedStatus::kRawSizeOverLimit:
        return "the header's raw size is larger than the largest result";
    case RtfCompressedStatus::kRawSizeBeyondData:
        return "the header's raw size is more than the compressed data can expand to";
    case RtfCompressedStatus::kStoredSizeDisagrees:
        return "the header's raw size disagrees with the length of the stored RTF";
    case RtfCompressedStatus::kCrcDisagrees:
        return "the CRC of the compressed data disagrees with the header's";
    case RtfCompressedStatus::kReferenceUnwritten:
        return "a reference names a part of the dictionary not yet written";
    case RtfCompressedStatus::kPastRawSize:
        return "the data expands past the header's raw size";
    case RtfCompressedStatus::kTruncated:
        return "the data ends before its end marker";
    case RtfCompressedStatus::kBytesAfterEnd:
        return "bytes follow the end marker";
    case RtfCompressedStatus::kShortOfRawSize:
        return "the data ends short of the header's raw size";
    }
    return nullptr;
}

std::uint32_t RtfCompressedCrc(const std::uint8_t *data, std::size_t length)
{
    // zlib's CRC-32 inverts before and after; inverting around it undoes
    // both.
    std::uint32_t crc = 0;
    // Between slices crc holds the plain register, so each slice carries on from the last. Slicing
    // also keeps every length within zlib's uInt, which can be narrower than size_t.
    server_each_slice(length, kRtfDecompressSlice, [&](std::size_t done, std::size_t slice) {
        crc = ~static_cast<std::uint32_t>(crc32(~crc, data + done, static_cast<uInt>(slice)));
        return true;
    });
    return crc;
}

RtfDecompressed RtfDecompress(const std::uint8_t *input, std::size_t length, std::size_t header_room,
                              std::size_t max_allocation)
{
    if (length < kRtfCompressedHeaderSize)
        return Refused(RtfCompressedStatus::kShorterThanHeader);
    const bool stored = std::memcmp(input + 8, "MELA", 4) == 0;
    if (!stored && std::memcmp(input + 8, "LZFu", 4) != 0)
        return Refused(RtfCompressedStatus::kUnknownForm);
    // The compressed size counts the bytes after its own field.
    if (ReadLittleEndian32(input) != length - 4)
        return Refused(RtfCompressedStatus::kCompressedSizeDisagrees);
    const std::size_t raw_size = ReadLittleEndian32(input + 4);
    // The first test keeps the subtraction from wrapping, and together they keep header_room +
    // raw_size from overflowing below. With a limit of 100 and a room of 4, a raw size of 96
    // passes and 97 does not.
    if (header_room > max_allocation || raw_size > max_allocation - header_room)
        return Refused(RtfCompressedStatus::kRawSizeOverLimit);
    const std::uint8_t *data = input + kRtfCompressedHeaderSize;
    const std::size_t data_length = length - kRtfCompressedHeaderSize;
    if (stored && raw_size != data_length)
        return Refused(RtfCompressedStatus::kStoredSizeDisagrees);
    // Keeps a short value from claiming a huge allocation: 100 bytes of data can back a raw size
    // of at most 800.
    if (!stored && raw_size > kRtfMostExpansion * data_length)
        return Refused(RtfCompressedStatus::kRawSizeBeyondData);
    // Comes last because it reads all the data, where the tests above need only the header and the
    // length.
    if (!stored && RtfCompressedCrc(data, data_length) != ReadLittleEndian32(input + 12))
        return Refused(RtfCompressedStatus::kCrcDisagrees);

    auto *allocation = static_cast<std::uint8_t *>(server_alloc(header_room + raw_size));
    std::uint8_t *output = allocation + header_room;
    if (stored) {
        // The copy stays within the input because raw_size was found equal to data_length.
        server_each_slice(raw_size, kRtfDecompressSlice, [&](std::size_t done, std::size_t slice) {
            std::memcpy(output + done, data + done, slice);
            return true;
        });
        return {RtfCompressedStatus::kOk, allocation, raw_size};
    }
    const RtfCompressedStatus status = Expand(data, data_length, output, raw_size);
    if (status != RtfCompressedStatus::kOk) {
        server_free(allocation);
        return Refused(status);
    }
    // raw_size is the true length here, as Expand reports kOk only when the output is exactly
    // full.
    return {status, allocation, raw_size};
}
