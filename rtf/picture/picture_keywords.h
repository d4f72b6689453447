// The control words of pictures: the destinations that hold them, and in a
// \pict group the picture's kind, its shown size and a bitmap's geometry.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtf_picture {

enum class PictureWord : std::uint8_t {
    // Destinations: a picture, the shape form of one and the alternate
    // (\nonshppict) given for readers without shapes, and the destinations
    // besides the body whose text may hold pictures (headers, footers,
    // footnotes).
    kPicture,
    kShapePicture,
    kAlternatePicture,
    kPictureHolder,
    // The kind of the data.
    kPng,
    kJpeg,
    kEmf,
    kWmf,
    kMacPict,
    kOs2Metafile,
    kDib,
    kDdb,  // \wbitmap, a device-dependent bitmap
    // The size it is shown at, in twips, and its scaling in percent.
    kWidthGoal,
    kHeightGoal,
    kScaleX,
    kScaleY,
    // A bitmap's size in pixels and the layout of its bits.
    kWidth,
    kHeight,
    kBitsPerPixel,
    kPlanes,
    kWidthBytes,
};

// The word for a control word's letters, given with their packed first
// eight letters (as the reader packs them), or false.
bool FindPictureWord(std::string_view name, std::uint64_t packed, PictureWord *word) noexcept;

}  // namespace rtf_picture
