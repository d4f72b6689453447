#include "image/png_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk's length field holds at most this.
constexpr std::size_t kMaxChunkData = 0x7FFFFFFF;
// Filtered rows up to this many bytes are gathered and compressed at once by
// libdeflate, several times zlib's speed for PNGs of the same size; its
// one call cannot be interrupted, and at this size it ends within a tenth
// of a second at any level. Larger images stream through zlib's deflate
// row by row, between which the caller serves interrupts.
constexpr std::size_t kWholeImageBytes = std::size_t{4} << 20;
// Zero bytes in front of each unfiltered row: the filters read the pixel to
// the left and above-left as zero at the row's start, up to 8 bytes back
// (a pixel of four 16-bit samples).
constexpr std::size_t kLeftPad = 8;
constexpr unsigned kFilterTypes = 5;

}  // namespace

struct PngWriter {
    PngAllocator allocator;
    z_stream stream;
    bool stream_open;
    // libdeflate's level; zlib's is given to its stream when it opens.
    int whole_level;
    std::uint32_t height;
    std::uint32_t rows_written;
    std::size_t row_bytes;
    // Bytes between a sample and the one the filters compare it with.
    std::size_t filter_distance;
    bool adaptive_filter;
    // One allocation: the caller's row and the previous row (zero above
    // the first), each with kLeftPad zero bytes in front.
    std::uint8_t *rows;
    std::uint8_t *row;
    std::uint8_t *previous;
    // The filtered rows, each with its filter-type byte in front: every row
    // of an image compressed at once, else the row being compressed.
    std::uint8_t *filtered;
    bool whole_image;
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

std::uint32_t Crc(const std::uint8_t *bytes, std::size_t length)
{
    return libdeflate_crc32(0, bytes, length);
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
    const PngStatus status = Reserve(writer, std::size_t{12} + length);
    if (status != PngStatus::kOk)
        return status;
    std::uint8_t *at = writer->out + writer->out_length;
    PutBigEndian32(at, length);
    std::memcpy(at + 4, type, 4);
    if (length != 0)
        std::memcpy(at + 8, data, length);
    PutBigEndian32(at + 8 + length, Crc(at + 4, 4 + std::size_t{length}));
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

// The filters of one byte from the byte itself (x) and the unfiltered ones
// to its left (a), above (b) and above-left (c).
template <unsigned kType>
std::uint8_t FilterByte(unsigned x, [[maybe_unused]] unsigned a, [[maybe_unused]] unsigned b,
                        [[maybe_unused]] unsigned c)
{
    unsigned predicted = 0;
    if constexpr (kType == 1) {
        predicted = a;
    } else if constexpr (kType == 2) {
        predicted = b;
    } else if constexpr (kType == 3) {
        predicted = (a + b) / 2;
    } else if constexpr (kType == 4) {
        // Paeth: of a, b and c the nearest to a + b - c, in that order on ties.
        const int pa = std::abs(static_cast<int>(b) - static_cast<int>(c));
        const int pb = std::abs(static_cast<int>(a) - static_cast<int>(c));
        const int pc = std::abs(static_cast<int>(a + b) - 2 * static_cast<int>(c));
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    return static_cast<std::uint8_t>(x - predicted);
}

// A filtered byte's weight in the choice of a row's filter: its value taken
// as signed, the usual estimate of how well a row compresses.
unsigned Weight(std::uint8_t filtered)
{
    return filtered < 128 ? filtered : 256u - filtered;
}

#if defined(__SSE2__)

// The same filters on sixteen bytes at a time.
template <unsigned kType>
__m128i FilterBlock(__m128i x, [[maybe_unused]] __m128i a, [[maybe_unused]] __m128i b, [[maybe_unused]] __m128i c)
{
    if constexpr (kType == 0) {
        return x;
    } else if constexpr (kType == 1) {
        return _mm_sub_epi8(x, a);
    } else if constexpr (kType == 2) {
        return _mm_sub_epi8(x, b);
    } else if constexpr (kType == 3) {
        // The rounded-up average less the bit it rounded up by.
        const __m128i floor = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
        return _mm_sub_epi8(x, floor);
    } else {
        const __m128i zero = _mm_setzero_si128();
        const auto predict = [](__m128i a16, __m128i b16, __m128i c16) {
            const auto absolute = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
            const __m128i b_c = _mm_sub_epi16(b16, c16), a_c = _mm_sub_epi16(a16, c16);
            const __m128i pa = absolute(b_c), pb = absolute(a_c), pc = absolute(_mm_add_epi16(b_c, a_c));
            const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i not_b = _mm_cmpgt_epi16(pb, pc);
            const __m128i b_or_c = _mm_or_si128(_mm_andnot_si128(not_b, b16), _mm_and_si128(not_b, c16));
            return _mm_or_si128(_mm_andnot_si128(not_a, a16), _mm_and_si128(not_a, b_or_c));
        };
        const __m128i low = predict(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high =
            predict(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        return _mm_sub_epi8(x, _mm_packus_epi16(low, high));
    }
}

// Sums of the weights of sixteen filtered bytes, in two 64-bit lanes.
__m128i BlockWeights(__m128i filtered)
{
    const __m128i weights = _mm_min_epu8(filtered, _mm_sub_epi8(_mm_setzero_si128(), filtered));
    return _mm_sad_epu8(weights, _mm_setzero_si128());
}

__m128i Load(const std::uint8_t *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

constexpr std::size_t kBlock = 16;

#endif

// What the filters of a row read, byte i of each: the row (x), and the
// bytes to the left (a), above (b) and above-left (c), which start in the
// zero bytes in front of the rows.
struct FilterInput {
    const std::uint8_t *x;
    const std::uint8_t *a;
    const std::uint8_t *b;
    const std::uint8_t *c;
    std::size_t length;
};

FilterInput InputOf(const PngWriter &writer)
{
    const std::size_t d = writer.filter_distance;
    return {writer.row, writer.row - d, writer.previous, writer.previous - d, writer.row_bytes};
}

// The bytes of the row from `done` on, one at a time, where no whole block
// is left.
template <unsigned kType>
void FilterBytes(const FilterInput &in, std::size_t done, std::uint8_t *out)
{
    for (std::size_t i = done; i < in.length; ++i)
        out[i] = FilterByte<kType>(in.x[i], in.a[i], in.b[i], in.c[i]);
}

// The row filtered with filter kType into out.
template <unsigned kType>
void FilterRow(const PngWriter &writer, std::uint8_t *out)
{
    const FilterInput in = InputOf(writer);
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + kBlock <= in.length; i += kBlock)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         FilterBlock<kType>(Load(in.x + i), Load(in.a + i), Load(in.b + i), Load(in.c + i)));
#endif
    FilterBytes<kType>(in, i, out);
}

// The type of the filter whose bytes weigh least, the lowest on ties: one
// pass over the row for all five.
unsigned ChooseFilter(const PngWriter &writer)
{
    const FilterInput in = InputOf(writer);
    std::uint64_t weights[kFilterTypes] = {};
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i sums[kFilterTypes];
    for (__m128i &sum : sums)
        sum = _mm_setzero_si128();
    for (; i + kBlock <= in.length; i += kBlock) {
        const __m128i x = Load(in.x + i), a = Load(in.a + i), b = Load(in.b + i), c = Load(in.c + i);
        sums[0] = _mm_add_epi64(sums[0], BlockWeights(FilterBlock<0>(x, a, b, c)));
        sums[1] = _mm_add_epi64(sums[1], BlockWeights(FilterBlock<1>(x, a, b, c)));
        sums[2] = _mm_add_epi64(sums[2], BlockWeights(FilterBlock<2>(x, a, b, c)));
        sums[3] = _mm_add_epi64(sums[3], BlockWeights(FilterBlock<3>(x, a, b, c)));
        sums[4] = _mm_add_epi64(sums[4], BlockWeights(FilterBlock<4>(x, a, b, c)));
    }
    for (unsigned type = 0; type < kFilterTypes; ++type) {
        std::uint64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), sums[type]);
        weights[type] = lanes[0] + lanes[1];
    }
#endif
    for (; i < in.length; ++i) {
        const unsigned x = in.x[i], a = in.a[i], b = in.b[i], c = in.c[i];
        weights[0] += Weight(FilterByte<0>(x, a, b, c));
        weights[1] += Weight(FilterByte<1>(x, a, b, c));
        weights[2] += Weight(FilterByte<2>(x, a, b, c));
        weights[3] += Weight(FilterByte<3>(x, a, b, c));
        weights[4] += Weight(FilterByte<4>(x, a, b, c));
    }
    unsigned best = 0;
    for (unsigned type = 1; type < kFilterTypes; ++type)
        best = weights[type] < weights[best] ? type : best;
    return best;
}

// The row filtered into out, its filter-type byte first.
void FilterInto(const PngWriter &writer, std::uint8_t *out)
{
    const unsigned type = writer.adaptive_filter ? ChooseFilter(writer) : 0;
    out[0] = static_cast<std::uint8_t>(type);
    switch (type) {
    case 0:
        std::memcpy(out + 1, writer.row, writer.row_bytes);
        return;
    case 1:
        return FilterRow<1>(writer, out + 1);
    case 2:
        return FilterRow<2>(writer, out + 1);
    case 3:
        return FilterRow<3>(writer, out + 1);
    case 4:
        return FilterRow<4>(writer, out + 1);
    }
}

// Compresses the gathered rows into the IDAT with a compressor that lives
// for this call alone: libdeflate takes it from the C library's heap, and
// nothing between its allocation and its release can leave by longjmp.
PngStatus CompressWholeImage(PngWriter *writer)
{
    constexpr std::size_t kTrailer = 4 + 12;  // the IDAT's CRC and the IEND chunk
    const std::size_t room = writer->out_capacity - writer->out_length;
    if (room <= kTrailer)
        return PngStatus::kTooLarge;
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(writer->whole_level);
    if (compressor == nullptr)
        return PngStatus::kOutOfMemory;
    const std::size_t raw = (writer->row_bytes + 1) * writer->height;
    const std::size_t written =
        libdeflate_zlib_compress(compressor, writer->filtered, raw, writer->out + writer->out_length, room - kTrailer);
    libdeflate_free_compressor(compressor);
    // The output has room for the most it can make of the rows, unless the
    // limit cut it shorter.
    if (written == 0)
        return PngStatus::kTooLarge;
    writer->out_length += written;
    return PngStatus::kOk;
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

PngWriter *PngBegin(const PngFormat &format, const PngLevels &levels, std::size_t header_room, std::size_t limit,
                    const PngAllocator &allocator, PngStatus *status)
{
    const auto level_is_valid = [](int level) { return level >= 0 && level <= 9; };
    if (!FormatIsValid(format) || !level_is_valid(levels.whole) || !level_is_valid(levels.streamed)) {
        *status = PngStatus::kBadFormat;
        return nullptr;
    }
    auto *writer = static_cast<PngWriter *>(allocator.allocate(sizeof(PngWriter)));
    if (writer == nullptr) {
        *status = PngStatus::kOutOfMemory;
        return nullptr;
    }
    std::memset(static_cast<void *>(writer), 0, sizeof(PngWriter));
    writer->allocator = allocator;
    writer->whole_level = levels.whole;
    writer->height = format.height;
    writer->row_bytes = PngRowBytes(format);
    const std::size_t pixel_bits = std::size_t{PngChannels(format.color)} * format.bit_depth;
    writer->filter_distance = pixel_bits < 8 ? 1 : pixel_bits / 8;
    // Rows of packed sub-byte samples and of palette indices gain little
    // from filtering.
    writer->adaptive_filter = format.bit_depth >= 8 && format.color != PngColor::kPalette;
    writer->limit = limit;

    const std::size_t n = writer->row_bytes;
    // The product may wrap for the largest sizes; only its bound for zlib
    // takes it then.
    const std::size_t raw = (n + 1) * format.height;
    writer->whole_image = format.height <= kWholeImageBytes / (n + 1);
    writer->rows = static_cast<std::uint8_t *>(allocator.allocate(2 * (kLeftPad + n)));
    writer->filtered = static_cast<std::uint8_t *>(allocator.allocate(writer->whole_image ? raw : n + 1));
    if (writer->rows == nullptr || writer->filtered == nullptr) {
        PngAbandon(writer);
        *status = PngStatus::kOutOfMemory;
        return nullptr;
    }
    writer->row = writer->rows + kLeftPad;
    writer->previous = writer->row + n + kLeftPad;
    std::memset(writer->rows, 0, 2 * (kLeftPad + n));

    std::size_t most;
    if (writer->whole_image) {
        most = libdeflate_zlib_compress_bound(nullptr, raw);
    } else {
        writer->stream.zalloc = ZlibAllocate;
        writer->stream.zfree = ZlibRelease;
        writer->stream.opaque = &writer->allocator;
        const int opened = deflateInit(&writer->stream, levels.streamed);
        if (opened != Z_OK) {
            PngAbandon(writer);
            *status = opened == Z_MEM_ERROR ? PngStatus::kOutOfMemory : PngStatus::kBadFormat;
            return nullptr;
        }
        writer->stream_open = true;
        most = deflateBound(&writer->stream, raw);
    }

    // Room for the chunks and for the most deflate can make of the rows, so
    // that the output seldom grows (and the rows compressed at once never):
    // the pages of a large allocation that compression never reaches are
    // never touched, while growing would copy the PNG and hold it twice.
    const std::size_t chunks = header_room + 128 + 3 * std::size_t{format.palette_entries};
    const std::size_t first = most < SIZE_MAX - chunks ? chunks + most : SIZE_MAX;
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
    writer->out_length = header_room;
    std::uint8_t header[13];
    PutBigEndian32(header, format.width);
    PutBigEndian32(header + 4, format.height);
    header[8] = format.bit_depth;
    header[9] = static_cast<std::uint8_t>(format.color);
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, five types
    header[12] = 0;  // not interlaced
    // Room was checked above: these cannot fail.
    Append(writer, kSignature, sizeof kSignature);
    AppendChunk(writer, "IHDR", header, sizeof header);
    if (format.color == PngColor::kPalette)
        AppendChunk(writer, "PLTE", format.palette, 3u * format.palette_entries);
    if (format.has_transparent_grey) {
        const std::uint8_t grey[2] = {static_cast<std::uint8_t>(format.transparent_grey >> 8),
                                      static_cast<std::uint8_t>(format.transparent_grey)};
        AppendChunk(writer, "tRNS", grey, sizeof grey);
    }
    const std::uint8_t idat_head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    Append(writer, idat_head, sizeof idat_head);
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
    if (writer->whole_image) {
        FilterInto(*writer, writer->filtered + (writer->row_bytes + 1) * writer->rows_written);
    } else {
        FilterInto(*writer, writer->filtered);
        writer->stream.next_in = writer->filtered;
        writer->stream.avail_in = static_cast<uInt>(writer->row_bytes + 1);
        const PngStatus status = Deflate(writer, Z_NO_FLUSH);
        if (status != PngStatus::kOk)
            return status;
    }
    std::uint8_t *swap = writer->previous;
    writer->previous = writer->row;
    writer->row = swap;
    ++writer->rows_written;
    return PngStatus::kOk;
}

std::uint8_t *PngFinish(PngWriter *writer, std::size_t *length, PngStatus *status)
{
    if (writer->rows_written != writer->height)
        *status = PngStatus::kBadFormat;
    else
        *status = writer->whole_image ? CompressWholeImage(writer) : Deflate(writer, Z_FINISH);
    if (*status == PngStatus::kOk) {
        const std::size_t data_length = writer->out_length - writer->idat_type_at - 4;
        if (data_length > kMaxChunkData) {
            *status = PngStatus::kTooLarge;
        } else {
            std::uint8_t *type = writer->out + writer->idat_type_at;
            PutBigEndian32(type - 4, static_cast<std::uint32_t>(data_length));
            std::uint8_t crc_bytes[4];
            PutBigEndian32(crc_bytes, Crc(type, data_length + 4));
            *status = Append(writer, crc_bytes, sizeof crc_bytes);
            if (*status == PngStatus::kOk)
                *status = AppendChunk(writer, "IEND", nullptr, 0);
        }
    }
    std::uint8_t *png = nullptr;
    if (*status == PngStatus::kOk) {
        png = writer->out;
        *length = writer->out_length;
        writer->out = nullptr;
    }
    PngAbandon(writer);
    return png;
}

void PngAbandon(PngWriter *writer)
{
    if (writer == nullptr)
        return;
    if (writer->stream_open)
        deflateEnd(&writer->stream);
    const PngAllocator allocator = writer->allocator;
    if (writer->out != nullptr)
        allocator.release(writer->out);
    if (writer->filtered != nullptr)
        allocator.release(writer->filtered);
    if (writer->rows != nullptr)
        allocator.release(writer->rows);
    allocator.release(writer);
}
