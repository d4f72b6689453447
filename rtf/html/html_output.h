// The reader's output for HTML: keeps the formatting that each RTF group
// saves and restores, reads the stylesheet, the list tables, field
// instructions and pictures, and hands content and structure to HtmlWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtf/format/number_map.h"
#include "rtf/format/run_words.h"
#include "rtf/html/html_keywords.h"
#include "rtf/html/html_look.h"
#include "rtf/html/html_writer.h"
#include "rtf/picture/picture_reader.h"
#include "rtf/text/reader_output.h"
#include "rtf/text/reader_types.h"

namespace rtf_html {

class HtmlOutput {
public:
    // `styled` adds the document's look (html_look.h) to the structure.
    HtmlOutput(HtmlWriter &writer, bool styled) : writer_(writer), styled_(styled) { writer_.SetStyled(styled); }

    // The reader's side.
    bool Cut() const noexcept { return writer_.Full(); }
    // The reader may write text straight into the pending text, which is
    // escaped when it goes to the writer.
    struct DirectRoom {
        char *out;
        std::size_t characters;
    };
    DirectRoom Reserve() noexcept
    {
        if (state_.capture != Capture::kText)
            return {nullptr, 0};
        return {pending_ + pending_length_, (kPendingSize - pending_length_) / 4};
    }
    void Commit(char *out, std::size_t) noexcept { pending_length_ = static_cast<std::size_t>(out - pending_); }
    void Ascii(const char *text, std::size_t length) { Deliver(text, length); }
    void Utf8(const char *bytes, std::size_t length) { Deliver(bytes, length); }
    void Mapped(const char (&utf8)[4], std::size_t length) { Deliver(utf8, length); }
    void CodePoint(char32_t code_point);
    void LineBreak();  // \par, \sect, \page
    void CellEnd();
    void RowEnd();
    void OpenGroup();
    void CloseGroup();
    void Binary(const unsigned char *data, std::size_t length);
    // The font table, which the reader keeps to itself otherwise.
    void FontTableText(const unsigned char *begin, const unsigned char *end);
    void FontTableOther() { font_name_refused_ = true; }
    void FontTableWord(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter);
    rtf_text::WordOutcome Word(std::string_view name, std::uint64_t packed, std::int64_t parameter, bool has_parameter,
                               bool after_star);
    void Finish();

private:
    // Where a group's text goes.
    enum class Capture : std::uint8_t {
        kText,
        kInstruction,
        kStylesheet,
        kListTable,
        kListOverrides,
        kPicture,
        kColorTable,
        kDefaultCharacter,
        kDefaultParagraph,
        kLevelText,
        kIgnore
    };
    enum Numbering : std::uint8_t { kNoNumbering, kBulletNumbering, kBodyNumbering };

    struct GroupFormat {
        unsigned marks = 0;
        std::int32_t link = -1;
        Capture capture = Capture::kText;
        Align align = Align::kLeft;
        std::int8_t outline = -1;
        std::uint8_t list_level = 0;
        Numbering numbering = kNoNumbering;
        std::uint8_t numbering_level = 0;
        bool in_table = false;
        std::uint8_t table_depth = 0;
        std::int32_t style = 0;
        std::int32_t list = 0;  // \ls
        // What this group started, finished when it closes.
        bool starts_field = false;
        bool starts_footnote = false;
        bool starts_picture = false;
        bool starts_list = false;           // a \list of the list table
        bool starts_list_override = false;  // a \listoverride of its table
    };

    struct LevelKinds {
        std::uint16_t numbered = 0;
        std::uint16_t unnumbered = 0;  // levels with no number nor bullet: not shown as a list
    };
    struct Field {
        std::string instruction;
        std::int32_t link = -2;  // -2 until the result begins
    };

    // What the styled rendering keeps of each group, beside GroupFormat:
    // the look, and in a style definition which of its fields were set.
    struct Looks {
        RunLook run;
        ParagraphLook paragraph;
        std::uint32_t run_set = 0;
        std::uint32_t paragraph_set = 0;
        unsigned marks = 0;  // the inline marks a style sets (marks_set) on or off
        unsigned marks_set = 0;
    };
    // What the styled rendering keeps of a list level: its marker, first
    // number and left indent (twips).
    struct LevelLook {
        ListMarker marker = ListMarker::kDefault;
        std::int32_t start = 1;
        std::int32_t indent = INT32_MIN;
    };
    struct ListLook {
        LevelLook levels[kMaxListDepth];
    };
    struct StyleDefinition {
        Looks own;
        Looks resolved;  // with what its \sbasedon chain gives
        std::int32_t based_on = -1;
        bool character = false;      // \cs rather than \s
        std::uint8_t resolving = 0;  // 0: not yet, 1: under way, 2: done
    };

    // Text for the writer gathers here until anything else happens, so that
    // the writer takes it in pieces rather than a character at a time.
    void Deliver(const char *text, std::size_t length)
    {
        if (state_.capture == Capture::kText && length <= kPendingSize - pending_length_) {
            std::memcpy(pending_ + pending_length_, text, length);
            pending_length_ += length;
            return;
        }
        DeliverSlowly(text, length);
    }
    void DeliverSlowly(const char *text, std::size_t length);
    void FlushText()
    {
        if (pending_length_ == 0)
            return;
        if (!synced_)
            Sync();
        writer_.Text(pending_, pending_length_, true);
        pending_length_ = 0;
    }
    void Sync();
    BlockFormat CurrentBlock() const;
    int TableDepth() const;
    // Whether a level of a list (\ls) is numbered, and whether it is shown
    // as a list at all.
    LevelKinds KindsOf(std::int32_t list) const;
    void StyleNameText(const char *text, std::size_t length);
    bool DefiningParagraphStyle() const noexcept { return defining_style_ >= 0 && !defining_character_style_; }
    bool Shown(rtf_picture::PictureKind kind) const;
    void FinishPicture();
    void ParagraphDefaults();
    rtf_text::WordOutcome Destination(FormatWord word, bool after_star);
    rtf_text::WordOutcome CharacterWord(FormatWord word, std::int64_t parameter, bool has_parameter);
    rtf_text::WordOutcome ParagraphWord(FormatWord word, std::int64_t parameter, bool has_parameter);
    rtf_text::WordOutcome TableWord(FormatWord word, std::int64_t parameter);
    rtf_text::WordOutcome ListTableWord(FormatWord word, std::int64_t parameter);
    rtf_text::WordOutcome PictureWord(rtf_picture::PictureWord word, std::int64_t parameter);
    void Mark(unsigned mark, bool on);
    void Numbered(Numbering numbering, int level);
    rtf_text::WordOutcome RunWord(const rtf_format::RunWordRow &word, std::int64_t parameter, bool has_parameter);
    rtf_text::WordOutcome StyledWord(FormatWord word, std::int64_t parameter, bool has_parameter);
    void ColorTableText(const char *text, std::size_t length);
    void EndStyleDefinition();
    const Looks &ResolvedStyle(StyleDefinition &style, int depth);
    void ApplyStyle(std::int32_t number, bool paragraph);
    void TakeNormalStyleAsDefaults();
    void EndLevelText();
    void EndList();
    void EndListOverride();
    const LevelLook *LevelLookOf(std::int32_t list, int level) const;
    void SyncLooks(const BlockFormat &block);
    const Looks *ParagraphStyle();
    unsigned EffectiveMarks(const RunLook &run, unsigned marks) const;

    HtmlWriter &writer_;
    const bool styled_;
    // Whether the writer has the formatting of the text that follows: false
    // once a word or a group changes it, until Sync.
    bool synced_ = false;

    static constexpr std::size_t kPendingSize = 4096;
    char pending_[kPendingSize + 16] = {};  // the end padded for the writer's block scan
    std::size_t pending_length_ = 0;

    GroupFormat state_;
    std::vector<GroupFormat> saved_;

    std::vector<Field> fields_;
    bool in_footnote_ = false;
    // The writer's stop check for work the writer does not count itself: a
    // picture's copy, a bitmap's conversion.
    const RtfReaderInterruptCheck writer_stop_{
        [](void *writer) { return static_cast<HtmlWriter *>(writer)->PollWork(std::size_t{1} << 20); }, &writer_};
    rtf_picture::PictureReader picture_{writer_stop_};
    bool in_picture_ = false;
    // The last kind word of the picture that names a kind shown: a kind not
    // shown named after the data ends the data, and what was read stays
    // that kind.
    rtf_picture::PictureKind shown_kind_ = rtf_picture::PictureKind::kUnknown;
    unsigned pending_merge_ = 0;

    // The stylesheet: the heading level of each paragraph style number (0:
    // none), and the entry being read: its style number (0 where it names
    // none, -1 where it is of no style kept: a section or table style, a
    // number out of range) and whether it is a character style.
    std::vector<std::uint8_t> style_headings_;
    std::int32_t defining_style_ = 0;
    bool defining_character_style_ = false;
    std::string style_name_;
    // The list table: which levels of each \listid are numbered, and the
    // \listid of each \ls. A list and an override are entered when the
    // group of their \list or \listoverride closes, by the last \listid
    // and \ls it named.
    rtf_format::NumberMap<LevelKinds> level_kinds_;
    rtf_format::NumberMap<std::int32_t> list_of_override_;
    std::int32_t defining_list_ = 0;
    bool defining_list_named_ = false;
    LevelKinds defining_levels_;
    int defining_level_ = -1;
    std::int32_t defining_override_ = 0;  // its \ls; 0 until named
    std::int32_t defining_override_list_ = 0;

    // The styled rendering's state: the look of the current group and the
    // saved ones (kept apart from GroupFormat, which the plain rendering
    // copies at every group), the tables, styles and document defaults,
    // and the CSS last written for a run and a paragraph.
    Looks looks_;
    std::vector<Looks> saved_looks_;
    DocumentTables tables_;
    ParagraphLook default_paragraph_;
    std::unordered_map<std::int32_t, StyleDefinition> styles_;
    // The row definition being read: its cell's look, which border the
    // border words describe (-1: none), and the row's gap, left edge and
    // whether it is a header row.
    CellLook defining_cell_;
    int defining_border_ = -1;
    std::int32_t row_gap_ = 0;
    std::int32_t row_left_ = 0;
    bool header_row_ = false;
    std::string cell_css_;
    rtf_format::NumberMap<ListLook> list_looks_;  // by \listid
    ListLook defining_list_look_;
    std::string level_text_;
    const Looks *paragraph_style_ = nullptr;  // the resolved style of paragraph_style_number_
    std::int32_t paragraph_style_number_ = -1;
    std::int32_t defining_based_on_ = -1;
    std::int32_t defining_font_ = -1;
    FontFamily defining_family_ = FontFamily::kNone;
    std::string font_name_;
    bool font_name_refused_ = false;
    std::int32_t color_parts_[3] = {-1, -1, -1};
    bool looks_synced_ = false;
    struct RunCss {
        RunLook run;
        bool underlined = false;
        std::string css;
    };
    static constexpr std::size_t kRunCssKept = 8;
    RunCss run_css_[kRunCssKept];
    std::size_t run_css_count_ = 0;
    std::size_t run_css_next_ = 0;
    std::size_t run_css_last_ = 0;
    ParagraphLook synced_paragraph_;
    ParagraphKind synced_kind_ = ParagraphKind::kParagraph;
    std::string block_css_;
    std::string document_css_;
};

// Reads the RTF document from begin (its opening brace) to end into the
// writer; false when the interrupt check stopped it.
bool RenderRtf(const unsigned char *begin, const unsigned char *end, HtmlWriter &writer,
               const RtfReaderOptions &options, bool styled);

}  // namespace rtf_html
