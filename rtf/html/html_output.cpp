/*
 * Turns what the RTF reader reports (groups, control words, text, binary data) into calls on an
 * HtmlWriter. Formatting lives in state_ and, for the styled rendering, looks_; both are saved at
 * each group's opening and restored at its close, and state_.capture says which consumer gets the
 * group's text. Words change only this state and clear synced_; Sync hands it to the writer before
 * the next output. Pending text must be flushed before the state changes, since it belongs to the
 * old one. Style, list, font and colour tables fill members that later text looks up by number, so
 * they take effect for what follows them.
 */
#include "rtf/html/html_output.h"

#include <algorithm>
#include <new>
#include <optional>

#include "rtf/common/hex_digits.h"
#include "rtf/common/utf8.h"
#include "rtf/html/html_link.h"
#include "rtf/picture/picture_bitmap.h"
#include "rtf/text/reader.h"

namespace rtf_html {

namespace {

using rtf_text::WordOutcome;
using enum rtf_format::ParagraphField;
using rtf_format::kMaxColorIndex;
using rtf_format::kMaxFontNumber;
using rtf_format::Overlay;
using rtf_format::RunBit;
using rtf_format::RunProperty;

// Also bounds style_headings_, which is indexed by style number: 32768 entries at most.
constexpr std::int64_t kMaxStyleNumber = 32767;
// Bounds on what the styled rendering keeps of a document's tables, beyond
// any that word processors write.
constexpr std::size_t kMaxStyles = 4096;
constexpr std::size_t kMaxFonts = 4096;
constexpr std::size_t kMaxColors = 32768;
constexpr std::size_t kMaxLists = 4096;
// Bounds the recursion of ResolvedStyle.
constexpr int kMaxStyleChain = 16;
constexpr std::int64_t kMaxLength = 1 << 20;  // twips; the CSS bounds them further
// Longer names are cut; the only names looked for have nine characters.
constexpr std::size_t kMaxStyleName = 64;

// A toggle word is on when it stands alone or has a parameter other than zero: \b and \b1 turn
// bold on, \b0 turns it off.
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
    // The length must match exactly, so one digit follows the prefix: "Heading 2" gives 2, while
    // "heading 10" and "heading 2 Char" give 0.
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

// Both bounds must fit 32 bits, as the cast relies on the clamp.
std::int32_t Clamped(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

// The fields of `source` that it set, over `target`.
void Overlay(ParagraphLook &target, const ParagraphLook &source, std::uint32_t set)
{
    if (set & kParagraphLeft)
        target.left = source.left;
    if (set & kParagraphRight)
        target.right = source.right;
    if (set & kParagraphLeading)
        target.leading = source.leading;
    if (set & kParagraphTrailing)
        target.trailing = source.trailing;
    if (set & kParagraphFirstLine)
        target.first_line = source.first_line;
    // The distance and its auto flag share one bit, so a source that sets either carries both
    // over. Line spacing and its multiple flag work the same way.
    if (set & kParagraphBefore) {
        target.before = source.before;
        target.before_auto = source.before_auto;
    }
    if (set & kParagraphAfter) {
        target.after = source.after;
        target.after_auto = source.after_auto;
    }
    if (set & kParagraphLine) {
        target.line = source.line;
        target.line_multiple = source.line_multiple;
    }
    if (set & kParagraphShading)
        target.shading = source.shading;
    if (set & kParagraphDirection)
        target.right_to_left = source.right_to_left;
}

// The family a font table's family word names, or none for other words.
std::optional<FontFamily> FamilyOf(FormatWord word)
{
    switch (word) {
    case FormatWord::kFamilySerif:
        return FontFamily::kSerif;
    case FormatWord::kFamilySansSerif:
        return FontFamily::kSansSerif;
    case FormatWord::kFamilyMonospace:
        return FontFamily::kMonospace;
    case FormatWord::kFamilyCursive:
        return FontFamily::kCursive;
    case FormatWord::kFamilyFantasy:
        return FontFamily::kFantasy;
    // Differs from the default below: this word sets the entry's family to none, while nullopt
    // leaves the family as it was.
    case FormatWord::kFamilyNone:
        return FontFamily::kNone;
    default:
        return std::nullopt;
    }
}

}  // namespace

// Sends text to the consumer that the group's capture names. Body text gathers in pending_, so
// that a stretch of it reaches the writer in one piece.
void HtmlOutput::DeliverSlowly(const char *text, std::size_t length)
{
    switch (state_.capture) {
    case Capture::kText:
        if (length <= kPendingSize - pending_length_) {
            std::memcpy(pending_ + pending_length_, text, length);
            pending_length_ += length;
        } else {
            // Text that does not fit goes straight to the writer, after the pending text so that
            // the order holds. The writer needs the current format first.
            FlushText();
            if (!synced_)
                Sync();
            writer_.Text(text, length);
        }
        break;
    case Capture::kInstruction:
        // Checked before appending, so the instruction holds at most 4096 + 4097 bytes. It is
        // allowed past the limit on purpose: HyperlinkHref then refuses it, where a text cut at
        // the limit could pass as a shorter, wrong target.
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
    case Capture::kColorTable:
        ColorTableText(text, length);
        break;
    case Capture::kLevelText:
        // Keeps at most 16 bytes, enough for the length byte and the bullet that EndLevelText
        // reads. The inner min keeps the unsigned subtraction from wrapping.
        level_text_.append(text, std::min<std::size_t>(length, 16 - std::min<std::size_t>(level_text_.size(), 16)));
        break;
    // These groups matter only for their control words; their text is dropped.
    case Capture::kDefaultCharacter:
    case Capture::kDefaultParagraph:
    case Capture::kListTable:
    case Capture::kListOverrides:
    case Capture::kIgnore:
        break;
    }
}

void HtmlOutput::CodePoint(char32_t code_point)
{
    // A NUL has no place in HTML text, so it is dropped before encoding.
    if (code_point == 0)
        return;
    char encoded[4];
    const std::size_t length = rtf_common::EncodeUtf8(code_point, encoded);
    Deliver(encoded, length);
}

// Ends a paragraph; a \line inside one is handled in ParagraphWord instead. Outside body text,
// such as in the stylesheet, it ends nothing.
void HtmlOutput::LineBreak()
{
    if (state_.capture != Capture::kText)
        return;
    FlushText();
    // An empty paragraph has had no text to bring the writer up to date, yet it must end under the
    // format now in force.
    if (!synced_)
        Sync();
    writer_.ParagraphEnd();
}

// Ends a cell of the outermost table, hence depth 1. Cells of nested tables come as words of their
// own and end in TableWord.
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

// Saves the state for CloseGroup to restore, so that what the group changes ends with it. The
// inner group inherits everything but the starts_ flags.
void HtmlOutput::OpenGroup()
{
    saved_.push_back(state_);
    // These flags mark the group that opened a field, note, picture or list. If an inner group
    // inherited them, its close would end that item too early.
    state_.starts_field = false;
    state_.starts_footnote = false;
    state_.starts_picture = false;
    state_.starts_list = false;
    state_.starts_list_override = false;
    // Each style definition in the stylesheet has its own group, so a name starts empty here.
    if (state_.capture == Capture::kStylesheet)
        style_name_.clear();
    if (styled_) {
        saved_looks_.push_back(looks_);
        if (state_.capture == Capture::kStylesheet) {
            // Clears the record of what is set, so that the definition in this group notes only
            // its own properties and not those of the group around it.
            looks_.run_set = 0;
            looks_.paragraph_set = 0;
            looks_.marks_set = 0;
        }
    }
}

// Undoes OpenGroup, and finishes what the closing group started. The order matters: pending text
// goes out under the closing state, results are taken from looks_ before it is restored, and
// pictures, lists and notes end once the outer state is back.
void HtmlOutput::CloseGroup()
{
    // A closing brace without an opening one is ignored.
    if (saved_.empty())
        return;
    FlushText();
    const GroupFormat closing = state_;
    state_ = saved_.back();
    saved_.pop_back();
    synced_ = false;
    if (styled_ && !saved_looks_.empty()) {
        // Groups nested in a destination share its capture, so a change of capture means the
        // destination's own group is closing and its content is complete.
        if (closing.capture != state_.capture) {
            if (closing.capture == Capture::kDefaultCharacter) {
                // A default is replaced only where the group named one; otherwise the earlier
                // value stays.
                if (looks_.run.half_points > 0)
                    tables_.default_half_points = looks_.run.half_points;
                if (looks_.run.font >= 0)
                    tables_.default_font = looks_.run.font;
                looks_synced_ = false;
            } else if (closing.capture == Capture::kDefaultParagraph) {
                default_paragraph_ = looks_.paragraph;
            } else if (closing.capture == Capture::kStylesheet) {
                TakeNormalStyleAsDefaults();
            } else if (closing.capture == Capture::kLevelText) {
                EndLevelText();
            }
        }
        looks_ = saved_looks_.back();
        saved_looks_.pop_back();
        // The restored look dates from before the defaults were read, so body text that comes
        // before any \pard would miss them.
        if (closing.capture == Capture::kDefaultParagraph && state_.capture == Capture::kText)
            looks_.paragraph = default_paragraph_;
    }
    if (closing.starts_picture)
        FinishPicture();
    if (closing.starts_list)
        EndList();
    if (closing.starts_list_override)
        EndListOverride();
    // synced_ is already false here, so the next Sync gives the writer the table depth of the text
    // around the note again.
    if (closing.starts_footnote) {
        writer_.FootnoteEnd();
        in_footnote_ = false;
    }
    if (closing.starts_field && !fields_.empty())
        fields_.pop_back();
}

void HtmlOutput::Binary(const unsigned char *data, std::size_t length)
{
    // Binary data outside a picture is dropped.
    if (state_.capture == Capture::kPicture && in_picture_)
        picture_.Binary(data, length);
}

// Hands the writer the link, table depth, marks and block format of the current state. Callers
// flush pending text first, as this replaces the format it was read under.
void HtmlOutput::Sync()
{
    synced_ = true;
    writer_.SetLink(state_.link);
    // Text of a footnote is in no table, even when its reference stands in a cell.
    writer_.SetTableDepth(in_footnote_ ? 0 : TableDepth());
    BlockFormat block = CurrentBlock();
    if (styled_) {
        block.right_to_left = looks_.paragraph.right_to_left;
        SyncLooks(block);
    } else {
        writer_.SetMarks(state_.marks);
    }
    writer_.SetBlockFormat(block);
}

// The CSS of the current run and paragraph, written anew only when their
// look changed.
void HtmlOutput::SyncLooks(const BlockFormat &block)
{
    // The paragraph style's marks and character look under the text's own.
    unsigned marks = state_.marks;
    RunLook run = looks_.run;
    if (const Looks *style = ParagraphStyle()) {
        // The style's mark counts only where the text has not set that mark itself: in a bold
        // style, text after \b0 has bold in marks_set and stays regular. The run's properties are
        // layered the same way below.
        marks |= style->marks & style->marks_set & ~looks_.marks_set;
        Overlay(run, style->run, style->run_set & ~looks_.run_set);
    }
    // Taken before EffectiveMarks, which removes the underline mark for exactly the styles whose
    // CSS needs to know of it.
    const bool underlined = (marks & kUnderline) != 0;
    // A numbered heading has list_depth 0 from CurrentBlock, so it counts as a heading here.
    const ParagraphKind kind = block.heading != 0      ? ParagraphKind::kHeading
                               : block.list_depth != 0 ? ParagraphKind::kListItem
                                                       : ParagraphKind::kParagraph;
    if (!looks_synced_) {
        document_css_.clear();
        AppendDocumentCss(document_css_, tables_);
        writer_.SetDocumentStyle(document_css_);
        run_css_count_ = 0;
    }
    // Documents go back and forth between a few looks: their CSS is kept,
    // and the one used last is tried first.
    const RunCss *css = nullptr;
    if (run_css_last_ < run_css_count_ && run_css_[run_css_last_].run == run &&
        run_css_[run_css_last_].underlined == underlined)
        css = &run_css_[run_css_last_];
    for (std::size_t i = 0; i < run_css_count_ && css == nullptr; ++i) {
        if (run_css_[i].run == run && run_css_[i].underlined == underlined)
            css = &run_css_[i];
    }
    if (css == nullptr) {
        RunCss &slot = run_css_[run_css_next_];
        run_css_next_ = (run_css_next_ + 1) % kRunCssKept;
        run_css_count_ = std::max(run_css_count_, run_css_next_ == 0 ? kRunCssKept : run_css_next_);
        slot.run = run;
        slot.underlined = underlined;
        slot.css.clear();
        AppendRunCss(slot.css, run, underlined, tables_);
        css = &slot;
    }
    run_css_last_ = static_cast<std::size_t>(css - run_css_);
    // The paragraph's CSS depends on its look, its kind and the document's tables, so it is kept
    // while none of them has changed.
    if (!looks_synced_ || !(looks_.paragraph == synced_paragraph_) || kind != synced_kind_) {
        synced_paragraph_ = looks_.paragraph;
        synced_kind_ = kind;
        block_css_.clear();
        AppendParagraphCss(block_css_, looks_.paragraph, kind, tables_);
    }
    // Set only now, because the test for the paragraph's CSS above still needs the old value.
    looks_synced_ = true;
    writer_.SetInlineStyle(css->css);
    writer_.SetBlockStyle(block_css_);
    writer_.SetMarks(EffectiveMarks(run, marks));
}

unsigned HtmlOutput::EffectiveMarks(const RunLook &run, unsigned marks) const
{
    // A right-to-left run takes the associated weight and slant where the
    // document names them.
    if (run.right_to_left) {
        // A negative value means the document named no associated weight, and the ordinary mark
        // stands. Zero turns bold off even where the ordinary mark is on.
        if (run.complex_bold >= 0)
            marks = run.complex_bold != 0 ? marks | kBold : marks & ~kBold;
        if (run.complex_italic >= 0)
            marks = run.complex_italic != 0 ? marks | kItalic : marks & ~kItalic;
    }
    // Other underlines than a single line are the run's CSS.
    if (run.underline != UnderlineStyle::kSingle)
        marks &= ~kUnderline;
    return marks;
}

int HtmlOutput::TableDepth() const
{
    // An explicit depth wins over \intbl, which alone means the outermost table.
    if (state_.table_depth > 0)
        return state_.table_depth;
    return state_.in_table ? 1 : 0;
}

// Decides what the paragraph is, the first match winning: a heading by outline level, a heading by
// style, an item of a list, an item of the older paragraph numbering, or a plain paragraph.
BlockFormat HtmlOutput::CurrentBlock() const
{
    BlockFormat format;
    format.align = state_.align;
    // Outline levels 0 to 5 become headings 1 to 6. Deeper levels have no HTML heading, so the
    // style decides for them.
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
        // A level that shows no number and no bullet is left a plain paragraph.
        if ((kinds.unnumbered & bit) != 0)
            return format;
        // Levels count from 0 in the document and depths from 1, where 0 means no list: \ilvl1
        // gives depth 2.
        format.list_depth = static_cast<std::uint8_t>(state_.list_level + 1);
        format.ordered = (kinds.numbered & bit) != 0;
        format.list = state_.list;
        if (styled_) {
            if (const LevelLook *level = LevelLookOf(state_.list, state_.list_level)) {
                format.marker = level->marker;
                format.start = level->start;
                format.indent = level->indent;
            }
        }
    } else if (state_.numbering != kNoNumbering) {
        format.list_depth = state_.numbering_level;
        format.ordered = state_.numbering == kBodyNumbering;
        // state_.list is kept at 0 or above, so -1 cannot be mistaken for a list of the list
        // table.
        format.list = -1;
    }
    // A list item's own indent is the paragraph's.
    if (styled_ && format.list_depth != 0) {
        // Replaces the level's indent taken above. A left indent counts even when it is zero,
        // since it has a value for unset; a leading indent counts only when it is not zero.
        const ParagraphLook &paragraph = looks_.paragraph;
        if (paragraph.left != kUnsetIndent)
            format.indent = paragraph.left;
        else if (paragraph.leading != 0)
            format.indent = paragraph.leading;
    }
    return format;
}

// Takes two steps: the number in the text names an override, and the override names a list. If
// either is unknown, a default LevelKinds is returned, so callers need no check.
HtmlOutput::LevelKinds HtmlOutput::KindsOf(std::int32_t list) const
{
    const std::int32_t *list_id = list_of_override_.Find(list);
    const LevelKinds *levels = list_id == nullptr ? nullptr : level_kinds_.Find(*list_id);
    return levels == nullptr ? LevelKinds{} : *levels;
}

// Collects the style name, which a semicolon ends together with the definition. The definition's
// words have been handled by then, so its number, kind and look are complete.
void HtmlOutput::StyleNameText(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != ';') {
            if (style_name_.size() < kMaxStyleName)
                style_name_ += text[i];
            continue;
        }
        // Must come before the resets below, because it stores the look under defining_style_.
        if (styled_)
            EndStyleDefinition();
        const int heading = HeadingOfStyleName(style_name_);
        if (heading > 0 && DefiningParagraphStyle()) {
            const auto index = static_cast<std::size_t>(defining_style_);
            if (index >= style_headings_.size())
                style_headings_.resize(index + 1, 0);
            // An \outlinelevel in the definition has already filled the entry and wins over the
            // name: a style called "heading 2" with \outlinelevel0 stays heading 1.
            if (style_headings_[index] == 0)
                style_headings_[index] = static_cast<std::uint8_t>(heading);
        }
        style_name_.clear();
        // A definition that gives no number is style 0, so that is the starting value for the next
        // one.
        defining_style_ = 0;
        defining_character_style_ = false;
    }
}

// PNG and JPEG pictures are shown as they are, and in the styled rendering
// bitmaps converted to PNG.
bool HtmlOutput::Shown(rtf_picture::PictureKind kind) const
{
    switch (kind) {
    case rtf_picture::PictureKind::kPng:
    case rtf_picture::PictureKind::kJpeg:
        return true;
    case rtf_picture::PictureKind::kDib:
    case rtf_picture::PictureKind::kBmp:
        return styled_;
    default:
        return false;
    }
}

// Called by CloseGroup after the outer state is back, so the capture tested here is that of the
// text around the picture: a picture inside a dropped destination is not written.
void HtmlOutput::FinishPicture()
{
    in_picture_ = false;
    const rtf_picture::PictureKind kind = shown_kind_;
    if (Shown(kind) && state_.capture == Capture::kText) {
        const unsigned char *data = picture_.Data().data();
        std::size_t length = picture_.Data().size();
        const char *media_type = rtf_picture::PictureMediaType(kind);
        // Owns the converted bytes that data may point to, so it must outlive the call to the
        // writer.
        rtf_picture::BitmapPng converted;
        if (kind == rtf_picture::PictureKind::kDib || kind == rtf_picture::PictureKind::kBmp) {
            switch (rtf_picture::BitmapToPng(kind, data, length, picture_.Geometry(), writer_stop_, &converted)) {
            case rtf_picture::BitmapStatus::kConverted:
                data = converted.bytes.get();
                length = converted.length;
                media_type = "image/png";
                break;
            case rtf_picture::BitmapStatus::kOutOfMemory:
                // Running out of memory ends the rendering, while a bitmap that cannot be
                // converted is only left out.
                throw std::bad_alloc();
            case rtf_picture::BitmapStatus::kNotSimple:
            case rtf_picture::BitmapStatus::kInterrupted:
                media_type = nullptr;
                break;
            }
        }
        if (media_type != nullptr) {
            // The picture takes the link, block and marks in force around it, as text would.
            if (!synced_)
                Sync();
            writer_.Picture(media_type, data, length, picture_.CssWidth(), picture_.CssHeight());
        }
    }
    picture_.Begin();
}

// Puts the paragraph back to its defaults, including its place in a list or table. The look
// returns to what \defpap gave rather than to zeros. Marks and run properties stay, as they are
// not the paragraph's.
void HtmlOutput::ParagraphDefaults()
{
    looks_.paragraph = default_paragraph_;
    state_.align = Align::kLeft;
    // -1 means no outline level, since 0 is the first one.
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
        // CloseGroup would discard the values set above, so they are also written to the saved
        // state it restores.
        saved_.back().numbering = numbering;
        saved_.back().numbering_level = state_.numbering_level;
    }
}

// Sets or clears bits of the marks. In the styled rendering a cleared mark is noted as well, or
// \b0 could not switch off the bold of the paragraph's style.
void HtmlOutput::Mark(unsigned mark, bool on)
{
    state_.marks = on ? state_.marks | mark : state_.marks & ~mark;
    if (styled_)
        looks_.marks_set |= mark;
}

// Starts a destination by setting the capture for its group, and says whether the reader should
// read the group, skip it or treat the word itself. Nothing here needs undoing by hand, because
// CloseGroup restores the state and uses the starts_ flags to finish.
rtf_text::WordOutcome HtmlOutput::Destination(FormatWord word, bool after_star)
{
    // The defaults are read as {\*\defchp ...} and {\*\defpap ...}: without
    // the star they are no words, as in the plain rendering.
    if ((word == FormatWord::kDefaultCharacter || word == FormatWord::kDefaultParagraph) && !after_star)
        return WordOutcome::kNotMine;
    switch (word) {
    case FormatWord::kField:
        // A group holds one field: another \field in it starts that one
        // afresh, so that the open fields are never more than the groups.
        if (state_.starts_field && !fields_.empty()) {
            fields_.back() = Field{};
        } else {
            fields_.emplace_back();
            state_.starts_field = true;
        }
        return WordOutcome::kReadDestination;
    case FormatWord::kFieldInstruction:
        state_.capture = Capture::kInstruction;
        return WordOutcome::kReadDestination;
    case FormatWord::kFieldResult:
        // Text already inside a link keeps it, so a field nested in a link's result does not start
        // a link within a link.
        if (!fields_.empty() && state_.link < 0) {
            Field &field = fields_.back();
            // -2 means the instruction has not been looked at, -1 that it gives no link. A second
            // result in the same field therefore reuses the answer instead of adding the link
            // again.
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
        defining_character_style_ = false;
        return WordOutcome::kReadDestination;
    case FormatWord::kListTable:
        state_.capture = Capture::kListTable;
        return WordOutcome::kReadDestination;
    case FormatWord::kListOverrideTable:
        state_.capture = Capture::kListOverrides;
        return WordOutcome::kReadDestination;
    case FormatWord::kPicture:
        // There is one picture_ to read into, so a picture inside a picture is skipped.
        if (in_picture_)
            return WordOutcome::kSkipDestination;
        in_picture_ = true;
        picture_.Begin();
        // Stays unknown, and so unshown, until PictureWord meets a kind that can be shown.
        shown_kind_ = rtf_picture::PictureKind::kUnknown;
        state_.capture = Capture::kPicture;
        state_.starts_picture = true;
        return WordOutcome::kReadDestination;
    // Read with the capture unchanged, so the \pict inside it is handled as if it stood in the
    // text.
    case FormatWord::kShapePicture:
        return WordOutcome::kReadDestination;
    case FormatWord::kFootnote:
        // Only where text is the document's: none in a note, a style's
        // definition, a field instruction or a table the document declares.
        if (in_footnote_ || state_.capture != Capture::kText)
            return WordOutcome::kSkipDestination;
        // Brings the writer up to date first, so that the note starts from the format of the text
        // that refers to it.
        if (!synced_)
            Sync();
        writer_.FootnoteStart();
        in_footnote_ = true;
        state_.starts_footnote = true;
        // The same state gives table depth 0 inside the note, so it has to be handed over again.
        synced_ = false;
        return WordOutcome::kReadDestination;
    case FormatWord::kNumbering:
    case FormatWord::kNestedTableProperties:
        // The text of these groups is dropped, but their words still act: Numbered passes its
        // result to the paragraph outside, and TableWord accepts row words here.
        state_.capture = Capture::kIgnore;
        return WordOutcome::kReadDestination;
    case FormatWord::kColorTable:
        state_.capture = Capture::kColorTable;
        tables_.colors.clear();
        // -1 means a colour part not given, which ColorTableText tells apart from a given 0.
        color_parts_[0] = color_parts_[1] = color_parts_[2] = -1;
        looks_synced_ = false;
        return WordOutcome::kReadDestination;
    case FormatWord::kDefaultCharacter:
        state_.capture = Capture::kDefaultCharacter;
        // Starts blank, so that at the close CloseGroup sees only what this group itself names.
        looks_.run = RunLook{};
        return WordOutcome::kReadDestination;
    case FormatWord::kDefaultParagraph:
        state_.capture = Capture::kDefaultParagraph;
        looks_.paragraph = ParagraphLook{};
        return WordOutcome::kReadDestination;
    case FormatWord::kLevelText:
        // Outside a list level it is no word of the rendering's, as in the plain one.
        if (state_.capture != Capture::kListTable)
            return WordOutcome::kNotMine;
        state_.capture = Capture::kLevelText;
        level_text_.clear();
        return WordOutcome::kReadDestination;
    default:
        return WordOutcome::kSkipDestination;  // kDropped
    }
}

// Entry point for control words. Picture words are tried first, then the table of format words;
// the group of the word found picks the method that handles it. kNotMine leaves the word to the
// reader, also for words that both act on, such as \plain.
rtf_text::WordOutcome HtmlOutput::Word(std::string_view name, std::uint64_t packed, std::int64_t parameter,
                                       bool has_parameter, bool after_star)
{
    if (state_.capture == Capture::kPicture && !after_star) {
        rtf_picture::PictureWord picture_word;
        // Words that start a picture or its holder sort at or below kPictureHolder and are left to
        // the lookup below, which handles them as destinations.
        if (rtf_picture::FindPictureWord(name, packed, &picture_word) &&
            picture_word > rtf_picture::PictureWord::kPictureHolder)
            return PictureWord(picture_word, parameter);
    }
    FormatWord word;
    const rtf_format::RunWordRow *run_word = nullptr;
    if (!FindFormatWord(name, packed, styled_, &word, &run_word))
        return WordOutcome::kNotMine;
    const WordGroup group = GroupOf(word);
    // The text read so far belongs to the format before this word.
    FlushText();
    if (group == WordGroup::kDestination)
        return Destination(word, after_star);
    if (after_star) {
        // A character style's definition: {\*\csN ...;}.
        if (styled_ && word == FormatWord::kCharacterStyle && state_.capture == Capture::kStylesheet) {
            // Only notes the number and kind being defined; the group is then read like any other
            // definition.
            ParagraphWord(word, parameter, has_parameter);
            return WordOutcome::kReadDestination;
        }
        return WordOutcome::kNotMine;  // not a destination: the reader skips the group
    }
    // Most words below change the format, so the next output has to sync again.
    synced_ = false;
    switch (group) {
    case WordGroup::kLook:
        return word == FormatWord::kRunWord ? RunWord(*run_word, parameter, has_parameter)
                                            : StyledWord(word, parameter, has_parameter);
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
    case FormatWord::kUnderlineDotted:
    case FormatWord::kUnderlineDashed:
    case FormatWord::kUnderlineDouble:
    case FormatWord::kUnderlineWavy:
        // All kinds of underline share one mark, so the plain rendering shows each as a simple
        // underline.
        Mark(kUnderline, on);
        if (styled_) {
            looks_.run.underline = word == FormatWord::kUnderlineDotted   ? UnderlineStyle::kDotted
                                   : word == FormatWord::kUnderlineDashed ? UnderlineStyle::kDashed
                                   : word == FormatWord::kUnderlineDouble ? UnderlineStyle::kDouble
                                   : word == FormatWord::kUnderlineWavy   ? UnderlineStyle::kWavy
                                                                          : UnderlineStyle::kSingle;
            looks_.run_set |= RunBit(RunProperty::kUnderline);
        }
        break;
    case FormatWord::kUnderlineNone:
        Mark(kUnderline, false);
        break;
    case FormatWord::kStrike:
    case FormatWord::kStrikeDouble:
        Mark(kStrike, on);
        break;
    case FormatWord::kSuperscript:
        // The two exclude each other, so the opposite mark is cleared even when this word turns
        // its own off.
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
        looks_.run = RunLook{};
        looks_.run_set = 0;
        // With nothing set by the text, the marks and look of the paragraph's style show through
        // again in SyncLooks.
        looks_.marks_set = 0;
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
    case FormatWord::kCharacterStyle:
    case FormatWord::kSectionStyle:
    case FormatWord::kTableStyle: {
        // A missing, negative or too large number names no style. The upper bound also limits how
        // far style_headings_ can grow.
        const bool numbered = has_parameter && parameter >= 0 && parameter <= kMaxStyleNumber;
        const bool kept = word == FormatWord::kStyle || word == FormatWord::kCharacterStyle;
        if (capture == Capture::kStylesheet) {
            // Section and table styles get -1, so neither their look nor a heading in their name
            // is stored under a paragraph style's number.
            defining_style_ = numbered && kept ? static_cast<std::int32_t>(parameter) : -1;
            defining_character_style_ = word == FormatWord::kCharacterStyle;
        } else if (numbered && word == FormatWord::kStyle) {
            // Kept in the plain rendering too, since CurrentBlock finds the heading by it.
            state_.style = static_cast<std::int32_t>(parameter);
            if (styled_ && capture == Capture::kText)
                ApplyStyle(state_.style, true);
        } else if (numbered && word == FormatWord::kCharacterStyle && styled_ && capture == Capture::kText) {
            ApplyStyle(static_cast<std::int32_t>(parameter), false);
        }
        break;
    }
    case FormatWord::kOutlineLevel:
        if (capture == Capture::kStylesheet) {
            if (DefiningParagraphStyle() && parameter >= 0 && parameter <= 5) {
                const auto index = static_cast<std::size_t>(defining_style_);
                if (index >= style_headings_.size())
                    style_headings_.resize(index + 1, 0);
                // Writes over what is there, whereas StyleNameText fills in only an empty entry,
                // so the outline level outranks the name. Level 0 is stored as heading 1, as 0
                // means none.
                style_headings_[index] = static_cast<std::uint8_t>(parameter + 1);
            }
        } else {
            state_.outline = static_cast<std::int8_t>(std::clamp<std::int64_t>(parameter, -1, 9));
        }
        break;
    case FormatWord::kLine:
        if (capture == Capture::kText) {
            // No check of synced_ is needed, as Word has just cleared it, and Word has also
            // flushed the text before the break.
            Sync();
            writer_.LineBreak();
        }
        break;
    case FormatWord::kListNumber:
        if (capture == Capture::kListOverrides) {
            defining_override_ = static_cast<std::int32_t>(parameter);
        } else if (capture == Capture::kText) {
            // Negative numbers become 0, which means no list.
            state_.list = static_cast<std::int32_t>(std::max<std::int64_t>(parameter, 0));
        }
        break;
    case FormatWord::kListLevel:
        // The clamp is what lets CurrentBlock shift by this level and index a list's levels with
        // it unchecked.
        state_.list_level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(parameter, 0, kMaxListDepth - 1));
        break;
    case FormatWord::kNumberedBullet:
        Numbered(kBulletNumbering, 1);
        break;
    case FormatWord::kNumberedBody:
        Numbered(kBodyNumbering, 1);
        break;
    case FormatWord::kNumberedLevel:
        // Keeps the kind an earlier word gave; a level on its own counts as body numbering.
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
        // A new row definition starts without anything left from the last row, including a cell
        // whose \cellx never came.
        pending_merge_ = 0;
        defining_cell_ = CellLook{};
        defining_border_ = -1;
        row_gap_ = 0;
        row_left_ = 0;
        header_row_ = false;
        // The definition may stand before the paragraph says it is in a table, when the depth is
        // still 0; it then belongs to the outermost table.
        writer_.RowDefinition(std::max(TableDepth(), 1));
        break;
    case FormatWord::kCellRight:
        // The gap and left edge are used as they are now, so they count only for cells whose
        // \cellx follows them.
        cell_css_.clear();
        if (styled_)
            AppendCellCss(cell_css_, defining_cell_, row_gap_, tables_);
        writer_.CellDefinition(std::max(TableDepth(), 1), static_cast<std::int32_t>(parameter), pending_merge_,
                               CellStyle{cell_css_, row_left_, header_row_});
        // Merges, borders and shading belong to one cell, so the next starts clean.
        pending_merge_ = 0;
        defining_cell_ = CellLook{};
        defining_border_ = -1;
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
        // The capture may be kIgnore because \nestrow is written inside {\*\nesttableprops ...},
        // whose text is dropped. The depth is at least 2, as these words are said only of a table
        // within a table.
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
        if (capture != Capture::kListTable)
            break;
        state_.starts_list = true;
        defining_levels_ = LevelKinds{};
        // The first \listlevel raises this to 0, so level words before it find no level and are
        // ignored.
        defining_level_ = -1;
        defining_list_ = 0;
        defining_list_named_ = false;
        defining_list_look_ = ListLook{};
        break;
    // In the list table this is the list's own id, in the override table the id of the list that
    // the override refers to.
    case FormatWord::kListId:
        if (capture == Capture::kListTable) {
            defining_list_ = static_cast<std::int32_t>(parameter);
            defining_list_named_ = true;
        } else if (capture == Capture::kListOverrides) {
            defining_override_list_ = static_cast<std::int32_t>(parameter);
        }
        break;
    case FormatWord::kListLevelDefinition:
        // Stops at kMaxListDepth, which the words for a level test for, so surplus levels are
        // ignored instead of overwriting the last one.
        if (defining_level_ < kMaxListDepth)
            ++defining_level_;
        break;
    case FormatWord::kLevelFormat:
        if (capture == Capture::kListTable && defining_level_ >= 0 && defining_level_ < kMaxListDepth) {
            // 23 is a bullet and 255 no number at all; every other format counts.
            const auto bit = static_cast<std::uint16_t>(1u << defining_level_);
            const auto others = static_cast<std::uint16_t>(~bit);
            // Clears the level's bits first, so that a repeated word replaces the earlier format.
            // At level 2 the bit is 4: format 0 sets it in numbered, 255 in unnumbered, and 23 in
            // neither.
            defining_levels_.numbered &= others;
            defining_levels_.unnumbered &= others;
            if (parameter == 255) {
                defining_levels_.unnumbered |= bit;
            } else if (parameter != 23) {
                defining_levels_.numbered |= bit;
            }
            static constexpr ListMarker kNumberFormats[] = {ListMarker::kDecimal, ListMarker::kUpperRoman,
                                                            ListMarker::kLowerRoman, ListMarker::kUpperAlpha,
                                                            ListMarker::kLowerAlpha};
            // Formats 0 to 4 index the array above. A bullet starts as a disc, which EndLevelText
            // may refine from the level's text.
            defining_list_look_.levels[defining_level_].marker = parameter >= 0 && parameter <= 4
                                                                     ? kNumberFormats[parameter]
                                                                 : parameter == 23 ? ListMarker::kDisc
                                                                                   : ListMarker::kDefault;
        }
        break;
    case FormatWord::kListOverride:
        if (capture != Capture::kListOverrides)
            break;
        state_.starts_list_override = true;
        defining_override_ = 0;
        defining_override_list_ = 0;
        break;
    default:
        break;
    }
    return WordOutcome::kHandled;
}

// The kind and size of a picture. The data of a kind not shown would be
// read only to be dropped.
rtf_text::WordOutcome HtmlOutput::PictureWord(rtf_picture::PictureWord word, std::int64_t parameter)
{
    // The kind may not be known yet when a size word comes first; such a word is simply handled,
    // and only a known kind that cannot be shown skips the group.
    picture_.Word(word, parameter);
    const rtf_picture::PictureKind kind = picture_.Kind();
    if (Shown(kind))
        shown_kind_ = kind;
    else if (kind != rtf_picture::PictureKind::kUnknown)
        return WordOutcome::kSkipDestination;
    return WordOutcome::kHandled;
}

// A word of a run's properties. A style definition notes which it sets; \f
// is the reader's too.
rtf_text::WordOutcome HtmlOutput::RunWord(const rtf_format::RunWordRow &word, std::int64_t parameter,
                                          bool has_parameter)
{
    // SetRunProperty returns the bits of what it set. They let a style's properties apply only
    // where the text has none of its own.
    looks_.run_set |= rtf_format::SetRunProperty(looks_.run, word, parameter, has_parameter);
    return word.word == rtf_format::RunWord::kFont ? WordOutcome::kNotMine : WordOutcome::kHandled;
}

// The other words of the document's look. A style definition notes which
// fields it sets; \deff is the reader's too.
rtf_text::WordOutcome HtmlOutput::StyledWord(FormatWord word, std::int64_t parameter, bool has_parameter)
{
    const bool on = On(parameter, has_parameter);
    const Capture capture = state_.capture;
    ParagraphLook &paragraph = looks_.paragraph;
    std::uint32_t paragraph_set = 0;
    switch (word) {
    case FormatWord::kDefaultFont:
        if (has_parameter && parameter >= 0 && parameter <= kMaxFontNumber) {
            // Cached CSS omits the old default font, so it has to be written again.
            tables_.default_font = static_cast<std::int32_t>(parameter);
            looks_synced_ = false;
        }
        return WordOutcome::kNotMine;
    case FormatWord::kLeftIndent:
        paragraph.left = Clamped(parameter, -kMaxLength, kMaxLength);
        paragraph_set = kParagraphLeft;
        // Inside the list table the same word also gives the level's indent, used for items whose
        // paragraph sets none.
        if (capture == Capture::kListTable && defining_level_ >= 0 && defining_level_ < kMaxListDepth)
            defining_list_look_.levels[defining_level_].indent = paragraph.left;
        break;
    case FormatWord::kRowLeft:
        row_left_ = Clamped(parameter, -kMaxLength, kMaxLength);
        break;
    case FormatWord::kRowGap:
        row_gap_ = Clamped(parameter, 0, kMaxLength);
        break;
    case FormatWord::kHeaderRow:
        header_row_ = true;
        break;
    case FormatWord::kCellBorderTop:
    case FormatWord::kCellBorderRight:
    case FormatWord::kCellBorderBottom:
    case FormatWord::kCellBorderLeft:
        // The numbers index CellLook's borders in the order AppendCellCss writes them.
        defining_border_ = word == FormatWord::kCellBorderTop      ? 0
                           : word == FormatWord::kCellBorderRight  ? 1
                           : word == FormatWord::kCellBorderBottom ? 2
                                                                   : 3;
        break;
    case FormatWord::kBorderSingle:
    case FormatWord::kBorderThick:
    case FormatWord::kBorderDouble:
    case FormatWord::kBorderDotted:
    case FormatWord::kBorderDashed:
    case FormatWord::kBorderNone:
        // Until a side is named after \trowd or \cellx, there is no border of a cell to change,
        // and the word is ignored.
        if (defining_border_ >= 0) {
            defining_cell_.borders[defining_border_].style = word == FormatWord::kBorderDouble   ? BorderStyle::kDouble
                                                             : word == FormatWord::kBorderDotted ? BorderStyle::kDotted
                                                             : word == FormatWord::kBorderDashed ? BorderStyle::kDashed
                                                             : word == FormatWord::kBorderNone   ? BorderStyle::kNone
                                                                                                 : BorderStyle::kSolid;
            // A thick line is twice its width.
            if (word == FormatWord::kBorderThick)
                defining_cell_.borders[defining_border_].width *= 2;
        }
        break;
    case FormatWord::kBorderWidth:
        // In twips, so a line is at most 12.75pt wide.
        if (defining_border_ >= 0)
            defining_cell_.borders[defining_border_].width = Clamped(parameter, 0, 255);
        break;
    case FormatWord::kBorderColor:
        if (defining_border_ >= 0)
            defining_cell_.borders[defining_border_].color = Clamped(parameter, 0, kMaxColorIndex);
        break;
    case FormatWord::kCellShading:
        defining_cell_.shading = Clamped(parameter, 0, kMaxColorIndex);
        break;
    case FormatWord::kCellTop:
        defining_cell_.align = VerticalAlign::kTop;
        break;
    case FormatWord::kCellMiddle:
        defining_cell_.align = VerticalAlign::kMiddle;
        break;
    case FormatWord::kCellBottom:
        defining_cell_.align = VerticalAlign::kBottom;
        break;
    case FormatWord::kLevelStart:
        if (capture == Capture::kListTable && defining_level_ >= 0 && defining_level_ < kMaxListDepth)
            defining_list_look_.levels[defining_level_].start = Clamped(parameter, 0, 1 << 30);
        break;
    case FormatWord::kRightIndent:
        paragraph.right = Clamped(parameter, -kMaxLength, kMaxLength);
        paragraph_set = kParagraphRight;
        break;
    case FormatWord::kLeadingIndent:
        paragraph.leading = Clamped(parameter, -kMaxLength, kMaxLength);
        paragraph_set = kParagraphLeading;
        break;
    case FormatWord::kTrailingIndent:
        paragraph.trailing = Clamped(parameter, -kMaxLength, kMaxLength);
        paragraph_set = kParagraphTrailing;
        break;
    case FormatWord::kFirstLineIndent:
        paragraph.first_line = Clamped(parameter, -kMaxLength, kMaxLength);
        paragraph_set = kParagraphFirstLine;
        break;
    case FormatWord::kSpaceBefore:
        paragraph.before = Clamped(parameter, 0, kMaxLength);
        paragraph_set = kParagraphBefore;
        break;
    case FormatWord::kSpaceAfter:
        paragraph.after = Clamped(parameter, 0, kMaxLength);
        paragraph_set = kParagraphAfter;
        break;
    case FormatWord::kSpaceBeforeAuto:
        // Kept apart from the distance, so turning auto off brings back the value \sb gave.
        paragraph.before_auto = on;
        paragraph_set = kParagraphBefore;
        break;
    case FormatWord::kSpaceAfterAuto:
        paragraph.after_auto = on;
        paragraph_set = kParagraphAfter;
        break;
    case FormatWord::kLineSpacing:
        paragraph.line = Clamped(parameter, -kMaxLength, kMaxLength);
        paragraph_set = kParagraphLine;
        break;
    case FormatWord::kLineMultiple:
        paragraph.line_multiple = on;
        paragraph_set = kParagraphLine;
        break;
    case FormatWord::kRightToLeftParagraph:
        paragraph.right_to_left = true;
        paragraph_set = kParagraphDirection;
        break;
    case FormatWord::kLeftToRightParagraph:
        paragraph.right_to_left = false;
        paragraph_set = kParagraphDirection;
        break;
    case FormatWord::kParagraphShading:
        paragraph.shading = Clamped(parameter, 0, kMaxColorIndex);
        paragraph_set = kParagraphShading;
        break;
    case FormatWord::kBasedOn:
        // Forgotten again by EndStyleDefinition, so a definition without this word is based on
        // nothing.
        if (capture == Capture::kStylesheet)
            defining_based_on_ = Clamped(parameter, -1, kMaxStyleNumber);
        break;
    case FormatWord::kRed:
    case FormatWord::kGreen:
    case FormatWord::kBlue:
        if (capture == Capture::kColorTable) {
            const int part = word == FormatWord::kRed ? 0 : word == FormatWord::kGreen ? 1 : 2;
            color_parts_[part] = Clamped(parameter, 0, 255);
        }
        break;
    default:
        break;  // the font families, read in the font table only
    }
    looks_.paragraph_set |= paragraph_set;
    return WordOutcome::kHandled;
}

// Each semicolon ends one entry, and its position is the colour's number. From ";\red255;" entry 0
// is automatic, stored as -1, and entry 1 is 0xFF0000, the parts not given counting as 0.
void HtmlOutput::ColorTableText(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != ';')
            continue;
        // Entries past the limit are dropped, but their parts are still reset below.
        if (tables_.colors.size() < kMaxColors) {
            const bool automatic = color_parts_[0] < 0 && color_parts_[1] < 0 && color_parts_[2] < 0;
            const auto part = [&](int k) { return std::max(color_parts_[k], 0); };
            tables_.colors.push_back(automatic ? -1 : part(0) << 16 | part(1) << 8 | part(2));
        }
        color_parts_[0] = color_parts_[1] = color_parts_[2] = -1;
    }
}

// Takes the words of the font table: \f starts an entry, a family word sets its family, and
// FontTableText stores the entry when its name ends.
void HtmlOutput::FontTableWord(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter)
{
    if (!styled_)
        return;
    if (name == "u") {
        font_name_refused_ = true;  // a name of other characters than the sanitized form's
        return;
    }
    FormatWord word;
    const rtf_format::RunWordRow *run_word = nullptr;
    if (!FindFormatWord(name, packed, true, &word, &run_word))
        return;
    if (word == FormatWord::kRunWord && run_word->word == rtf_format::RunWord::kFont) {
        // With a missing or unusable number the entry is -1, and FontTableText ignores its name.
        defining_font_ =
            has_parameter && parameter >= 0 && parameter <= kMaxFontNumber ? static_cast<std::int32_t>(parameter) : -1;
        defining_family_ = FontFamily::kNone;
        font_name_.clear();
        font_name_refused_ = false;
    } else if (const std::optional<FontFamily> family = FamilyOf(word)) {
        defining_family_ = *family;
    }
}

void HtmlOutput::FontTableText(const unsigned char *begin, const unsigned char *end)
{
    if (!styled_ || defining_font_ < 0)
        return;
    for (const unsigned char *p = begin; p < end; ++p) {
        if (*p == '\r' || *p == '\n')
            continue;
        if (*p != ';') {
            // Lets one byte more than the limit in, so that SanitizedFontName sees a long name as
            // too long and refuses it, rather than taking its first 64 bytes for the name.
            if (font_name_.size() <= kMaxFontName)
                font_name_ += static_cast<char>(*p);
            continue;
        }
        // A full table takes no new numbers but still lets a known font be defined again.
        if (tables_.fonts.size() < kMaxFonts || tables_.fonts.contains(defining_font_)) {
            FontEntry &entry = tables_.fonts[defining_font_];
            // A refused name is stored empty, which still leaves the family to write as a generic
            // font.
            entry.name = font_name_refused_ ? std::string() : SanitizedFontName(font_name_);
            entry.family = defining_family_;
        }
        // Further text is ignored until the next \f starts an entry.
        defining_font_ = -1;
        looks_synced_ = false;
        return;
    }
}

// Stores the style just read and gets ready for the next one. StyleNameText calls it at the
// semicolon that ends the definition.
void HtmlOutput::EndStyleDefinition()
{
    if (defining_style_ >= 0 && (styles_.size() < kMaxStyles || styles_.contains(defining_style_))) {
        StyleDefinition &style = styles_[defining_style_];
        style = StyleDefinition{};
        style.own = looks_;
        // Marks live in state_ and not in looks_, so they are copied in separately; marks_set came
        // along with looks_.
        style.own.marks = state_.marks;
        // A style based on itself is treated as based on none.
        style.based_on = defining_based_on_ == defining_style_ ? -1 : defining_based_on_;
        style.character = defining_character_style_;
    }
    looks_.run_set = 0;
    looks_.paragraph_set = 0;
    looks_.marks_set = 0;
    // The cached style may be the one just replaced, so ParagraphStyle has to look it up again.
    paragraph_style_ = nullptr;
    paragraph_style_number_ = -1;
    defining_based_on_ = -1;
}

// A style's fields with those of the styles it is based on under them; a
// chain that loops or runs deeper than kMaxStyleChain ends there.
const HtmlOutput::Looks &HtmlOutput::ResolvedStyle(StyleDefinition &style, int depth)
{
    // resolving is 1 while a style is being worked out and 2 once resolved holds the answer.
    // Meeting a 1 therefore means the chain has come back to this style.
    if (style.resolving == 2)
        return style.resolved;
    if (style.resolving == 1 || depth >= kMaxStyleChain)
        return style.own;
    style.resolving = 1;
    Looks resolved;
    const auto base = style.based_on >= 0 ? styles_.find(style.based_on) : styles_.end();
    // A base that was not defined, or not yet, is the same as none.
    if (base != styles_.end())
        resolved = ResolvedStyle(base->second, depth + 1);
    Overlay(resolved.run, style.own.run, style.own.run_set);
    Overlay(resolved.paragraph, style.own.paragraph, style.own.paragraph_set);
    resolved.run_set |= style.own.run_set;
    resolved.paragraph_set |= style.own.paragraph_set;
    // For each mark the style itself sets, its value wins even when off: over a bold base, a style
    // with \b0 is not bold.
    resolved.marks = (resolved.marks & ~style.own.marks_set) | (style.own.marks & style.own.marks_set);
    resolved.marks_set |= style.own.marks_set;
    style.resolved = resolved;
    style.resolving = 2;
    return style.resolved;
}

// The font and size of style 0, the style of every paragraph that names
// none, are the wrapping element's, so that the text in it needs no CSS of
// its own.
void HtmlOutput::TakeNormalStyleAsDefaults()
{
    const auto normal = styles_.find(0);
    // A character style numbered 0 is not the style of paragraphs without one.
    if (normal == styles_.end() || normal->second.character)
        return;
    const Looks &style = ResolvedStyle(normal->second, 0);
    // Only what the style or its bases set is taken; otherwise the defaults known so far stand.
    if ((style.run_set & RunBit(RunProperty::kSize)) != 0 && style.run.half_points > 0)
        tables_.default_half_points = style.run.half_points;
    if ((style.run_set & RunBit(RunProperty::kFont)) != 0 && style.run.font >= 0)
        tables_.default_font = style.run.font;
    looks_synced_ = false;
}

// A paragraph style's paragraph properties become the paragraph's; its
// character properties stay a layer under the text's own (ParagraphStyle).
// A character style's become the text's own.
void HtmlOutput::ApplyStyle(std::int32_t number, bool paragraph)
{
    const auto found = styles_.find(number);
    if (found == styles_.end())
        return;
    const Looks &style = ResolvedStyle(found->second, 0);
    if (paragraph) {
        // Overwrites what the paragraph has so far, so indents and spacing given before \s yield
        // to the style, and those after it win.
        Overlay(looks_.paragraph, style.paragraph, style.paragraph_set);
        return;
    }
    Overlay(looks_.run, style.run, style.run_set);
    // Marked as set by the text, so in SyncLooks a character style outranks the style of the
    // paragraph.
    looks_.run_set |= style.run_set;
    state_.marks = (state_.marks & ~style.marks_set) | (style.marks & style.marks_set);
    looks_.marks_set |= style.marks_set;
}

// Returns the resolved style of the current paragraph, or null if it is not defined. The last
// answer is kept by number, as SyncLooks asks at every sync.
const HtmlOutput::Looks *HtmlOutput::ParagraphStyle()
{
    if (state_.style != paragraph_style_number_) {
        paragraph_style_number_ = state_.style;
        const auto found = styles_.find(state_.style);
        paragraph_style_ = found == styles_.end() ? nullptr : &ResolvedStyle(found->second, 0);
    }
    return paragraph_style_;
}

// A bullet level's character, read from its \leveltext after the length
// byte: the browser's disc, circle or square where it is one of those.
void HtmlOutput::EndLevelText()
{
    if (defining_level_ < 0 || defining_level_ >= kMaxListDepth)
        return;
    LevelLook &level = defining_list_look_.levels[defining_level_];
    // Only a level already known to be a bullet is refined, so its \levelnfc has to come before
    // the text.
    if (level.marker != ListMarker::kDisc || level_text_.empty())
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(level_text_.data());
    const auto *end = p + level_text_.size();
    // The length byte arrives as text like the rest and may have been encoded in more than one
    // byte. At least one byte is skipped, whatever the sequence length says.
    const std::size_t length_byte = std::max<std::size_t>(rtf_common::Utf8SequenceLength(p, end), 1);
    p += length_byte;
    // The code point of the sequence at p (the escapes and \u of a level
    // text give at most three bytes).
    char32_t bullet = p < end ? *p : 0;
    const std::size_t sequence = p < end ? rtf_common::Utf8SequenceLength(p, end) : 0;
    // Joins the payload bits of a sequence: E2 97 8B gives 0x2000 + 0x5C0 + 0xB = 0x25CB, a white
    // circle.
    if (sequence == 2)
        bullet = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    else if (sequence == 3)
        bullet = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    switch (bullet) {
    case U'o':
    case 0x25CB:
    case 0x25E6:
        level.marker = ListMarker::kCircle;
        break;
    case 0x25AA:
    case 0x25A0:
    case 0x00A7:  // Wingdings' square
    // The same character as above, in the private-use range where symbol fonts put their
    // characters.
    case 0xF0A7:
        level.marker = ListMarker::kSquare;
        break;
    default:
        break;
    }
}

void HtmlOutput::EndList()
{
    // Without an id no override could refer to the list, so it is dropped.
    if (!defining_list_named_)
        return;
    level_kinds_.Set(defining_list_, defining_levels_);
    // A list past the limit keeps its kinds, so it is still shown as a list, but has no markers,
    // starts or indents of its own.
    if (styled_ && (list_looks_.Size() < kMaxLists || list_looks_.Find(defining_list_) != nullptr))
        list_looks_.Set(defining_list_, defining_list_look_);
    defining_list_named_ = false;
}

// The body's \ls0 and below name no list.
void HtmlOutput::EndListOverride()
{
    if (defining_override_ > 0)
        list_of_override_.Set(defining_override_, defining_override_list_);
    defining_override_ = 0;
}

// Follows the same two steps as KindsOf, but returns null for an unknown list. The level is not
// checked here and must be below kMaxListDepth, as the clamp on \ilvl ensures.
const HtmlOutput::LevelLook *HtmlOutput::LevelLookOf(std::int32_t list, int level) const
{
    const std::int32_t *list_id = list_of_override_.Find(list);
    const ListLook *look = list_id == nullptr ? nullptr : list_looks_.Find(*list_id);
    return look == nullptr ? nullptr : &look->levels[level];
}

// Text after the last control word or group may still be pending, with nothing else left to flush
// it.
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
// Checks at compile time that the output still matches the reader's concept, so a changed
// signature fails the build here.
static_assert(rtf_text::ReadsFormatting<LocalHtmlOutput>);

}  // namespace

// Reads the input once and writes to a writer that stays the caller's. Returns false when the
// reader does not complete or the writer was interrupted; the writer may then already have
// received part of the document. In the first case pending text is not flushed.
bool RenderRtf(const unsigned char *begin, const unsigned char *end, HtmlWriter &writer,
               const RtfReaderOptions &options, bool styled)
{
    LocalHtmlOutput output(writer, styled);
    if (!rtf_text::Reader<LocalHtmlOutput>(begin, end, output, options).Run())
        return false;
    output.Finish();
    return !writer.Interrupted();
}

}  // namespace rtf_html
