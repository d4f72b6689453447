// Gathers what a document says about itself from what the text extractor's
// reader reads: its groups, its control words and the decoded text of the
// groups it asks for.
// Keeps a few markers rather than a frame per group, so that its memory does
// not grow with the nesting, only with the texts it keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "info_time.h"
#include "rtf_info.h"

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

class InfoCollector {
public:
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

    std::size_t picture_kind_ = 0;  // index into the kinds; 0 until a kind word
    std::int64_t picture_counts_[9] = {};

    bool in_table_ = false;
    bool paragraph_in_table_ = false;

    RtfInfo info_;
};

}  // namespace rtf_info
