// Every picture of an RTF document, in the order the document gives them:
// PNG and JPEG data as it is, metafiles and other kinds raw, uncompressed
// bitmaps converted to PNG; of a \shppict and its \nonshppict alternate
// only the first. Pictures are read where rtf_to_html shows them (the body,
// fields' results, footnotes) and in headers and footers. Nothing is
// thrown; memory is the C++ heap's, one picture's data at a time.
#pragma once

#include <cstddef>

#include "rtf/picture/picture_reader.h"
#include "rtf/text/reader_types.h"

struct RtfPicture {
    int number;  // 1 for the first picture, and so on
    rtf_picture::PictureKind kind;
    // The data's media type: image/png for a converted bitmap; nullptr
    // where the data has none (a bitmap that is not converted, a picture
    // of unknown kind).
    const char *media_type;
    // The size rtf_to_html shows the picture at, in CSS pixels; 0 where the
    // document gives none.
    int width_px;
    int height_px;
    const unsigned char *data;  // valid during the call only
    std::size_t length;
};

// Takes each picture as it is found; false stops the reading.
struct RtfPictureSink {
    bool (*take)(void *context, const RtfPicture &picture);
    void *context;
};

// Reads length bytes of a document; a value that is not RTF has no
// pictures. kInterrupted when the interrupt check or the sink stopped it.
RtfReaderStatus RtfPictures(const char *input, std::size_t length, const RtfPictureSink &sink,
                            const RtfReaderOptions &options = {}) noexcept;
