// A PNG encoder: an image given row by row becomes one PNG in memory
// (signature, IHDR, an optional tRNS, one IDAT, IEND). Rows are filtered as
// they come; an image of up to 4 MB of filtered rows is compressed at once
// by libdeflate when finished, a larger one row by row by zlib's deflate,
// so that the caller may serve interrupts between rows.
//
// Written for callers that may leave by longjmp (the server's out-of-memory
// error, an interrupt) or that hold C++ objects: the writer is plain data,
// holds nothing with a destructor, throws nothing, and takes its memory,
// zlib's included, from the caller's allocator. An allocator that answers
// null makes the call that needed the memory fail; one that never returns
// (the server's) leaves everything to its memory context. libdeflate's
// compressor (200 KB at level 1) is the one exception: its allocator hook
// is the whole process's, so it comes from the C library's heap within
// PngFinish, which calls no allocator between taking it and giving it
// back. Working memory is two rows and the filtered rows (all of them, or
// one and zlib's state) besides the PNG itself.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PngColor : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct PngFormat {
    std::uint32_t width;
    std::uint32_t height;
    PngColor color;
    // 8 or 16; 1, 2 and 4 for kGrey and kPalette, which has no 16.
    std::uint8_t bit_depth;
    // kGrey only: the grey sample drawn transparent (a tRNS chunk).
    bool has_transparent_grey;
    std::uint16_t transparent_grey;
    // kPalette only: palette_entries colours of three bytes (red, green,
    // blue), 1 to 2^bit_depth of them; each sample is an index into them.
    const std::uint8_t *palette = nullptr;
    std::uint16_t palette_entries = 0;
};

struct PngAllocator {
    void *(*allocate)(std::size_t size);  // null when no memory is left
    void (*release)(void *pointer);
};

struct PngWriter;

enum class PngStatus : std::uint8_t {
    kOk,
    kOutOfMemory,  // the allocator answered null
    kBadFormat,    // a size, depth or colour PNG does not have
    kTooLarge,     // the PNG would be longer than the limit given
};

// Samples of one pixel of `color`; 0 for a value PNG has no colour type for.
unsigned PngChannels(PngColor color);

// Bytes of one row in PNG's layout: samples in order, 16-bit ones
// big-endian, those below 8 bits packed from the high bit, the last byte
// padded with zero bits.
std::size_t PngRowBytes(const PngFormat &format);

// The compression levels (0-9, as zlib and libdeflate count them) of the
// two compressors, chosen apart because the same level makes different
// sizes in each: libdeflate's for an image compressed at once, zlib's for
// one streamed row by row.
struct PngLevels {
    int whole;
    int streamed;
};

// Starts a PNG of `format` at compression `levels` whose result will have
// `header_room` bytes in front of its first byte (room for a caller's
// length word) and be at most `limit` bytes long with them.
// Answers null with the reason in *status.
PngWriter *PngBegin(const PngFormat &format, const PngLevels &levels, std::size_t header_room, std::size_t limit,
                    const PngAllocator &allocator, PngStatus *status);

// The row the caller fills before each PngWriteRow: PngRowBytes bytes.
std::uint8_t *PngRow(PngWriter *writer);

// Compresses the filled row; the format's height of rows, top row first.
PngStatus PngWriteRow(PngWriter *writer);

// After the last row: the PNG, header_room bytes in, `*length` bytes long
// with them, allocated with the allocator and the caller's to release. The
// writer is released either way; null with the reason in *status.
std::uint8_t *PngFinish(PngWriter *writer, std::size_t *length, PngStatus *status);

// Releases a writer that is not finished.
void PngAbandon(PngWriter *writer);
