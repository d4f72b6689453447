// One picture of a document as its \pict group gives it: the kind of its
// data, the data itself (hex digits and \bin bytes decoded), the size it is
// shown at in CSS pixels, and a bitmap's geometry. Shared by the HTML
// rendering and the extraction of pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtf/picture/picture_keywords.h"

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

class PictureReader {
public:
    // A \pict group begins.
    void Begin();
    // A word of the group; the destination words are not the reader's.
    void Word(PictureWord word, std::int64_t parameter);
    // Text of the group: its hex digits are the data, anything else is not.
    void Hex(const char *text, std::size_t length);
    void Binary(const unsigned char *data, std::size_t length);

    PictureKind Kind() const { return kind_; }
    const std::vector<unsigned char> &Data() const { return data_; }
    // The data, for a caller that takes it over when the picture is done.
    std::vector<unsigned char> &MutableData() { return data_; }
    const BitmapGeometry &Geometry() const { return geometry_; }
    // The size it is shown at: twips to CSS pixels (1440 and 96 to the
    // inch) after its scaling (1-1000%), at most 100,000; 0 where the
    // document gives none.
    int CssWidth() const;
    int CssHeight() const;

private:
    PictureKind kind_ = PictureKind::kUnknown;
    std::vector<unsigned char> data_;
    int pending_nibble_ = -1;
    std::int64_t width_goal_ = 0;
    std::int64_t height_goal_ = 0;
    std::int64_t scale_x_ = 100;
    std::int64_t scale_y_ = 100;
    BitmapGeometry geometry_;
};

}  // namespace rtf_picture
