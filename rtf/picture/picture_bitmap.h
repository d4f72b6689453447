// Bitmaps of a document as PNG images: an uncompressed device-independent
// bitmap (\dibitmap: a BITMAPINFOHEADER or BITMAPCOREHEADER, its colour
// table and bottom-up or top-down rows of 1, 4, 8, 16, 24 or 32 bits), and
// a device-dependent one (\wbitmap) where its colours need no device: one
// plane of 1 bit (black and white), 24 or 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "rtf/picture/picture_reader.h"
#include "rtf/text/reader_types.h"

namespace rtf_picture {

enum class BitmapStatus : std::uint8_t {
    kConverted,
    kNotSimple,    // compressed, cut short, or of a layout not read here
    kOutOfMemory,  // the writer's memory could not be had
    kInterrupted,  // the interrupt check answered true
};

// A converted bitmap: the PNG writer's own buffer, handed on uncopied.
struct BitmapPng {
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, std::free};
    std::size_t length = 0;
};

// Converts a kDib or kBmp picture's `length` bytes of data into *png
// (replaced), asking the interrupt check between slices of rows.
BitmapStatus BitmapToPng(PictureKind kind, const unsigned char *data, std::size_t length,
                         const BitmapGeometry &geometry, const RtfReaderInterruptCheck &interrupt, BitmapPng *png);

}  // namespace rtf_picture
