/*
 * Encodes an image row by row into a PNG held in one buffer. PngBegin checks the format, sets up a
 * PngWriter and writes everything up to an IDAT chunk whose length is still zero. PngWriteRow then
 * filters the row the caller filled, using the row before it, and feeds it to zlib through
 * Deflate, which appends to the buffer. PngFinish ends the stream, fills in the IDAT length and
 * CRC, adds IEND and hands the buffer over. A writer ends in either PngFinish or PngAbandon and
 * must not be used afterwards.
 */
#include "image/png_writer.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk's length field holds at most this.
constexpr std::size_t kMaxChunkData = 0x7FFFFFFF;

}  // namespace

// Starts out zero-filled, so a null pointer or a false stream_open tells PngAbandon what was never
// set up. It must stay at one address, because the zlib stream points back into it.
struct PngWriter {
    PngAllocator allocator;
    z_stream stream;
    bool stream_open;
    std::uint32_t height;
    std::uint32_t rows_written;
    // Without the filter-type byte; zlib is given one byte more per row.
    std::size_t row_bytes;
    // Bytes between a sample and the one the filters compare it with.
    std::size_t filter_distance;
    bool adaptive_filter;
    // One allocation: the caller's row, the previous row (zero above the
    // first), and the best filtered row so far and a candidate, each with
    // its filter-type byte in front.
    std::uint8_t *rows;
    // These four point into rows and trade places as rows are written, so only rows itself may be
    // released.
    std::uint8_t *row;
    std::uint8_t *previous;
    std::uint8_t *best;
    std::uint8_t *candidate;
    std::uint8_t *out;
    // Counts the caller's header room too. out_length <= out_capacity <= limit holds throughout,
    // which keeps the subtractions in Reserve from wrapping.
    std::size_t out_length;
    std::size_t out_capacity;
    std::size_t limit;
    // An offset and not a pointer, since Reserve may move the buffer.
    std::size_t idat_type_at;
};

namespace {

// zlib's allocation hook; opaque is the writer's own allocator. The product is formed in size_t
// because two uInt factors could wrap.
voidpf ZlibAllocate(voidpf opaque, uInt items, uInt size)
{
    const auto *allocator = static_cast<const PngAllocator *>(opaque);
    const std::size_t bytes = std::size_t{items} * size;
    void *memory = allocator->allocate(bytes);
    return memory != nullptr ? memory : Z_NULL;
}

void ZlibRelease(voidpf opaque, voidpf address)
{
    static_cast<const PngAllocator *>(opaque)->release(address);
}

// Shifting gives PNG's byte order on any host: 13 becomes 0, 0, 0, 13.
void PutBigEndian32(std::uint8_t *at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

bool FormatIsValid(const PngFormat &format)
{
    if (format.width == 0 || format.height == 0 || format.width > kMaxChunkData || format.height > kMaxChunkData)
        return false;
    // Also catches numbers cast to PngColor that match no enumerator, such as 1 or 5.
    if (PngChannels(format.color) == 0)
        return false;
    switch (format.bit_depth) {
    case 1:
    case 2:
    case 4:
        if (format.color != PngColor::kGrey && format.color != PngColor::kPalette)
            return false;
        break;
    case 8:
        break;
    case 16:
        if (format.color == PngColor::kPalette)
            return false;
        break;
    default:
        return false;
    }
    // The switch has left only depths up to 16, so the shift is defined. A palette image needs 1
    // to 2^depth entries, so 5 entries at depth 2 are refused; another colour that carries such a
    // palette is refused as well.
    if ((format.color == PngColor::kPalette) != (format.palette != nullptr && format.palette_entries != 0 &&
                                                 format.palette_entries <= (1u << format.bit_depth)))
        return false;
    // The transparent sample must be one the depth can express: 0 to 15 at depth 4.
    if (format.has_transparent_grey &&
        (format.color != PngColor::kGrey || format.transparent_grey >= (1u << format.bit_depth)))
        return false;
    return true;
}

// Makes room for `more` bytes at the end of the output, doubling it up to
// the limit.
PngStatus Reserve(PngWriter *writer, std::size_t more)
{
    // Comparing the room left, instead of adding to out_length, cannot overflow.
    if (writer->out_capacity - writer->out_length >= more)
        return PngStatus::kOk;
    if (writer->limit - writer->out_length < more)
        return PngStatus::kTooLarge;
    std::size_t capacity = writer->out_capacity;
    // Ends because the limit was found sufficient above. With capacity 100, limit 250, 90 bytes
    // used and 120 more wanted, it goes to 200 and then to 250.
    while (capacity - writer->out_length < more)
        capacity = capacity > writer->limit / 2 ? writer->limit : capacity * 2;
    // The old buffer is released only after the copy, so on failure the writer still owns it and
    // PngAbandon can release it.
    auto *grown = static_cast<std::uint8_t *>(writer->allocator.allocate(capacity));
    if (grown == nullptr)
        return PngStatus::kOutOfMemory;
    std::memcpy(grown, writer->out, writer->out_length);
    writer->allocator.release(writer->out);
    writer->out = grown;
    writer->out_capacity = capacity;
    return PngStatus::kOk;
}

// Copies bytes to the end of the output; on failure out_length is unchanged.
PngStatus Append(PngWriter *writer, const void *bytes, std::size_t length)
{
    const PngStatus status = Reserve(writer, length);
    if (status == PngStatus::kOk) {
        std::memcpy(writer->out + writer->out_length, bytes, length);
        writer->out_length += length;
    }
    return status;
}

// A whole chunk: length, type, data and the CRC of type and data.
PngStatus AppendChunk(PngWriter *writer, const char type[4], const std::uint8_t *data, std::uint32_t length)
{
    // The 12 bytes are length, type and CRC. Reserving the whole chunk at once keeps the pointer
    // taken below valid until the chunk is complete.
    const PngStatus status = Reserve(writer, std::size_t{12} + length);
    if (status != PngStatus::kOk)
        return status;
    std::uint8_t *at = writer->out + writer->out_length;
    PutBigEndian32(at, length);
    std::memcpy(at + 4, type, 4);
    // IEND passes null data, which memcpy must not be given even for zero bytes.
    if (length != 0)
        std::memcpy(at + 8, data, length);
    PutBigEndian32(at + 8 + length, static_cast<std::uint32_t>(crc32_z(0, at + 4, 4 + std::size_t{length})));
    writer->out_length += std::size_t{12} + length;
    return PngStatus::kOk;
}

// Runs deflate until it has taken all its input (or, finishing, until the
// stream ends), growing the output as it fills.
PngStatus Deflate(PngWriter *writer, int flush)
{
    for (;;) {
        // deflate needs at least one free byte to make progress; a full buffer grows here.
        const PngStatus status = Reserve(writer, 1);
        if (status != PngStatus::kOk)
            return status;
        const std::size_t room = writer->out_capacity - writer->out_length;
        // zlib counts room in a uInt, so a larger buffer is offered in pieces, one per round.
        const uInt avail = room > UINT32_MAX ? UINT32_MAX : static_cast<uInt>(room);
        // Set afresh each round because Reserve may have moved the buffer.
        writer->stream.next_out = writer->out + writer->out_length;
        writer->stream.avail_out = avail;
        const int result = deflate(&writer->stream, flush);
        writer->out_length += avail - writer->stream.avail_out;
        if (result == Z_STREAM_END)
            return PngStatus::kOk;
        if (result == Z_MEM_ERROR)
            return PngStatus::kOutOfMemory;
        // Z_BUF_ERROR only says this call could make no progress; the test below or another round
        // settles it.
        if (result != Z_OK && result != Z_BUF_ERROR)
            return PngStatus::kBadFormat;
        // Otherwise the output is full, and the next round grows it.
        if (flush == Z_NO_FLUSH && writer->stream.avail_in == 0 && writer->stream.avail_out != 0)
            return PngStatus::kOk;
    }
}

// The filters' predictions of a byte from the one to its left (a), above
// (b) and above-left (c).
template <unsigned kType>
unsigned Predict(unsigned a, unsigned b, unsigned c)
{
    // The type is chosen at compile time, so the loops in FilterRow carry no branch on it.
    if constexpr (kType == 1) {
        return a;
    } else if constexpr (kType == 2) {
        return b;
    } else if constexpr (kType == 3) {
        // The sum is taken in unsigned and keeps its ninth bit: 200 and 101 give 150.
        return (a + b) / 2;
    } else if constexpr (kType == 4) {
        const int p = static_cast<int>(a + b) - static_cast<int>(c);
        const int pa = p > static_cast<int>(a) ? p - static_cast<int>(a) : static_cast<int>(a) - p;
        const int pb = p > static_cast<int>(b) ? p - static_cast<int>(b) : static_cast<int>(b) - p;
        const int pc = p > static_cast<int>(c) ? p - static_cast<int>(c) : static_cast<int>(c) - p;
        // Picks the neighbour nearest to p, ties going to a, then b; decoders use the same order,
        // so it must not change. For a = 50, b = 60, c = 40, p is 70, the distances are 20, 10 and
        // 30, and b is chosen.
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    } else {
        return 0;
    }
}

// Filters the row with filter kType into out (type byte first) and answers
// the sum of the filtered bytes taken as signed, the usual estimate of how
// well a row compresses.
template <unsigned kType>
std::uint64_t FilterRow(const PngWriter &writer, std::uint8_t *out)
{
    const std::uint8_t *row = writer.row;
    const std::uint8_t *above = writer.previous;
    const std::size_t n = writer.row_bytes;
    const std::size_t d = writer.filter_distance < n ? writer.filter_distance : n;
    out[0] = static_cast<std::uint8_t>(kType);
    std::uint8_t *filtered = out + 1;
    std::uint64_t cost = 0;
    const auto put = [&](std::size_t i, unsigned predicted) {
        // Differences wrap modulo 256, which a decoder undoes by adding: 5 minus a prediction of
        // 250 is stored as 11.
        const auto value = static_cast<std::uint8_t>(row[i] - predicted);
        filtered[i] = value;
        // Read as signed, a stored 255 costs 1, not 255.
        cost += static_cast<unsigned>(std::abs(static_cast<int>(static_cast<std::int8_t>(value))));
    };
    // The first pixel has nothing to its left, so a and c count as zero.
    for (std::size_t i = 0; i < d; ++i)
        put(i, Predict<kType>(0, above[i], 0));
    for (std::size_t i = d; i < n; ++i)
        put(i, Predict<kType>(row[i - d], above[i], above[i - d]));
    return cost;
}

}  // namespace

// The switch has no default; a value outside the enumerators falls through to 0, which
// FormatIsValid relies on.
unsigned PngChannels(PngColor color)
{
    switch (color) {
    case PngColor::kGrey:
    case PngColor::kPalette:
        return 1;
    case PngColor::kGreyAlpha:
        return 2;
    case PngColor::kRgb:
        return 3;
    case PngColor::kRgba:
        return 4;
    }
    return 0;
}

std::size_t PngRowBytes(const PngFormat &format)
{
    // Widened before multiplying, as a wide image can exceed 32 bits. The total rounds up to whole
    // bytes: 10 pixels at depth 1 take 2 bytes.
    const std::size_t bits = std::size_t{format.width} * PngChannels(format.color) * format.bit_depth;
    return (bits + 7) / 8;
}

PngWriter *PngBegin(const PngFormat &format, int level, std::size_t header_room, std::size_t limit,
                    const PngAllocator &allocator, PngStatus *status)
{
    // Checked before anything is allocated. zlib's default level of -1 is refused too.
    if (!FormatIsValid(format) || level < 0 || level > 9) {
        *status = PngStatus::kBadFormat;
        return nullptr;
    }
    auto *writer = static_cast<PngWriter *>(allocator.allocate(sizeof(PngWriter)));
    if (writer == nullptr) {
        *status = PngStatus::kOutOfMemory;
        return nullptr;
    }
    // Must come before the first step that can fail, since PngAbandon reads these fields.
    std::memset(static_cast<void *>(writer), 0, sizeof(PngWriter));
    writer->allocator = allocator;
    writer->height = format.height;
    writer->row_bytes = PngRowBytes(format);
    const std::size_t pixel_bits = std::size_t{PngChannels(format.color)} * format.bit_depth;
    // Whole bytes per pixel, at least one: 3 for 8-bit RGB, 8 for 16-bit RGBA, 1 for 1-bit grey.
    writer->filter_distance = pixel_bits < 8 ? 1 : pixel_bits / 8;
    // Rows of packed sub-byte samples and of palette indices gain little
    // from filtering.
    writer->adaptive_filter = format.bit_depth >= 8 && format.color != PngColor::kPalette;
    writer->limit = limit;

    const std::size_t n = writer->row_bytes;
    // Two plain rows of n bytes and two filtered ones of n + 1.
    writer->rows = static_cast<std::uint8_t *>(allocator.allocate(4 * n + 2));
    if (writer->rows == nullptr) {
        PngAbandon(writer);
        *status = PngStatus::kOutOfMemory;
        return nullptr;
    }
    writer->row = writer->rows;
    writer->previous = writer->row + n;
    writer->best = writer->previous + n;
    writer->candidate = writer->best + n + 1;
    std::memset(writer->previous, 0, n);

    writer->stream.zalloc = ZlibAllocate;
    writer->stream.zfree = ZlibRelease;
    writer->stream.opaque = &writer->allocator;
    const int opened = deflateInit(&writer->stream, level);
    // stream_open is still false, so PngAbandon does not call deflateEnd on a stream that never
    // opened.
    if (opened != Z_OK) {
        PngAbandon(writer);
        *status = opened == Z_MEM_ERROR ? PngStatus::kOutOfMemory : PngStatus::kBadFormat;
        return nullptr;
    }
    writer->stream_open = true;

    // Room for the chunks and for the most deflate can make of the rows, so
    // that the output seldom grows: the pages of a large allocation that
    // compression never reaches are never touched, while growing would copy
    // the PNG and hold it twice.
    const std::size_t chunks = header_room + 128 + 3 * std::size_t{format.palette_entries};
    // Each row goes in with its filter-type byte.
    const std::size_t raw = (n + 1) * format.height;
    const std::size_t most = deflateBound(&writer->stream, raw);
    // The sum saturates, so it cannot wrap to a small capacity.
    const std::size_t first = most < SIZE_MAX - chunks ? chunks + most : SIZE_MAX;
    // This check guarantees room for everything written below. It also refuses a limit under
    // header_room + 128 when the PNG itself might have fitted.
    if (chunks > limit) {
        PngAbandon(writer);
        *status = PngStatus::kTooLarge;
        return nullptr;
    }
    writer->out_capacity = first < limit ? first : limit;
    writer->out = static_cast<std::uint8_t *>(allocator.allocate(writer->out_capacity));
    if (writer->out == nullptr) {
        PngAbandon(writer);
        *status = PngStatus::kOutOfMemory;
        return nullptr;
    }
    // The caller's room is skipped and left unwritten.
    writer->out_length = header_room;
    std::uint8_t header[13];
    PutBigEndian32(header, format.width);
    PutBigEndian32(header + 4, format.height);
    header[8] = format.bit_depth;
    // The enumerators are PNG's own colour type numbers, so their values must stay as they are.
    header[9] = static_cast<std::uint8_t>(format.color);
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, five types
    header[12] = 0;  // not interlaced
    // Room was checked above: these cannot fail.
    Append(writer, kSignature, sizeof kSignature);
    AppendChunk(writer, "IHDR", header, sizeof header);
    // PNG wants PLTE ahead of tRNS and IDAT.
    if (format.color == PngColor::kPalette)
        AppendChunk(writer, "PLTE", format.palette, 3u * format.palette_entries);
    if (format.has_transparent_grey) {
        // The sample takes two bytes at every depth.
        const std::uint8_t grey[2] = {static_cast<std::uint8_t>(format.transparent_grey >> 8),
                                      static_cast<std::uint8_t>(format.transparent_grey)};
        AppendChunk(writer, "tRNS", grey, sizeof grey);
    }
    // The length is unknown until the stream ends, so the chunk is opened by hand with zero there
    // for PngFinish to overwrite.
    const std::uint8_t idat_head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    Append(writer, idat_head, sizeof idat_head);
    // For 8-bit RGB without header room this is 8 + 25 + 8 - 4 = 37, with the length at 33 and the
    // data from 41.
    writer->idat_type_at = writer->out_length - 4;
    *status = PngStatus::kOk;
    return writer;
}

// The address changes with each written row, so it must be asked for again before filling the
// next.
std::uint8_t *PngRow(PngWriter *writer)
{
    return writer->row;
}

PngStatus PngWriteRow(PngWriter *writer)
{
    if (writer->rows_written == writer->height)
        return PngStatus::kBadFormat;
    // Filter 0 is the starting best, and the only one tried when adaptive_filter is off.
    std::uint64_t best_cost = FilterRow<0>(*writer, writer->best);
    if (writer->adaptive_filter) {
        const auto consider = [&](std::uint64_t cost) {
            // On a tie the earlier filter stays. Swapping pointers saves a copy and leaves the
            // loser's buffer for the next candidate.
            if (cost < best_cost) {
                best_cost = cost;
                std::uint8_t *swap = writer->best;
                writer->best = writer->candidate;
                writer->candidate = swap;
            }
        };
        consider(FilterRow<1>(*writer, writer->candidate));
        consider(FilterRow<2>(*writer, writer->candidate));
        consider(FilterRow<3>(*writer, writer->candidate));
        consider(FilterRow<4>(*writer, writer->candidate));
    }
    writer->stream.next_in = writer->best;
    writer->stream.avail_in = static_cast<uInt>(writer->row_bytes + 1);
    const PngStatus status = Deflate(writer, Z_NO_FLUSH);
    if (status != PngStatus::kOk)
        return status;
    // The unfiltered row becomes the one above, as the predictions need raw bytes. After a failure
    // this is not reached, and rows_written does not count the row.
    std::uint8_t *swap = writer->previous;
    writer->previous = writer->row;
    writer->row = swap;
    ++writer->rows_written;
    return PngStatus::kOk;
}

std::uint8_t *PngFinish(PngWriter *writer, std::size_t *length, PngStatus *status)
{
    *status = writer->rows_written == writer->height ? Deflate(writer, Z_FINISH) : PngStatus::kBadFormat;
    if (*status == PngStatus::kOk) {
        const std::size_t data_length = writer->out_length - writer->idat_type_at - 4;
        // All the data sits in a single IDAT, so its chunk length bounds the whole stream.
        if (data_length > kMaxChunkData) {
            *status = PngStatus::kTooLarge;
        } else {
            // Valid only until the Append below, which may move the buffer; the length and CRC are
            // therefore done first.
            std::uint8_t *type = writer->out + writer->idat_type_at;
            PutBigEndian32(type - 4, static_cast<std::uint32_t>(data_length));
            const auto crc = static_cast<std::uint32_t>(crc32_z(0, type, data_length + 4));
            std::uint8_t crc_bytes[4];
            PutBigEndian32(crc_bytes, crc);
            *status = Append(writer, crc_bytes, sizeof crc_bytes);
            if (*status == PngStatus::kOk)
                *status = AppendChunk(writer, "IEND", nullptr, 0);
        }
    }
    std::uint8_t *png = nullptr;
    if (*status == PngStatus::kOk) {
        png = writer->out;
        *length = writer->out_length;
        // Ownership passes to the caller; clearing the pointer keeps PngAbandon from releasing the
        // result.
        writer->out = nullptr;
    }
    PngAbandon(writer);
    return png;
}

void PngAbandon(PngWriter *writer)
{
    if (writer == nullptr)
        return;
    // Comes first because deflateEnd releases its memory through the allocator stored in the
    // writer.
    if (writer->stream_open)
        deflateEnd(&writer->stream);
    // Copied out so that nothing depends on the writer while it is being released.
    const PngAllocator allocator = writer->allocator;
    if (writer->out != nullptr)
        allocator.release(writer->out);
    if (writer->rows != nullptr)
        allocator.release(writer->rows);
    allocator.release(writer);
}
