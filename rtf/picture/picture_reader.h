// One picture of a document as its \pict group gives it: the kind of its
// data, the data itself (hex digits and \bin bytes decoded), the size it is
// shown at in CSS pixels, and a bitmap's geometry. Shared by the HTML
// rendering and the extraction of pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rtf/picture/picture_keywords.h"
#include "rtf/text/reader_types.h"

namespace rtf_picture {

enum class PictureKind : std::uint8_t { kUnknown, kPng, kJpeg, kEmf, kWmf, kPict, kDib, kBmp, kOs2 };

// "png", "jpeg", "emf", "wmf", "pict", "dib", "bmp" (\wbitmap), "os2"
// (\pmmetafile) or "unknown".
const char *PictureKindName(PictureKind kind) noexcept;
// The media type of the data as it stands, or nullptr where it has none
// (a bitmap's bits, a picture of unknown kind).
const char *PictureMediaType(PictureKind kind) noexcept;

// The layout \picw, \pich and the \wbm words give a bitmap's bits.
struct BitmapGeometry {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bits_per_pixel = 1;
    std::int64_t planes = 1;
    std::int64_t width_bytes = 0;
};

// The data is kept where the input has it while it is one \bin run (the
// usual form of a binary picture), and copied a slice at a time otherwise,
// with the interrupt check between slices: a picture may be nearly the whole
// input.
class PictureReader {
public:
    explicit PictureReader(const RtfReaderInterruptCheck &interrupt) : interrupt_(interrupt) {}

    // A \pict group begins.
    void Begin();
    // A word of the group; the destination words are not the reader's.
    void Word(PictureWord word, std::int64_t parameter);
    // Text of the group: its hex digits are the data, anything else is not.
    // False when the interrupt check stopped the copy.
    bool Hex(const char *text, std::size_t length);
    // \bin bytes, which stay valid (in the input) until the picture is done.
    // False when the interrupt check stopped the copy.
    bool Binary(const unsigned char *data, std::size_t length);

    PictureKind Kind() const { return kind_; }
    // Valid until the next call that is not a const one.
    std::span<const unsigned char> Data() const;
    const BitmapGeometry &Geometry() const { return geometry_; }
    // The size it is shown at: twips to CSS pixels (1440 and 96 to the
    // inch) after its scaling (1-1000%), at most 100,000; 0 where the
    // document gives none.
    int CssWidth() const;
    int CssHeight() const;

private:
    // Copies the run kept in the input, if any, into data_.
    bool CopyInputRun();
    bool Append(const unsigned char *data, std::size_t length);

    RtfReaderInterruptCheck interrupt_;
    PictureKind kind_ = PictureKind::kUnknown;
    std::vector<unsigned char> data_;
    std::span<const unsigned char> input_run_;  // the data while it is one \bin run
    int pending_nibble_ = -1;
    std::int64_t width_goal_ = 0;
    std::int64_t height_goal_ = 0;
    std::int64_t scale_x_ = 100;
    std::int64_t scale_y_ = 100;
    BitmapGeometry geometry_;
};

}  // namespace rtf_picture
