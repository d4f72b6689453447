/*
 * Finds the pictures of an RTF document and passes each to the caller's sink. The text reader
 * drives a PictureOutput, which counts open groups, feeds the words and data of a picture group to
 * a PictureReader and, when that group closes, converts bitmaps where it can and calls the sink.
 * Trouble on the way is kept in status_, which never returns to kOk. RtfPictures finishes a
 * picture still open at the end and turns exceptions into statuses.
 */
#include "rtf/picture/rtf_pictures.h"

#include <new>

#include "rtf/picture/picture_bitmap.h"
#include "rtf/text/reader.h"
#include "rtf/text/rtf_start.h"

namespace rtf_picture {

namespace {

using rtf_text::WordOutcome;

// The reader's output: drops the document's text and collects pictures.
class PictureOutput {
public:
    // The sink and the check are kept by reference and must outlive this object, as the arguments
    // of RtfPictures do.
    PictureOutput(const RtfPictureSink &sink, const RtfReaderInterruptCheck &interrupt)
        : sink_(sink), interrupt_(interrupt), picture_(interrupt)
    {}

    bool Cut() const { return status_ != RtfReaderStatus::kOk; }
    RtfReaderStatus Status() const { return status_; }

    struct DirectRoom {
        char *out;
        std::size_t characters;
    };
    // Offers no room for writing text directly, since text is dropped; the hex digits of a picture
    // are taken in Ascii.
    DirectRoom Reserve() const { return {nullptr, 0}; }
    void Commit(char *, std::size_t) {}
    void Ascii(const char *text, std::size_t length)
    {
        if (in_picture_ && !picture_.Hex(text, length))
            status_ = RtfReaderStatus::kInterrupted;
    }
    void Utf8(const char *, std::size_t) {}
    void Mapped(const char (&)[4], std::size_t) {}
    void CodePoint(char32_t) {}
    void LineBreak() {}
    void CellEnd() {}
    void RowEnd() {}
    void OpenGroup() { ++depth_; }
    void CloseGroup()
    {
        // Compared before the count goes down. For a picture begun at depth 3, closing a group
        // inside it at depth 4 does not end it; closing depth 3 does.
        if (in_picture_ && depth_ == picture_depth_)
            Finish();
        --depth_;
    }
    void Binary(const unsigned char *data, std::size_t length)
    {
        if (in_picture_ && !picture_.Binary(data, length))
            status_ = RtfReaderStatus::kInterrupted;
    }
    WordOutcome Word(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool, bool after_star)
    {
        PictureWord word;
        if (!FindPictureWord(name, packed, &word))
            return WordOutcome::kNotMine;
        switch (word) {
        case PictureWord::kPicture:
            // A picture within a picture is skipped whole, so the outer one keeps its data,
            // properties and depth.
            if (in_picture_)
                return WordOutcome::kSkipDestination;
            in_picture_ = true;
            picture_depth_ = depth_;
            picture_.Begin();
            return WordOutcome::kReadDestination;
        case PictureWord::kShapePicture:
        case PictureWord::kPictureHolder:
            return WordOutcome::kReadDestination;
        // The alternate repeats a picture given in shape form, so reading it too would report the
        // same picture twice.
        case PictureWord::kAlternatePicture:
            return WordOutcome::kSkipDestination;
        default:
            // Size and kind words mean something only inside a picture; elsewhere, or after a
            // star, they are left to the reader.
            if (!in_picture_ || after_star)
                return WordOutcome::kNotMine;
            picture_.Word(word, parameter);
            return WordOutcome::kHandled;
        }
    }

    // Hands over a picture the document left open at its end.
    void FinishOpenPicture()
    {
        // After a stop or a failure the picture may be only partly read, so it is not handed over.
        if (in_picture_ && status_ == RtfReaderStatus::kOk)
            Finish();
    }

private:
    // Numbers the picture, converts it if it is a bitmap, and calls the sink. The data points into
    // the input, picture_ or converted_, so the sink may rely on it only during the call.
    void Finish()
    {
        in_picture_ = false;
        const PictureKind kind = picture_.Kind();
        RtfPicture found{++count_, kind, PictureMediaType(kind), picture_.CssWidth(), picture_.CssHeight(), nullptr, 0};
        found.data = picture_.Data().data();
        found.length = picture_.Data().size();
        if (kind == PictureKind::kDib || kind == PictureKind::kBmp) {
            switch (BitmapToPng(kind, found.data, found.length, picture_.Geometry(), interrupt_, &converted_)) {
            case BitmapStatus::kConverted:
                found.media_type = "image/png";
                found.data = converted_.bytes.get();
                found.length = converted_.length;
                break;
            // The bitmap's own bits go to the sink instead, with a null media type to tell them
            // from a PNG.
            case BitmapStatus::kNotSimple:
                break;
            case BitmapStatus::kOutOfMemory:
                status_ = RtfReaderStatus::kOutOfMemory;
                return;
            case BitmapStatus::kInterrupted:
                status_ = RtfReaderStatus::kInterrupted;
                return;
            }
        }
        // A sink that answers false ends the reading, reported as kInterrupted just like the
        // interrupt check.
        if (!sink_.take(sink_.context, found))
            status_ = RtfReaderStatus::kInterrupted;
        // Frees the PNG at once rather than holding it until the next bitmap.
        converted_.bytes.reset();
    }

    const RtfPictureSink &sink_;
    const RtfReaderInterruptCheck &interrupt_;
    RtfReaderStatus status_ = RtfReaderStatus::kOk;
    PictureReader picture_;
    BitmapPng converted_;
    bool in_picture_ = false;
    int depth_ = 0;
    int picture_depth_ = 0;
    int count_ = 0;
};
static_assert(rtf_text::ReadsFormatting<PictureOutput>);

}  // namespace

}  // namespace rtf_picture

RtfReaderStatus RtfPictures(const char *input, std::size_t length, const RtfPictureSink &sink,
                            const RtfReaderOptions &options) noexcept
{
    using namespace rtf_picture;
    const auto *begin = reinterpret_cast<const unsigned char *>(input);
    const unsigned char *end = begin + length;
    // Input with no RTF start, empty input included, is not an error: the result is kOk and the
    // sink is not called.
    const unsigned char *document = length == 0 ? nullptr : rtf_text::RtfStart(begin, end);
    if (document == nullptr)
        return RtfReaderStatus::kOk;
    // The function is noexcept, so an exception leaving it, even one thrown by the sink, would end
    // the process.
    try {
        PictureOutput output(sink, options.interrupt);
        if (!rtf_text::Reader<PictureOutput>(document, end, output, options).Run())
            return RtfReaderStatus::kInterrupted;
        // Must come before Status(), since finishing the last picture can still fail or be stopped
        // by the sink.
        output.FinishOpenPicture();
        return output.Status();
    } catch (const std::bad_alloc &) {
        return RtfReaderStatus::kOutOfMemory;
    } catch (...) {
        return RtfReaderStatus::kInternalError;
    }
}
