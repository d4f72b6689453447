#include "info_collector.h"

#include <array>
#include <iterator>
#include <utility>

#include "hyperlink_instruction.h"
#include "info_language.h"
#include "keyword_index.h"

namespace rtf_info {

namespace {

// The picture kinds, by the index that their format's control word gives
// (kPictureKind below); a picture without one is "unknown".
constexpr const char *kPictureKinds[] = {"unknown", "png", "jpeg", "emf", "wmf", "pict", "dib", "bmp", "os2"};

}  // namespace

void InfoCollector::GroupOpened()
{
    ++depth_;
}

void InfoCollector::GroupClosed()
{
    if (depth_ == capture_.depth)
        EndCapture();
    if (depth_ == time_depth_)
        EndTime();
    if (depth_ == picture_depth_) {
        ++picture_counts_[picture_kind_];
        picture_depth_ = -1;
    }
    if (depth_ == alternate_picture_depth_)
        alternate_picture_depth_ = -1;
    if (depth_ == starred_depth_)
        starred_depth_ = -1;
    if (depth_ == info_depth_)
        info_depth_ = -1;
    --depth_;
    if (depth_ == 0)
        complete_ = true;
}

void InfoCollector::Text(std::string_view utf8)
{
    if (capture_.target != kNoCapture)
        capture_.text.append(utf8);
}

void InfoCollector::StartCapture(CaptureTarget target)
{
    if (capture_.target != kNoCapture)
        return;  // a capture inside another adds to it
    capture_.target = target;
    capture_.depth = depth_;
    capture_.text.clear();
}

std::optional<std::string> &InfoCollector::TextFor(CaptureTarget target)
{
    switch (target) {
    case kTitle:
        return info_.title;
    case kSubject:
        return info_.subject;
    case kAuthor:
        return info_.author;
    case kManager:
        return info_.manager;
    case kCompany:
        return info_.company;
    case kOperator:
        return info_.operator_name;
    case kCategory:
        return info_.category;
    case kKeywords:
        return info_.keywords;
    case kComment:
        return info_.comment;
    case kDocComment:
        return info_.doccomm;
    case kHyperlinkBase:
        return info_.hlinkbase;
    default:
        return info_.generator;
    }
}

void InfoCollector::EndCapture()
{
    const CaptureTarget target = capture_.target;
    capture_.target = kNoCapture;
    capture_.depth = -1;
    if (target == kFieldInstruction) {
        if (std::optional<std::string> link = rtf_common::HyperlinkTarget(capture_.text)) {
            info_.hyperlinks.push_back(std::move(*link));
        }
        return;
    }
    if (target == kGenerator && !capture_.text.empty() && capture_.text.back() == ';')
        capture_.text.pop_back();
    // The first of a repeated text is the document's: a writer that repeats
    // one puts the person who wrote the document before the one who saved it.
    std::optional<std::string> &text = TextFor(target);
    if (!text)
        text = std::move(capture_.text);
    capture_.text = std::string();
}

void InfoCollector::EndTime()
{
    std::optional<std::string> iso = IsoLocalDateTime(time_);
    switch (time_target_) {
    case kCreated:
        info_.created = std::move(iso);
        break;
    case kRevised:
        info_.revised = std::move(iso);
        break;
    case kPrinted:
        info_.printed = std::move(iso);
        break;
    case kBackedUp:
        info_.backed_up = std::move(iso);
        break;
    case kNoTime:
        break;
    }
    time_target_ = kNoTime;
    time_depth_ = -1;
}

namespace {

// What a control word means to the collector; `value` says which text,
// time, field, number, page or picture kind.
enum class Word : std::uint8_t {
    kInfo,
    kText,
    kTime,
    kDateField,
    kNumber,
    kGenerator,
    kFieldInstruction,
    kField,
    kDocumentCodePage,
    kFixedCodePage,
    kDefaultLanguage,
    kAlternatePicture,  // \nonshppict
    kPicture,
    kPictureKind,
    kRowDefaults,   // \trowd
    kInTable,       // \intbl
    kNestingLevel,  // \itap
    kParagraphDefaults,
    kParagraphEnd,
    kContent,  // a destination of document content: headers, footers, notes
};

struct InfoKeyword {
    std::string_view name;
    Word word;
    int value;
};

using DateField = std::optional<std::int64_t> RtfDateTime::*;
constexpr DateField kDateFields[] = {&RtfDateTime::year, &RtfDateTime::month,  &RtfDateTime::day,
                                     &RtfDateTime::hour, &RtfDateTime::minute, &RtfDateTime::second};
using NumberField = std::optional<std::int64_t> RtfInfo::*;
constexpr NumberField kNumbers[] = {
    &RtfInfo::version, &RtfInfo::internal_version, &RtfInfo::editing_minutes,        &RtfInfo::pages,
    &RtfInfo::words,   &RtfInfo::characters,       &RtfInfo::characters_with_spaces, &RtfInfo::id};

// Sorted by name, for a binary search.
constexpr InfoKeyword kInfoKeywords[] = {
    {"ansi", Word::kFixedCodePage, 1252},
    {"ansicpg", Word::kDocumentCodePage, 0},
    {"author", Word::kText, kAuthor},
    {"buptim", Word::kTime, kBackedUp},
    {"category", Word::kText, kCategory},
    {"comment", Word::kText, kComment},
    {"company", Word::kText, kCompany},
    {"creatim", Word::kTime, kCreated},
    {"deflang", Word::kDefaultLanguage, 0},
    {"dibitmap", Word::kPictureKind, 6},
    {"doccomm", Word::kText, kDocComment},
    {"dy", Word::kDateField, 2},
    {"edmins", Word::kNumber, 2},
    {"emfblip", Word::kPictureKind, 3},
    {"field", Word::kField, 0},
    {"fldinst", Word::kFieldInstruction, 0},
    {"footer", Word::kContent, 0},
    {"footerf", Word::kContent, 0},
    {"footerl", Word::kContent, 0},
    {"footerr", Word::kContent, 0},
    {"footnote", Word::kContent, 0},
    {"generator", Word::kGenerator, 0},
    {"header", Word::kContent, 0},
    {"headerf", Word::kContent, 0},
    {"headerl", Word::kContent, 0},
    {"headerr", Word::kContent, 0},
    {"hlinkbase", Word::kText, kHyperlinkBase},
    {"hr", Word::kDateField, 3},
    {"id", Word::kNumber, 7},
    {"info", Word::kInfo, 0},
    {"intbl", Word::kInTable, 0},
    {"itap", Word::kNestingLevel, 0},
    {"jpegblip", Word::kPictureKind, 2},
    {"keywords", Word::kText, kKeywords},
    {"mac", Word::kFixedCodePage, 10000},
    {"macpict", Word::kPictureKind, 5},
    {"manager", Word::kText, kManager},
    {"min", Word::kDateField, 4},
    {"mo", Word::kDateField, 1},
    {"nofchars", Word::kNumber, 5},
    {"nofcharsws", Word::kNumber, 6},
    {"nofpages", Word::kNumber, 3},
    {"nofwords", Word::kNumber, 4},
    {"nonshppict", Word::kAlternatePicture, 0},
    {"operator", Word::kText, kOperator},
    {"par", Word::kParagraphEnd, 0},
    {"pard", Word::kParagraphDefaults, 0},
    {"pc", Word::kFixedCodePage, 437},
    {"pca", Word::kFixedCodePage, 850},
    {"pict", Word::kPicture, 0},
    {"pmmetafile", Word::kPictureKind, 8},
    {"pngblip", Word::kPictureKind, 1},
    {"printim", Word::kTime, kPrinted},
    {"revtim", Word::kTime, kRevised},
    {"sec", Word::kDateField, 5},
    {"shppict", Word::kContent, 0},
    {"subject", Word::kText, kSubject},
    {"title", Word::kText, kTitle},
    {"trowd", Word::kRowDefaults, 0},
    {"vern", Word::kNumber, 1},
    {"version", Word::kNumber, 0},
    {"wbitmap", Word::kPictureKind, 7},
    {"wmetafile", Word::kPictureKind, 4},
    {"yr", Word::kDateField, 0},
};

// Open addressing over the keywords, laid out when compiling; a quarter
// full, so that an unknown word (most words of real documents) ends after a
// probe or two.
constexpr std::size_t kSlotCount = 256;
static_assert(std::size(kInfoKeywords) * 4 <= kSlotCount);

constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kKeywordSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kInfoKeywords,
                                                    [](const InfoKeyword &keyword) { return keyword.name; });

const InfoKeyword *FindInfoKeyword(std::string_view name, std::uint64_t packed)
{
    const int row = rtf_common::FindPackedKeyword(kKeywordSlots, packed, name.size(),
                                                  [&](int candidate) { return kInfoKeywords[candidate].name == name; });
    return row < 0 ? nullptr : &kInfoKeywords[row];
}

}  // namespace

bool InfoCollector::ControlWord(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter,
                                bool starred)
{
    if (starred && starred_depth_ < 0)
        starred_depth_ = depth_;
    const InfoKeyword *keyword = FindInfoKeyword(name, packed);
    if (keyword == nullptr)
        return false;
    const bool in_info = info_depth_ >= 0;
    switch (keyword->word) {
    case Word::kNumber:
        // Written inside \info, but taken wherever a writer put them.
        if (has_parameter)
            info_.*kNumbers[keyword->value] = parameter;
        return false;
    case Word::kText:
        // Of \upr, the reader reads only the Unicode form in \ud.
        if (in_info)
            StartCapture(static_cast<CaptureTarget>(keyword->value));
        return in_info;
    case Word::kTime:
        if (in_info && time_target_ == kNoTime) {
            time_target_ = static_cast<TimeTarget>(keyword->value);
            time_depth_ = depth_;
            time_ = RtfDateTime{};
        }
        return in_info;
    case Word::kDateField:
        if (time_target_ != kNoTime && has_parameter)
            time_.*kDateFields[keyword->value] = parameter;
        return false;
    default:
        break;
    }
    // The rest of the words mean nothing inside \info.
    if (in_info)
        return false;
    switch (keyword->word) {
    case Word::kInfo:
        info_depth_ = depth_;
        return true;
    case Word::kGenerator:
        StartCapture(kGenerator);
        return true;
    case Word::kFieldInstruction:
        StartCapture(kFieldInstruction);
        return true;
    case Word::kContent:
        return true;
    case Word::kField:
        ++info_.fields;
        break;
    case Word::kDocumentCodePage:
        if (has_parameter && parameter > 0 && parameter <= 0xFFFF)
            info_.code_page = static_cast<std::int32_t>(parameter);
        break;
    case Word::kFixedCodePage:
        info_.code_page = keyword->value;
        break;
    case Word::kDefaultLanguage:
        if (has_parameter && parameter >= 0 && parameter <= 0xFFFF) {
            info_.default_language = static_cast<std::int32_t>(parameter);
            const std::string_view tag = LanguageTagForLcid(parameter);
            info_.language_tag = tag.empty() ? std::nullopt : std::optional<std::string>(tag);
        }
        break;
    case Word::kAlternatePicture:
        if (alternate_picture_depth_ < 0)
            alternate_picture_depth_ = depth_;
        break;
    case Word::kPicture:
        if (alternate_picture_depth_ < 0 && picture_depth_ < 0) {
            picture_depth_ = depth_;
            picture_kind_ = 0;
        }
        return true;
    case Word::kPictureKind:
        if (picture_depth_ == depth_ && picture_kind_ == 0)
            picture_kind_ = static_cast<std::size_t>(keyword->value);
        break;
    default:
        break;
    }
    // A table is a run of rows: it begins with a row (\trowd, or a paragraph
    // in a table) outside a table, and ends at a paragraph mark outside one.
    // The rows of a nested table are in a starred group.
    if (starred_depth_ >= 0)
        return false;
    const bool starts_row = keyword->word == Word::kRowDefaults || keyword->word == Word::kInTable ||
                            (keyword->word == Word::kNestingLevel && parameter > 0);
    if (starts_row) {
        if (keyword->word != Word::kRowDefaults)
            paragraph_in_table_ = true;
        if (!in_table_) {
            in_table_ = true;
            ++info_.tables;
        }
    } else if (keyword->word == Word::kParagraphDefaults || keyword->word == Word::kNestingLevel) {
        paragraph_in_table_ = false;
    } else if (keyword->word == Word::kParagraphEnd && !paragraph_in_table_) {
        in_table_ = false;
    }
    return false;
}

void InfoCollector::Finish(RtfInfo &info)
{
    // Whatever is still open at the end keeps what it gathered.
    if (capture_.target != kNoCapture)
        EndCapture();
    if (time_target_ != kNoTime)
        EndTime();
    if (picture_depth_ >= 0)
        ++picture_counts_[picture_kind_];
    info_.complete = complete_;
    for (std::size_t kind = 1; kind <= std::size(kPictureKinds); ++kind) {
        const std::size_t index = kind % std::size(kPictureKinds);  // "unknown" last
        if (picture_counts_[index] > 0)
            info_.pictures.push_back({kPictureKinds[index], picture_counts_[index]});
    }
    info_.is_rtf = true;
    info = std::move(info_);
}

}  // namespace rtf_info
