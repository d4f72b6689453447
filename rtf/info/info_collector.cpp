/*
 * Builds an RtfInfo from the stream of group, word and text events that a reader sends. Each
 * control word is looked up in a compile-time table and handled by its meaning: a value is stored
 * at once, while a text, time or picture leaves a marker with the current group depth. GroupClosed
 * compares that depth with the markers and ends what the closing group began. The phases share the
 * markers, one text buffer and one time under construction, so events must arrive in document
 * order. Finish comes last, settles what is still open and moves the result out.
 */
#include "rtf/info/info_collector.h"

#include <array>
#include <iterator>
#include <utility>

#include "rtf/common/hyperlink_instruction.h"
#include "rtf/common/keyword_index.h"
#include "rtf/info/info_fit.h"
#include "rtf/info/info_language.h"

namespace rtf_info {

namespace {

// The names of the picture kinds, by PictureKind.
constexpr const char *kPictureKindNames[kPictureKindCount] = {"unknown", "png", "jpeg", "emf", "wmf",
                                                              "pict",    "dib", "bmp",  "os2"};

}  // namespace

// Runs before the words of the new group arrive, so a marker set by one of them holds the depth
// that the group's own closing will see.
void InfoCollector::GroupOpened()
{
    ++depth_;
}

// Compares every marker with the depth of the group that is closing, so the decrement has to come
// after the checks; done earlier, it would end things one group too late.
void InfoCollector::GroupClosed()
{
    if (depth_ == capture_.depth)
        EndCapture();
    if (depth_ == time_depth_)
        EndTime();
    // The picture is counted here and not at \pict, because the word that names its format comes
    // later in the same group.
    if (depth_ == picture_depth_) {
        ++picture_counts_[static_cast<std::size_t>(picture_kind_)];
        picture_depth_ = -1;
    }
    if (depth_ == alternate_picture_depth_)
        alternate_picture_depth_ = -1;
    if (depth_ == starred_depth_)
        starred_depth_ = -1;
    if (depth_ == info_depth_)
        info_depth_ = -1;
    --depth_;
    // Back at depth 0 the outermost group has closed. The flag is never cleared again, so input
    // that follows does not undo it.
    if (depth_ == 0)
        complete_ = true;
}

// Adds decoded text to the open capture, up to the byte limit. The cut falls between characters,
// so a text can pass the limit by the last bytes of one character.
void InfoCollector::Text(std::string_view utf8)
{
    if (capture_.target == kNoCapture)
        return;
    std::string &text = capture_.text;
    // A field instruction is read whole: its target may follow a long switch.
    if (capture_.target == kFieldInstruction || text.size() + utf8.size() <= limits_.text_bytes) {
        text.append(utf8);
        return;
    }
    // A character completed by an earlier cut may have left the text longer than the limit;
    // without this return the unsigned subtraction below would wrap round to a huge count.
    if (text.size() >= limits_.text_bytes)
        return;
    // With a limit of 10 and 9 bytes held, take starts at 1. If the piece begins with a two-byte
    // character, its second byte is a continuation byte (10xxxxxx), so take becomes 2 and the text
    // ends at 11 bytes, still valid UTF-8.
    std::size_t take = limits_.text_bytes - text.size();
    while (take < utf8.size() && (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80)
        ++take;
    text.append(utf8.substr(0, take));
}

// Opens a capture that lasts until the group of the current word closes. Groups nested in it have
// a greater depth, so their closing leaves it open and their text joins it.
void InfoCollector::StartCapture(CaptureTarget target)
{
    if (capture_.target != kNoCapture)
        return;  // a capture inside another adds to it
    capture_.target = target;
    capture_.depth = depth_;
    capture_.text.clear();
}

// Maps a target to the member that keeps its text. The default serves kGenerator;
// kFieldInstruction does not get here, since EndCapture deals with it first.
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

// Resets the marker first, so that the early return for field instructions leaves no capture open
// either. That return keeps the old text in the buffer, which StartCapture clears before the next
// use.
void InfoCollector::EndCapture()
{
    const CaptureTarget target = capture_.target;
    capture_.target = kNoCapture;
    capture_.depth = -1;
    if (target == kFieldInstruction) {
        if (std::optional<std::string> link = rtf_common::HyperlinkTarget(capture_.text)) {
            // The bytes are compared before this link is added, so the last link kept may carry
            // the total past the limit. The flag is set only when an instruction did yield a
            // target and it was dropped.
            if (info_.hyperlinks.size() >= limits_.links || link_bytes_ > limits_.link_bytes) {
                info_.hyperlinks_left_out = true;
            } else {
                link_bytes_ += link->size() + kBytesPerLink;
                info_.hyperlinks.push_back(std::move(*link));
            }
        }
        return;
    }
    // One closing semicolon is taken as the end mark and not as part of the name: "Writer 5;" is
    // kept as "Writer 5". The test for empty text guards back().
    if (target == kGenerator && !capture_.text.empty() && capture_.text.back() == ';')
        capture_.text.pop_back();
    // The first of a repeated text is the document's: a writer that repeats
    // one puts the person who wrote the document before the one who saved it.
    std::optional<std::string> &text = TextFor(target);
    // An empty first text counts too: it gives the optional a value, and a later text of the same
    // kind is then ignored.
    if (!text)
        text = std::move(capture_.text);
    capture_.text = std::string();
}

// Turns the gathered fields into text and stores it without looking at what was there, so of a
// repeated time the last one stays, unlike the texts, where the first does.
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

// The meaning decides which phase of ControlWord handles a word: kNumber and kDateField act
// anywhere, kText and kTime only inside \info, and the others only outside it.
enum class WordMeaning : std::uint8_t {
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

using DateField = std::optional<std::int64_t> RtfDateTime::*;
using NumberField = std::optional<std::int64_t> RtfInfo::*;

// A keyword and what its word acts on: the member that the word's kind
// names, the others left empty.
struct InfoKeyword {
    std::string_view name;
    WordMeaning meaning;
    CaptureTarget text = kNoCapture;                   // kText
    TimeTarget time = kNoTime;                         // kTime
    DateField date_field = nullptr;                    // kDateField
    NumberField number = nullptr;                      // kNumber
    std::int32_t code_page = 0;                        // kFixedCodePage
    PictureKind picture_kind = PictureKind::kUnknown;  // kPictureKind
};

namespace {

constexpr InfoKeyword Plain(std::string_view name, WordMeaning meaning)
{
    return {name, meaning};
}
// This helper and those below set the meaning together with the member that belongs to it, so a
// table row cannot pair a kind with the wrong member.
constexpr InfoKeyword Text(std::string_view name, CaptureTarget text)
{
    return {.name = name, .meaning = WordMeaning::kText, .text = text};
}
constexpr InfoKeyword Time(std::string_view name, TimeTarget time)
{
    return {.name = name, .meaning = WordMeaning::kTime, .time = time};
}
constexpr InfoKeyword Date(std::string_view name, DateField field)
{
    return {.name = name, .meaning = WordMeaning::kDateField, .date_field = field};
}
constexpr InfoKeyword Number(std::string_view name, NumberField number)
{
    return {.name = name, .meaning = WordMeaning::kNumber, .number = number};
}
constexpr InfoKeyword CodePage(std::string_view name, std::int32_t code_page)
{
    return {.name = name, .meaning = WordMeaning::kFixedCodePage, .code_page = code_page};
}
constexpr InfoKeyword Picture(std::string_view name, PictureKind kind)
{
    return {.name = name, .meaning = WordMeaning::kPictureKind, .picture_kind = kind};
}

// In alphabetical order, for the reader; found through kKeywordSlots below.
constexpr InfoKeyword kInfoKeywords[] = {
    CodePage("ansi", 1252),
    Plain("ansicpg", WordMeaning::kDocumentCodePage),
    Text("author", kAuthor),
    Time("buptim", kBackedUp),
    Text("category", kCategory),
    Text("comment", kComment),
    Text("company", kCompany),
    Time("creatim", kCreated),
    Plain("deflang", WordMeaning::kDefaultLanguage),
    Picture("dibitmap", PictureKind::kDib),
    Text("doccomm", kDocComment),
    Date("dy", &RtfDateTime::day),
    Number("edmins", &RtfInfo::editing_minutes),
    Picture("emfblip", PictureKind::kEmf),
    Plain("field", WordMeaning::kField),
    Plain("fldinst", WordMeaning::kFieldInstruction),
    Plain("footer", WordMeaning::kContent),
    Plain("footerf", WordMeaning::kContent),
    Plain("footerl", WordMeaning::kContent),
    Plain("footerr", WordMeaning::kContent),
    Plain("footnote", WordMeaning::kContent),
    Plain("generator", WordMeaning::kGenerator),
    Plain("header", WordMeaning::kContent),
    Plain("headerf", WordMeaning::kContent),
    Plain("headerl", WordMeaning::kContent),
    Plain("headerr", WordMeaning::kContent),
    Text("hlinkbase", kHyperlinkBase),
    Date("hr", &RtfDateTime::hour),
    Number("id", &RtfInfo::id),
    Plain("info", WordMeaning::kInfo),
    Plain("intbl", WordMeaning::kInTable),
    Plain("itap", WordMeaning::kNestingLevel),
    Picture("jpegblip", PictureKind::kJpeg),
    Text("keywords", kKeywords),
    CodePage("mac", 10000),
    Picture("macpict", PictureKind::kPict),
    Text("manager", kManager),
    Date("min", &RtfDateTime::minute),
    Date("mo", &RtfDateTime::month),
    Number("nofchars", &RtfInfo::characters),
    Number("nofcharsws", &RtfInfo::characters_with_spaces),
    Number("nofpages", &RtfInfo::pages),
    Number("nofwords", &RtfInfo::words),
    Plain("nonshppict", WordMeaning::kAlternatePicture),
    Text("operator", kOperator),
    Plain("par", WordMeaning::kParagraphEnd),
    Plain("pard", WordMeaning::kParagraphDefaults),
    CodePage("pc", 437),
    CodePage("pca", 850),
    Plain("pict", WordMeaning::kPicture),
    Picture("pmmetafile", PictureKind::kOs2),
    Picture("pngblip", PictureKind::kPng),
    Time("printim", kPrinted),
    Time("revtim", kRevised),
    Date("sec", &RtfDateTime::second),
    Plain("shppict", WordMeaning::kContent),
    Text("subject", kSubject),
    Text("title", kTitle),
    Plain("trowd", WordMeaning::kRowDefaults),
    Number("vern", &RtfInfo::internal_version),
    Number("version", &RtfInfo::version),
    Picture("wbitmap", PictureKind::kBmp),
    Picture("wmetafile", PictureKind::kWmf),
    Date("yr", &RtfDateTime::year),
};

// Open addressing over the keywords, laid out when compiling; a quarter
// full, so that an unknown word (most words of real documents) ends after a
// probe or two.
constexpr std::size_t kSlotCount = 256;
// 256 slots take at most 64 keywords at a quarter full; a 65th row stops the build until
// kSlotCount is raised.
static_assert(std::size(kInfoKeywords) * 4 <= kSlotCount);

constexpr std::array<rtf_common::PackedKeywordSlot, kSlotCount> kKeywordSlots =
    rtf_common::BuildPackedKeywordIndex<kSlotCount>(kInfoKeywords,
                                                    [](const InfoKeyword &keyword) { return keyword.name; });

// Gives the table row for a word, or null for a word the collector has no use for. The lambda lets
// the lookup check a candidate row against the whole name.
const InfoKeyword *FindInfoKeyword(std::string_view name, std::uint64_t packed)
{
    const int row = rtf_common::FindPackedKeyword(kKeywordSlots, packed, name.size(),
                                                  [&](int candidate) { return kInfoKeywords[candidate].name == name; });
    return row < 0 ? nullptr : &kInfoKeywords[row];
}

}  // namespace

// Passes a word through the phases in a fixed order: values first, then either the \info words or
// those of the document. While \info is open, document and table words have no effect.
bool InfoCollector::ControlWord(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter,
                                bool starred)
{
    // Done before the lookup, so that a starred group whose word is not in the table is marked as
    // well; FollowTables relies on it. The outermost starred group keeps the marker.
    if (starred && starred_depth_ < 0)
        starred_depth_ = depth_;
    const InfoKeyword *keyword = FindInfoKeyword(name, packed);
    if (keyword == nullptr)
        return false;
    if (TakeValue(*keyword, parameter, has_parameter))
        return false;
    if (info_depth_ >= 0)
        return InfoGroupWord(*keyword);
    // The answer is held back because the same word may also have to move the table state, which
    // \trowd and \par do although DocumentWord ignores them.
    const bool reads_destination = DocumentWord(*keyword, parameter, has_parameter);
    FollowTables(keyword->meaning, parameter);
    return reads_destination;
}

bool InfoCollector::TakeValue(const InfoKeyword &keyword, std::int64_t parameter, bool has_parameter)
{
    switch (keyword.meaning) {
    case WordMeaning::kNumber:
        // Written inside \info, but taken wherever a writer put them.
        if (has_parameter)
            info_.*keyword.number = parameter;
        // True even when no value was stored, since the word has been recognised and no later
        // phase should see it. A number without a parameter leaves the earlier value alone.
        return true;
    case WordMeaning::kDateField:
        // Date fields count only while a time group is open: in \creatim\yr2024\mo3 they set year
        // 2024 and month 3, and elsewhere they are dropped.
        if (time_target_ != kNoTime && has_parameter)
            time_.*keyword.date_field = parameter;
        return true;
    default:
        return false;
    }
}

bool InfoCollector::InfoGroupWord(const InfoKeyword &keyword)
{
    switch (keyword.meaning) {
    case WordMeaning::kText:
        // Of \upr, the reader reads only the Unicode form in \ud.
        StartCapture(keyword.text);
        return true;
    case WordMeaning::kTime:
        // A time word inside an open time does not restart it. Clearing time_ matters for a new
        // one: without it, a \revtim lacking \hr would inherit the hour of the \creatim before it.
        if (time_target_ == kNoTime) {
            time_target_ = keyword.time;
            time_depth_ = depth_;
            time_ = RtfDateTime{};
        }
        return true;
    default:
        return false;  // the rest of the words mean nothing inside \info
    }
}

// Handles a word outside \info. True asks the reader to read the destination that the word begins;
// words that merely set or count something return false.
bool InfoCollector::DocumentWord(const InfoKeyword &keyword, std::int64_t parameter, bool has_parameter)
{
    switch (keyword.meaning) {
    case WordMeaning::kInfo:
        info_depth_ = depth_;
        return true;
    case WordMeaning::kGenerator:
        StartCapture(kGenerator);
        return true;
    case WordMeaning::kFieldInstruction:
        StartCapture(kFieldInstruction);
        return true;
    // Nothing to record for the word itself, but reading on lets the fields, pictures and tables
    // inside be seen.
    case WordMeaning::kContent:
        return true;
    case WordMeaning::kField:
        ++info_.fields;
        return false;
    case WordMeaning::kDocumentCodePage:
        // A value outside 1 to 65535 leaves the code page as it was. The last accepted word wins:
        // \ansi sets 1252, and a following \ansicpg1250 replaces it with 1250.
        if (has_parameter && parameter > 0 && parameter <= 0xFFFF)
            info_.code_page = static_cast<std::int32_t>(parameter);
        return false;
    case WordMeaning::kFixedCodePage:
        info_.code_page = keyword.code_page;
        return false;
    case WordMeaning::kDefaultLanguage:
        if (has_parameter && parameter >= 0 && parameter <= 0xFFFF) {
            info_.default_language = static_cast<std::int32_t>(parameter);
            // An identifier without a known tag keeps its number but clears the tag, so that a tag
            // from an earlier \deflang does not stand beside the wrong number.
            const std::string_view tag = LanguageTagForLcid(parameter);
            info_.language_tag = tag.empty() ? std::nullopt : std::optional<std::string>(tag);
        }
        return false;
    case WordMeaning::kAlternatePicture:
        if (alternate_picture_depth_ < 0)
            alternate_picture_depth_ = depth_;
        return false;
    case WordMeaning::kPicture:
        // A picture in a \nonshppict group, or inside another picture, is not counted, which keeps
        // a picture stored in two forms from counting twice. It is still read, as the return value
        // shows.
        if (alternate_picture_depth_ < 0 && picture_depth_ < 0) {
            picture_depth_ = depth_;
            picture_kind_ = PictureKind::kUnknown;
        }
        return true;
    case WordMeaning::kPictureKind:
        // The format word must stand in the picture's own group, not in one nested in it, and the
        // first one found is kept.
        if (picture_depth_ == depth_ && picture_kind_ == PictureKind::kUnknown)
            picture_kind_ = keyword.picture_kind;
        return false;
    default:
        return false;
    }
}

// A table is a run of rows: it begins with a row (\trowd, or a paragraph in
// a table) outside a table, and ends at a paragraph mark outside one. The
// rows of a nested table are in a starred group.
void InfoCollector::FollowTables(WordMeaning meaning, std::int64_t parameter)
{
    // Words in a starred group describe nested rows or other side data; following them would
    // disturb the state of the outer table.
    if (starred_depth_ >= 0)
        return;
    // \itap with a level above 0 puts the paragraph in a table, while \itap0 falls through to the
    // branch that takes it out.
    const bool starts_row = meaning == WordMeaning::kRowDefaults || meaning == WordMeaning::kInTable ||
                            (meaning == WordMeaning::kNestingLevel && parameter > 0);
    if (starts_row) {
        // \trowd opens a table without saying anything about the current paragraph, so the
        // paragraph flag is left to \intbl and \itap.
        if (meaning != WordMeaning::kRowDefaults)
            paragraph_in_table_ = true;
        if (!in_table_) {
            in_table_ = true;
            ++info_.tables;
        }
    } else if (meaning == WordMeaning::kParagraphDefaults || meaning == WordMeaning::kNestingLevel) {
        // Clears only the paragraph's flag, since \pard may stand between two rows of one table.
        // \trowd\intbl\pard\trowd counts one table; with a \par after the \pard, in_table_ is
        // cleared and the second \trowd counts another.
        paragraph_in_table_ = false;
    } else if (meaning == WordMeaning::kParagraphEnd && !paragraph_in_table_) {
        in_table_ = false;
    }
}

// To be called once, after the last event: it moves info_ away, and the collector has no result to
// add to afterwards.
void InfoCollector::Finish(RtfInfo &info)
{
    // Whatever is still open at the end keeps what it gathered.
    if (capture_.target != kNoCapture)
        EndCapture();
    if (time_target_ != kNoTime)
        EndTime();
    // A picture whose group never closed has not been counted by GroupClosed, so it is added here.
    if (picture_depth_ >= 0)
        ++picture_counts_[static_cast<std::size_t>(picture_kind_)];
    info_.complete = complete_;
    // Runs from 1 to 9, and 9 % 9 is 0: the named kinds come out in enum order and kUnknown after
    // them. Kinds with no pictures are left out.
    for (std::size_t kind = 1; kind <= kPictureKindCount; ++kind) {
        const std::size_t index = kind % kPictureKindCount;  // "unknown" last
        if (picture_counts_[index] > 0)
            info_.pictures.push_back({kPictureKindNames[index], picture_counts_[index]});
    }
    info_.is_rtf = true;
    info = std::move(info_);
}

}  // namespace rtf_info
