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

#include "html_keywords.h"
#include "html_writer.h"
#include "picture_reader.h"
#include "reader_output.h"
#include "reader_types.h"

namespace rtf_html {

class HtmlOutput {
public:
    explicit HtmlOutput(HtmlWriter &writer) : writer_(writer) {}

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
    };

    struct LevelKinds {
        std::uint16_t numbered = 0;
        std::uint16_t unnumbered = 0;  // levels with no number nor bullet: not shown as a list
    };
    struct Field {
        std::string instruction;
        std::int32_t link = -2;  // -2 until the result begins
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
    void FinishPicture();
    void ParagraphDefaults();
    rtf_text::WordOutcome Destination(FormatWord word);
    rtf_text::WordOutcome CharacterWord(FormatWord word, std::int64_t parameter, bool has_parameter);
    rtf_text::WordOutcome ParagraphWord(FormatWord word, std::int64_t parameter, bool has_parameter);
    rtf_text::WordOutcome TableWord(FormatWord word, std::int64_t parameter);
    rtf_text::WordOutcome ListTableWord(FormatWord word, std::int64_t parameter);
    rtf_text::WordOutcome PictureWord(rtf_picture::PictureWord word, std::int64_t parameter);
    void Mark(unsigned mark, bool on);
    void Numbered(Numbering numbering, int level);

    HtmlWriter &writer_;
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
    rtf_picture::PictureReader picture_;
    bool in_picture_ = false;
    unsigned pending_merge_ = 0;

    // The stylesheet: the heading level of each style number (0: none).
    std::vector<std::uint8_t> style_headings_;
    std::int32_t defining_style_ = 0;
    std::string style_name_;
    // The list table: which levels of each \listid are numbered, and the
    // \listid of each \ls.
    std::unordered_map<std::int32_t, LevelKinds> level_kinds_;
    std::unordered_map<std::int32_t, std::int32_t> list_of_override_;
    std::int32_t defining_list_ = 0;
    LevelKinds defining_levels_;
    int defining_level_ = -1;
    std::int32_t defining_override_list_ = 0;
};

// Reads the RTF document from begin (its opening brace) to end into the
// writer; false when the interrupt check stopped it.
bool RenderRtf(const unsigned char *begin, const unsigned char *end, HtmlWriter &writer,
               const RtfReaderOptions &options);

}  // namespace rtf_html
