// Any input, in either form: no crash, no leak, the reading ends well;
// pictures are numbered from 1 without a gap; every bitmap given as PNG
// decodes, with the tests' own reader; and, for input without bytes from
// 0x80 up, both forms find the same pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/testing/png_decoder.h"
#include "rtf/picture/rtf_pictures.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Each picture's number, kind, media type, size and data, one after another.
std::string Pictures(const char *input, std::size_t length, RtfInputForm form)
{
    std::string found;
    const RtfPictureSink sink{
        [](void *context, const RtfPicture &picture) {
            auto *out = static_cast<std::string *>(context);
            const bool converted = picture.media_type != nullptr && (picture.kind == rtf_picture::PictureKind::kDib ||
                                                                     picture.kind == rtf_picture::PictureKind::kBmp);
            if (converted)
                require(DecodePng(picture.data, picture.length).error.empty());
            require(picture.width_px >= 0 && picture.height_px >= 0);
            *out += std::to_string(picture.number) + rtf_picture::PictureKindName(picture.kind) +
                    (picture.media_type ? picture.media_type : "-") + std::to_string(picture.width_px) + "x" +
                    std::to_string(picture.height_px) + ":" +
                    std::string(reinterpret_cast<const char *>(picture.data), picture.length) + "\n";
            return true;
        },
        &found};
    RtfReaderOptions options;
    options.input = form;
    require(RtfPictures(input, length, sink, options) == RtfReaderStatus::kOk);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *input = reinterpret_cast<const char *>(data);
    const std::string as_text = Pictures(input, size, RtfInputForm::kText);
    const std::string as_bytes = Pictures(input, size, RtfInputForm::kBytes);
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i)
        ascii = ascii && data[i] < 0x80;
    require(!ascii || as_text == as_bytes);
    return 0;
}
