/*
 * Gathers one picture's properties and bytes while its group is read. Begin has to come first for
 * each picture, since it clears what the last one left; words, hex text and binary runs may then
 * follow in any order. The bytes are held in one of two places, a span into the input or the data_
 * vector, and never in both: whatever has to add to a kept span first copies it into the vector. A
 * false return from Hex or Binary means the data is incomplete and the picture should be given up.
 */
#include "rtf/picture/picture_reader.h"

#include <algorithm>
#include <utility>

#include "rtf/common/hex_digits.h"

namespace rtf_picture {

namespace {

constexpr std::int64_t kMaxCssPixels = 100000;
// A slice of a copy between two interrupt checks: a few milliseconds.
constexpr std::size_t kCopySlice = std::size_t{4} << 20;

// There are 15 twips to a CSS pixel (1440 / 96). A goal of 2880 at 50% gives 2880 * 50 / 100 / 15
// = 96. Scales of 0 or below count as 1%, and fractions are dropped.
int CssPixels(std::int64_t goal, std::int64_t scale)
{
    const std::int64_t value = goal * std::clamp<std::int64_t>(scale, 1, 1000) / 100 / 15;
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, kMaxCssPixels));
}

}  // namespace

const char *PictureKindName(PictureKind kind) noexcept
{
    switch (kind) {
    case PictureKind::kPng:
        return "png";
    case PictureKind::kJpeg:
        return "jpeg";
    case PictureKind::kEmf:
        return "emf";
    case PictureKind::kWmf:
        return "wmf";
    case PictureKind::kPict:
        return "pict";
    case PictureKind::kDib:
        return "dib";
    case PictureKind::kBmp:
        return "bmp";
    case PictureKind::kOs2:
        return "os2";
    case PictureKind::kUnknown:
        break;
    }
    return "unknown";
}

// Bitmaps get nullptr here even though they may be handed over as PNG: the type for that is set
// once the conversion has succeeded.
const char *PictureMediaType(PictureKind kind) noexcept
{
    switch (kind) {
    case PictureKind::kPng:
        return "image/png";
    case PictureKind::kJpeg:
        return "image/jpeg";
    case PictureKind::kEmf:
        return "image/emf";
    case PictureKind::kWmf:
        return "image/wmf";
    case PictureKind::kPict:
        return "image/x-pict";
    default:
        return nullptr;
    }
}

// Clearing the vector keeps its capacity, so later pictures can reuse the memory. Dropping the
// input run and the half-read byte keeps the last picture's data out of this one.
void PictureReader::Begin()
{
    kind_ = PictureKind::kUnknown;
    data_.clear();
    input_run_ = {};
    pending_nibble_ = -1;
    width_goal_ = 0;
    height_goal_ = 0;
    scale_x_ = 100;
    scale_y_ = 100;
    geometry_ = BitmapGeometry{};
}

// Where a word comes twice, the last one holds. Scales and geometry are stored as given: CssPixels
// limits the scales, and ReadDdb checks the geometry before using it.
void PictureReader::Word(PictureWord word, std::int64_t parameter)
{
    switch (word) {
    case PictureWord::kPng:
        kind_ = PictureKind::kPng;
        break;
    case PictureWord::kJpeg:
        kind_ = PictureKind::kJpeg;
        break;
    case PictureWord::kEmf:
        kind_ = PictureKind::kEmf;
        break;
    case PictureWord::kWmf:
        kind_ = PictureKind::kWmf;
        break;
    case PictureWord::kMacPict:
        kind_ = PictureKind::kPict;
        break;
    case PictureWord::kOs2Metafile:
        kind_ = PictureKind::kOs2;
        break;
    case PictureWord::kDib:
        kind_ = PictureKind::kDib;
        break;
    case PictureWord::kDdb:
        kind_ = PictureKind::kBmp;
        break;
    case PictureWord::kWidthGoal:
        width_goal_ = std::max<std::int64_t>(parameter, 0);
        break;
    case PictureWord::kHeightGoal:
        height_goal_ = std::max<std::int64_t>(parameter, 0);
        break;
    case PictureWord::kScaleX:
        scale_x_ = parameter;
        break;
    case PictureWord::kScaleY:
        scale_y_ = parameter;
        break;
    case PictureWord::kWidth:
        geometry_.width = parameter;
        break;
    case PictureWord::kHeight:
        geometry_.height = parameter;
        break;
    case PictureWord::kBitsPerPixel:
        geometry_.bits_per_pixel = parameter;
        break;
    case PictureWord::kPlanes:
        geometry_.planes = parameter;
        break;
    case PictureWord::kWidthBytes:
        geometry_.width_bytes = parameter;
        break;
    case PictureWord::kPicture:
    case PictureWord::kShapePicture:
    case PictureWord::kAlternatePicture:
    case PictureWord::kPictureHolder:
        break;  // the destinations, the output's to read
    }
}

// A byte's two digits may be split by other characters or by the end of a call. "4a 6" gives 0x4A
// and leaves 6 pending; a following "b" completes 0x6B.
bool PictureReader::Hex(const char *text, std::size_t length)
{
    std::size_t first = 0;
    // Text without a digit, such as a line end after a binary run, returns before CopyInputRun, so
    // it does not force a copy of the run.
    while (first < length && rtf_common::HexDigitValue(static_cast<unsigned char>(text[first])) < 0)
        ++first;
    if (first == length)
        return true;
    // The run came before these digits, so it has to be in data_ before they are appended.
    if (!CopyInputRun())
        return false;
    // Room for every byte the digits can make, cut to those they made.
    const std::size_t before = data_.size();
    // With a digit already pending, n more make at most (n + 1) / 2 bytes, rounded down, so the
    // loop can write without a check for room.
    data_.resize(before + (length - first + 1) / 2);
    unsigned char *out = data_.data() + before;
    int pending = pending_nibble_;
    for (std::size_t i = first; i < length; ++i) {
        const int nibble = rtf_common::HexDigitValue(static_cast<unsigned char>(text[i]));
        if (nibble < 0)
            continue;
        if (pending < 0) {
            pending = nibble;
        } else {
            *out++ = static_cast<unsigned char>(pending << 4 | nibble);
            pending = -1;
        }
    }
    pending_nibble_ = pending;
    data_.resize(static_cast<std::size_t>(out - data_.data()));
    return true;
}

bool PictureReader::Binary(const unsigned char *data, std::size_t length)
{
    if (length == 0)
        return true;
    // Only a first run with nothing before it can stay in the input. A second one needs both in
    // one piece, so the first is copied and this one appended.
    if (data_.empty() && input_run_.empty()) {
        input_run_ = {data, length};
        return true;
    }
    return CopyInputRun() && Append(data, length);
}

std::span<const unsigned char> PictureReader::Data() const
{
    return input_run_.empty() ? std::span<const unsigned char>(data_) : input_run_;
}

bool PictureReader::CopyInputRun()
{
    // The span is emptied before the copy, so data_ alone holds the bytes from here on. Without a
    // run this appends nothing and returns true.
    const std::span<const unsigned char> run = std::exchange(input_run_, {});
    return Append(run.data(), run.size());
}

// At least doubling the capacity keeps many short appends from copying the data each time.
bool PictureReader::Append(const unsigned char *data, std::size_t length)
{
    // One allocation for a long run, growing as the vector would.
    if (data_.capacity() - data_.size() < length)
        data_.reserve(std::max(data_.size() + length, 2 * data_.capacity()));
    for (;;) {
        const std::size_t piece = std::min(length, kCopySlice);
        data_.insert(data_.end(), data, data + piece);
        data += piece;
        length -= piece;
        if (length == 0)
            break;
        // Asked only while bytes remain: 10 MiB go in pieces of 4, 4 and 2 with two checks, and up
        // to 4 MiB with none. On a stop, the pieces already copied stay in data_.
        if (interrupt_.is_pending != nullptr && interrupt_.is_pending(interrupt_.context))
            return false;
    }
    return true;
}

int PictureReader::CssWidth() const
{
    return CssPixels(width_goal_, scale_x_);
}

int PictureReader::CssHeight() const
{
    return CssPixels(height_goal_, scale_y_);
}

}  // namespace rtf_picture
