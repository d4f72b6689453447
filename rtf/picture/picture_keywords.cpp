/*
 * Answers whether a control word concerns pictures and which PictureWord it means. One table pairs
 * names with words, and an index built from it at compile time leads from a packed name to a row
 * of the table. Several names may share a word, as the headers, footers and footnotes do.
 */
#include "rtf/picture/picture_keywords.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "rtf/common/keyword_index.h"

namespace rtf_picture {

namespace {

using enum PictureWord;

struct Entry {
    std::string_view name;
    PictureWord word;
};

constexpr Entry kEntries[] = {
    {"pict", kPicture},
    {"shppict", kShapePicture},
    {"nonshppict", kAlternatePicture},
    {"header", kPictureHolder},
    {"headerl", kPictureHolder},
    {"headerr", kPictureHolder},
    {"headerf", kPictureHolder},
    {"footer", kPictureHolder},
    {"footerl", kPictureHolder},
    {"footerr", kPictureHolder},
    {"footerf", kPictureHolder},
    {"footnote", kPictureHolder},
    {"pngblip", kPng},
    {"jpegblip", kJpeg},
    {"emfblip", kEmf},
    {"wmetafile", kWmf},
    {"macpict", kMacPict},
    {"pmmetafile", kOs2Metafile},
    {"dibitmap", kDib},
    {"wbitmap", kDdb},
    {"picwgoal", kWidthGoal},
    {"pichgoal", kHeightGoal},
    {"picscalex", kScaleX},
    {"picscaley", kScaleY},
    {"picw", kWidth},
    {"pich", kHeight},
    {"wbmbitspixel", kBitsPerPixel},
    {"wbmplanes", kPlanes},
    {"wbmwidthbytes", kWidthBytes},
};

// A quarter full at most, so that a word of another kind ends after a
// probe or two.
constexpr std::size_t kSlotCount = 128;
// With 29 entries the product is 116; the table can grow to 32 before the build stops here and
// kSlotCount has to be raised.
static_assert(std::size(kEntries) * 4 <= kSlotCount);

constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kEntries, [](const Entry &entry) { return entry.name; });

}  // namespace

bool FindPictureWord(std::string_view name, std::uint64_t packed, PictureWord *word) noexcept
{
    // The packed value covers just the first eight letters, so picscalex and picscaley pack alike;
    // comparing the whole name tells them apart.
    const int row = rtf_common::FindPackedKeyword(kSlots, packed, name.size(),
                                                  [&](int candidate) { return kEntries[candidate].name == name; });
    // *word is written on a match only, so a caller has to look at the answer before reading it.
    if (row < 0)
        return false;
    *word = kEntries[row].word;
    return true;
}

}  // namespace rtf_picture
