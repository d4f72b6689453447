#include "html_output.h"

#include <algorithm>

#include "hex_digits.h"
#include "html_link.h"
#include "reader.h"
#include "utf8.h"

namespace rtf_html {

namespace {

using rtf_text::WordOutcome;

constexpr std::int64_t kMaxStyleNumber = 32767;
constexpr std::size_t kMaxStyleName = 64;

bool On(std::int64_t parameter, bool has_parameter)
{
    return !has_parameter || parameter != 0;
}

// The heading level a style's name gives: "heading N" in any case.
int HeadingOfStyleName(std::string_view name)
{
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    constexpr std::string_view kHeading = "heading ";
    if (name.size() != kHeading.size() + 1)
        return 0;
    for (std::size_t i = 0; i < kHeading.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kHeading[i])
            return 0;
    }
    const char digit = name.back();
    return digit >= '1' && digit <= '6' ? digit - '0' : 0;
}

}  // namespace

void HtmlOutput::DeliverSlowly(const char *text, std::size_t length)
{
    switch (state_.capture) {
    case Capture::kText:
        if (length <= kPendingSize - pending_length_) {
            std::memcpy(pending_ + pending_length_, text, length);
            pending_length_ += length;
        } else {
            FlushText();
            if (!synced_)
                Sync();
            writer_.Text(text, length);
        }
        break;
    case Capture::kInstruction:
        if (!fields_.empty() && fields_.back().instruction.size() <= kMaxLinkInstruction) {
            fields_.back().instruction.append(text, std::min(length, kMaxLinkInstruction + 1));
        }
        break;
    case Capture::kStylesheet:
        StyleNameText(text, length);
        break;
    case Capture::kPicture:
        if (in_picture_)
            picture_.Hex(text, length);
        break;
    case Capture::kListTable:
    case Capture::kListOverrides:
    case Capture::kIgnore:
        break;
    }
}

void HtmlOutput::CodePoint(char32_t code_point)
{
    if (code_point == 0)
        return;
    char encoded[4];
    const std::size_t length = rtf_common::EncodeUtf8(code_point, encoded);
    Deliver(encoded, length);
}

void HtmlOutput::LineBreak()
{
    if (state_.capture != Capture::kText)
        return;
    FlushText();
    if (!synced_)
        Sync();
    writer_.ParagraphEnd();
}

void HtmlOutput::CellEnd()
{
    if (state_.capture != Capture::kText)
        return;
    FlushText();
    if (!synced_)
        Sync();
    writer_.CellEnd(1);
}

void HtmlOutput::RowEnd()
{
    if (state_.capture != Capture::kText)
        return;
    FlushText();
    if (!synced_)
        Sync();
    writer_.RowEnd(1);
}

void HtmlOutput::OpenGroup()
{
    saved_.push_back(state_);
    state_.starts_field = false;
    state_.starts_footnote = false;
    state_.starts_picture = false;
    if (state_.capture == Capture::kStylesheet)
        style_name_.clear();
}

void HtmlOutput::CloseGroup()
{
    if (saved_.empty())
        return;
    FlushText();
    const GroupFormat closing = state_;
    state_ = saved_.back();
    saved_.pop_back();
    synced_ = false;
    if (closing.starts_picture)
        FinishPicture();
    if (closing.starts_footnote) {
        writer_.FootnoteEnd();
        in_footnote_ = false;
    }
    if (closing.starts_field && !fields_.empty())
        fields_.pop_back();
}

void HtmlOutput::Binary(const unsigned char *data, std::size_t length)
{
    if (state_.capture == Capture::kPicture && in_picture_)
        picture_.Binary(data, length);
}

void HtmlOutput::Sync()
{
    synced_ = true;
    writer_.SetMarks(state_.marks);
    writer_.SetLink(state_.link);
    writer_.SetTableDepth(in_footnote_ ? 0 : TableDepth());
    writer_.SetBlockFormat(CurrentBlock());
}

int HtmlOutput::TableDepth() const
{
    if (state_.table_depth > 0)
        return state_.table_depth;
    return state_.in_table ? 1 : 0;
}

BlockFormat HtmlOutput::CurrentBlock() const
{
    BlockFormat format;
    format.align = state_.align;
    if (state_.outline >= 0 && state_.outline <= 5) {
        format.heading = static_cast<std::uint8_t>(state_.outline + 1);
    } else if (state_.style >= 0 && static_cast<std::size_t>(state_.style) < style_headings_.size()) {
        format.heading = style_headings_[static_cast<std::size_t>(state_.style)];
    }
    // A heading stays a heading when it is numbered, as in outline numbering.
    if (format.heading != 0)
        return format;
    if (state_.list > 0) {
        const LevelKinds kinds = KindsOf(state_.list);
        const unsigned bit = 1u << state_.list_level;
        if ((kinds.unnumbered & bit) != 0)
            return format;
        format.list_depth = static_cast<std::uint8_t>(state_.list_level + 1);
        format.ordered = (kinds.numbered & bit) != 0;
        format.list = state_.list;
    } else if (state_.numbering != kNoNumbering) {
        format.list_depth = state_.numbering_level;
        format.ordered = state_.numbering == kBodyNumbering;
        format.list = -1;
    }
    return format;
}

HtmlOutput::LevelKinds HtmlOutput::KindsOf(std::int32_t list) const
{
    const auto override_entry = list_of_override_.find(list);
    if (override_entry == list_of_override_.end())
        return {};
    const auto levels = level_kinds_.find(override_entry->second);
    return levels == level_kinds_.end() ? LevelKinds{} : levels->second;
}

void HtmlOutput::StyleNameText(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != ';') {
            if (style_name_.size() < kMaxStyleName)
                style_name_ += text[i];
            continue;
        }
        const int heading = HeadingOfStyleName(style_name_);
        if (heading > 0 && defining_style_ >= 0) {
            const auto index = static_cast<std::size_t>(defining_style_);
            if (index >= style_headings_.size())
                style_headings_.resize(index + 1, 0);
            if (style_headings_[index] == 0)
                style_headings_[index] = static_cast<std::uint8_t>(heading);
        }
        style_name_.clear();
    }
}

void HtmlOutput::FinishPicture()
{
    in_picture_ = false;
    const rtf_picture::PictureKind kind = picture_.Kind();
    if ((kind == rtf_picture::PictureKind::kPng || kind == rtf_picture::PictureKind::kJpeg) &&
        state_.capture == Capture::kText) {
        if (!synced_)
            Sync();
        writer_.Picture(rtf_picture::PictureMediaType(kind), picture_.Data(), picture_.CssWidth(),
                        picture_.CssHeight());
    }
    picture_.Begin();
}

void HtmlOutput::ParagraphDefaults()
{
    state_.align = Align::kLeft;
    state_.outline = -1;
    state_.style = 0;
    state_.list = 0;
    state_.list_level = 0;
    state_.numbering = kNoNumbering;
    state_.numbering_level = 0;
    state_.in_table = false;
    state_.table_depth = 0;
}

void HtmlOutput::Numbered(Numbering numbering, int level)
{
    state_.numbering = numbering;
    state_.numbering_level = static_cast<std::uint8_t>(level);
    // Read inside a {\*\pn ...} group, but said of the paragraph around it.
    if (state_.capture == Capture::kIgnore && !saved_.empty()) {
        saved_.back().numbering = numbering;
        saved_.back().numbering_level = state_.numbering_level;
    }
}

void HtmlOutput::Mark(unsigned mark, bool on)
{
    state_.marks = on ? state_.marks | mark : state_.marks & ~mark;
}

rtf_text::WordOutcome HtmlOutput::Destination(FormatWord word)
{
    switch (word) {
    case FormatWord::kField:
        fields_.emplace_back();
        state_.starts_field = true;
        return WordOutcome::kReadDestination;
    case FormatWord::kFieldInstruction:
        state_.capture = Capture::kInstruction;
        return WordOutcome::kReadDestination;
    case FormatWord::kFieldResult:
        if (!fields_.empty() && state_.link < 0) {
            Field &field = fields_.back();
            if (field.link == -2) {
                const auto target = HyperlinkHref(field.instruction);
                field.link = target ? writer_.AddLink(*target) : -1;
                field.instruction.clear();
                field.instruction.shrink_to_fit();
            }
            state_.link = field.link;
        }
        return WordOutcome::kReadDestination;
    case FormatWord::kStylesheet:
        state_.capture = Capture::kStylesheet;
        style_name_.clear();
        defining_style_ = 0;
        return WordOutcome::kReadDestination;
    case FormatWord::kListTable:
        state_.capture = Capture::kListTable;
        return WordOutcome::kReadDestination;
    case FormatWord::kListOverrideTable:
        state_.capture = Capture::kListOverrides;
        return WordOutcome::kReadDestination;
    case FormatWord::kPicture:
        if (in_picture_)
            return WordOutcome::kSkipDestination;
        in_picture_ = true;
        picture_.Begin();
        state_.capture = Capture::kPicture;
        state_.starts_picture = true;
        return WordOutcome::kReadDestination;
    case FormatWord::kShapePicture:
        return WordOutcome::kReadDestination;
    case FormatWord::kFootnote:
        if (in_footnote_)
            return WordOutcome::kSkipDestination;
        if (!synced_)
            Sync();
        writer_.FootnoteStart();
        in_footnote_ = true;
        state_.starts_footnote = true;
        synced_ = false;
        return WordOutcome::kReadDestination;
    case FormatWord::kNumbering:
    case FormatWord::kNestedTableProperties:
        state_.capture = Capture::kIgnore;
        return WordOutcome::kReadDestination;
    default:
        return WordOutcome::kSkipDestination;  // kDropped
    }
}

rtf_text::WordOutcome HtmlOutput::Word(std::string_view name, std::uint64_t packed, std::int64_t parameter,
                                       bool has_parameter, bool after_star)
{
    if (state_.capture == Capture::kPicture && !after_star) {
        rtf_picture::PictureWord picture_word;
        if (rtf_picture::FindPictureWord(name, packed, &picture_word) &&
            picture_word > rtf_picture::PictureWord::kPictureHolder)
            return PictureWord(picture_word, parameter);
    }
    FormatWord word;
    if (!FindFormatWord(name, packed, &word))
        return WordOutcome::kNotMine;
    FlushText();
    const WordGroup group = GroupOf(word);
    if (group == WordGroup::kDestination)
        return Destination(word);
    if (after_star)
        return WordOutcome::kNotMine;  // not a destination: the reader skips the group
    synced_ = false;
    switch (group) {
    case WordGroup::kCharacter:
        return CharacterWord(word, parameter, has_parameter);
    case WordGroup::kParagraph:
        return ParagraphWord(word, parameter, has_parameter);
    case WordGroup::kTable:
        return TableWord(word, parameter);
    case WordGroup::kListTable:
        return ListTableWord(word, parameter);
    case WordGroup::kDestination:
        break;  // taken above
    }
    return WordOutcome::kNotMine;
}

// Inline marks.
rtf_text::WordOutcome HtmlOutput::CharacterWord(FormatWord word, std::int64_t parameter, bool has_parameter)
{
    const bool on = On(parameter, has_parameter);
    switch (word) {
    case FormatWord::kBold:
        Mark(kBold, on);
        break;
    case FormatWord::kItalic:
        Mark(kItalic, on);
        break;
    case FormatWord::kUnderline:
        Mark(kUnderline, on);
        break;
    case FormatWord::kUnderlineNone:
        Mark(kUnderline, false);
        break;
    case FormatWord::kStrike:
    case FormatWord::kStrikeDouble:
        Mark(kStrike, on);
        break;
    case FormatWord::kSuperscript:
        Mark(kSubscript, false);
        Mark(kSuperscript, on);
        break;
    case FormatWord::kSubscript:
        Mark(kSuperscript, false);
        Mark(kSubscript, on);
        break;
    case FormatWord::kNoSuperSub:
        Mark(kSuperscript | kSubscript, false);
        break;
    case FormatWord::kUp:
        Mark(kSubscript, false);
        Mark(kSuperscript, on);
        break;
    case FormatWord::kDown:
        Mark(kSuperscript, false);
        Mark(kSubscript, on);
        break;
    case FormatWord::kPlain:
        state_.marks = 0;
        return WordOutcome::kNotMine;  // the reader resets its font and hidden text too
    default:
        break;
    }
    return WordOutcome::kHandled;
}

// Paragraph properties, and the stylesheet's and list overrides' words that share their names.
rtf_text::WordOutcome HtmlOutput::ParagraphWord(FormatWord word, std::int64_t parameter, bool has_parameter)
{
    const Capture capture = state_.capture;
    switch (word) {
    case FormatWord::kParagraphDefaults:
        ParagraphDefaults();
        break;
    case FormatWord::kAlignLeft:
        state_.align = Align::kLeft;
        break;
    case FormatWord::kAlignCenter:
        state_.align = Align::kCenter;
        break;
    case FormatWord::kAlignRight:
        state_.align = Align::kRight;
        break;
    case FormatWord::kAlignJustify:
        state_.align = Align::kJustify;
        break;
    case FormatWord::kStyle:
        if (!has_parameter || parameter < 0 || parameter > kMaxStyleNumber)
            break;
        if (capture == Capture::kStylesheet) {
            defining_style_ = static_cast<std::int32_t>(parameter);
        } else {
            state_.style = static_cast<std::int32_t>(parameter);
        }
        break;
    case FormatWord::kOutlineLevel:
        if (capture == Capture::kStylesheet) {
            if (parameter >= 0 && parameter <= 5) {
                const auto index = static_cast<std::size_t>(defining_style_);
                if (index >= style_headings_.size())
                    style_headings_.resize(index + 1, 0);
                style_headings_[index] = static_cast<std::uint8_t>(parameter + 1);
            }
        } else {
            state_.outline = static_cast<std::int8_t>(std::clamp<std::int64_t>(parameter, -1, 9));
        }
        break;
    case FormatWord::kLine:
        if (capture == Capture::kText) {
            Sync();
            writer_.LineBreak();
        }
        break;
    case FormatWord::kListNumber:
        if (capture == Capture::kListOverrides) {
            list_of_override_[static_cast<std::int32_t>(parameter)] = defining_override_list_;
        } else if (capture == Capture::kText) {
            state_.list = static_cast<std::int32_t>(std::max<std::int64_t>(parameter, 0));
        }
        break;
    case FormatWord::kListLevel:
        state_.list_level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(parameter, 0, kMaxListDepth - 1));
        break;
    case FormatWord::kNumberedBullet:
        Numbered(kBulletNumbering, 1);
        break;
    case FormatWord::kNumberedBody:
        Numbered(kBodyNumbering, 1);
        break;
    case FormatWord::kNumberedLevel:
        Numbered(state_.numbering == kNoNumbering ? kBodyNumbering : state_.numbering,
                 static_cast<int>(std::clamp<std::int64_t>(parameter, 1, kMaxListDepth)));
        break;
    case FormatWord::kInTable:
        state_.in_table = true;
        break;
    case FormatWord::kTableDepth:
        state_.table_depth = static_cast<std::uint8_t>(std::clamp<std::int64_t>(parameter, 0, kMaxTableDepth));
        break;
    default:
        break;
    }
    return WordOutcome::kHandled;
}

// Row definitions and nested cell and row ends.
rtf_text::WordOutcome HtmlOutput::TableWord(FormatWord word, std::int64_t parameter)
{
    const Capture capture = state_.capture;
    switch (word) {
    case FormatWord::kRowDefaults:
        pending_merge_ = 0;
        writer_.RowDefinition(std::max(TableDepth(), 1));
        break;
    case FormatWord::kCellRight:
        writer_.CellDefinition(std::max(TableDepth(), 1), static_cast<std::int32_t>(parameter), pending_merge_);
        pending_merge_ = 0;
        break;
    case FormatWord::kMergeFirst:
        pending_merge_ |= kMergeFirst;
        break;
    case FormatWord::kMergeNext:
        pending_merge_ |= kMergeContinue;
        break;
    case FormatWord::kVerticalMergeFirst:
        pending_merge_ |= kVerticalFirst;
        break;
    case FormatWord::kVerticalMergeNext:
        pending_merge_ |= kVerticalContinue;
        break;
    case FormatWord::kNestedCell:
        if (capture == Capture::kText || capture == Capture::kIgnore) {
            Sync();
            writer_.CellEnd(std::max(TableDepth(), 2));
        }
        break;
    case FormatWord::kNestedRow:
        if (capture == Capture::kText || capture == Capture::kIgnore) {
            Sync();
            writer_.RowEnd(std::max(TableDepth(), 2));
        }
        break;
    default:
        break;
    }
    return WordOutcome::kHandled;
}

// The list table and its overrides.
rtf_text::WordOutcome HtmlOutput::ListTableWord(FormatWord word, std::int64_t parameter)
{
    const Capture capture = state_.capture;
    switch (word) {
    case FormatWord::kList:
        defining_levels_ = LevelKinds{};
        defining_level_ = -1;
        defining_list_ = 0;
        break;
    case FormatWord::kListId:
        if (capture == Capture::kListTable) {
            defining_list_ = static_cast<std::int32_t>(parameter);
            level_kinds_[defining_list_] = defining_levels_;
        } else if (capture == Capture::kListOverrides) {
            defining_override_list_ = static_cast<std::int32_t>(parameter);
        }
        break;
    case FormatWord::kListLevelDefinition:
        if (defining_level_ < kMaxListDepth)
            ++defining_level_;
        break;
    case FormatWord::kLevelFormat:
        if (capture == Capture::kListTable && defining_level_ >= 0 && defining_level_ < kMaxListDepth) {
            // 23 is a bullet and 255 no number at all; every other format counts.
            const auto bit = static_cast<std::uint16_t>(1u << defining_level_);
            const auto others = static_cast<std::uint16_t>(~bit);
            defining_levels_.numbered &= others;
            defining_levels_.unnumbered &= others;
            if (parameter == 255) {
                defining_levels_.unnumbered |= bit;
            } else if (parameter != 23) {
                defining_levels_.numbered |= bit;
            }
            if (defining_list_ != 0)
                level_kinds_[defining_list_] = defining_levels_;
        }
        break;
    case FormatWord::kListOverride:
        defining_override_list_ = 0;
        break;
    default:
        break;
    }
    return WordOutcome::kHandled;
}

// The kind and size of a picture. Only PNG and JPEG are shown: the data of
// any other kind would be read only to be dropped.
rtf_text::WordOutcome HtmlOutput::PictureWord(rtf_picture::PictureWord word, std::int64_t parameter)
{
    picture_.Word(word, parameter);
    const rtf_picture::PictureKind kind = picture_.Kind();
    if (kind != rtf_picture::PictureKind::kUnknown && kind != rtf_picture::PictureKind::kPng &&
        kind != rtf_picture::PictureKind::kJpeg)
        return WordOutcome::kSkipDestination;
    return WordOutcome::kHandled;
}

void HtmlOutput::Finish()
{
    FlushText();
}

namespace {

// Of this file's own type, so that the reader instantiated for it has
// internal linkage and its steps and the output's inline into one another.
class LocalHtmlOutput final : public HtmlOutput {
public:
    using HtmlOutput::HtmlOutput;
};
static_assert(rtf_text::ReadsFormatting<LocalHtmlOutput>);

}  // namespace

bool RenderRtf(const unsigned char *begin, const unsigned char *end, HtmlWriter &writer,
               const RtfReaderOptions &options)
{
    LocalHtmlOutput output(writer);
    if (!rtf_text::Reader<LocalHtmlOutput>(begin, end, output, options).Run())
        return false;
    output.Finish();
    return true;
}

}  // namespace rtf_html
