// Gathers what a document says about itself from what the text extractor's
// reader reads: its groups, its control words and the decoded text of the
// groups it asks for.
// Keeps a few markers rather than a frame per group, so that its memory does
// not grow with the nesting, only with the texts it keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtf/info/info_time.h"
#include "rtf/info/rtf_info.h"

namespace rtf_info {

// The texts the collector gathers, and the times.
enum CaptureTarget : std::uint8_t {
    kNoCapture,
    kTitle,
    kSubject,
    kAuthor,
    kManager,
    kCompany,
    kOperator,
    kCategory,
    kKeywords,
    kComment,
    kDocComment,
    kHyperlinkBase,
    kGenerator,
    kFieldInstruction,
};
enum TimeTarget : std::uint8_t { kNoTime, kCreated, kRevised, kPrinted, kBackedUp };
// The kind of a picture, by its format's control word; kUnknown without one.
enum class PictureKind : std::uint8_t { kUnknown, kPng, kJpeg, kEmf, kWmf, kPict, kDib, kBmp, kOs2 };
inline constexpr std::size_t kPictureKindCount = 9;

// What a control word means to the collector, and the keyword table's row
// for it (info_collector.cpp).
enum class WordMeaning : std::uint8_t;
struct InfoKeyword;

class InfoCollector {
public:
    explicit InfoCollector(const RtfInfoLimits &limits) : limits_(limits) {}

    void GroupOpened();
    void GroupClosed();
    // A control word in a group the reader reads (not one taken as a \uN
    // fallback), with its letters packed as the keyword index packs them;
    // `starred` when it follows \*. Returns whether the word begins
    // a destination whose contents the collector wants read, even where the
    // text of the document skips it.
    bool ControlWord(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter,
                     bool starred);
    // Whether the text of the current group is wanted: the reader decodes and
    // hands over text only then, in whatever destination it is.
    bool WantsText() const { return capture_.target != kNoCapture; }
    void Text(std::string_view utf8);

    // Moves what was gathered into `info`; `complete` is whether the
    // document's outermost group closed.
    void Finish(RtfInfo &info);

private:
    void StartCapture(CaptureTarget target);
    void EndCapture();
    void EndTime();
    std::optional<std::string> &TextFor(CaptureTarget target);
    // The phases of ControlWord. A number or a date-time field, taken
    // wherever it is: whether the word was one.
    bool TakeValue(const InfoKeyword &keyword, std::int64_t parameter, bool has_parameter);
    // A word inside \info, and one of the rest of the document: whether it
    // begins a destination to read.
    bool InfoGroupWord(const InfoKeyword &keyword);
    bool DocumentWord(const InfoKeyword &keyword, std::int64_t parameter, bool has_parameter);
    // Counts the tables by the words that begin and end their rows.
    void FollowTables(WordMeaning meaning, std::int64_t parameter);

    // Depth of the group being read: 1 inside the document's own group.
    std::int64_t depth_ = 0;
    bool complete_ = false;

    // A marker holds the depth of the group that started something, or -1;
    // the thing ends when that group closes. None of them nests.
    std::int64_t info_depth_ = -1;
    std::int64_t starred_depth_ = -1;
    std::int64_t alternate_picture_depth_ = -1;  // \nonshppict
    std::int64_t picture_depth_ = -1;
    std::int64_t time_depth_ = -1;
    struct Capture {
        CaptureTarget target = kNoCapture;
        std::int64_t depth = -1;
        std::string text;
    } capture_;
    TimeTarget time_target_ = kNoTime;
    RtfDateTime time_;

    PictureKind picture_kind_ = PictureKind::kUnknown;
    std::int64_t picture_counts_[kPictureKindCount] = {};  // by PictureKind

    bool in_table_ = false;
    bool paragraph_in_table_ = false;

    const RtfInfoLimits limits_;
    std::size_t link_bytes_ = 0;  // of the links kept, four more for each
    RtfInfo info_;
};

}  // namespace rtf_info
