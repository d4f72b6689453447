// The reader of RTF documents that the text extractor, the HTML renderer
// and the info collector share: tokenizer, \uN and \ucN, code pages and
// double-byte characters, special characters, fields, hidden text, skipped
// destinations and the interrupt check, for an output of reader_output.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "rtf/common/hex_digits.h"
#include "rtf/common/utf8.h"
#include "rtf/text/copy_bytes.h"
#include "rtf/text/font_code_pages.h"
#include "rtf/text/interrupt_poll.h"
#include "rtf/text/pending_lead_byte.h"
#include "rtf/text/reader_output.h"
#include "rtf/text/reader_types.h"
#include "rtf/text/text_codepage.h"
#include "rtf/text/text_control_word.h"
#include "rtf/text/text_keywords.h"
#include "rtf/text/text_scan.h"
#include "rtf/text/utf16_pairing.h"

namespace rtf_text {

using rtf_common::HexDigitValue;
using rtf_common::IsAsciiLetter;
using rtf_common::kReplacementCharacter;
using rtf_common::Utf8SequenceLength;

inline bool IsDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

template <ReadsText Output>
class Reader {
    enum class Destination : std::uint8_t { kText, kSkip, kFontTable };

    // What a group saves at its opening brace and gets back at its closing one.
    struct GroupState {
        std::int32_t font = -1;  // -1 until \f selects one: the default font
        std::uint32_t unicode_skip_count = 1;
        Destination destination = Destination::kText;
        bool hidden = false;
        bool in_unicode_alternates = false;
    };

    // Deeper groups are still counted, but share the state of the deepest
    // saved one, so that a document of nothing but braces needs bounded memory.
    static constexpr std::size_t kMaxSavedGroups = 4096;
    static constexpr std::int64_t kMaxFontNumber = 32767;
    static constexpr std::int64_t kMaxUnicodeSkipCount = 1 << 16;

public:
    Reader(const unsigned char *begin, const unsigned char *end, Output &sink, const RtfReaderOptions &options)
        : p_(begin), end_(end), sink_(sink), poll_(options.interrupt, begin, end),
          code_pages_(options.code_pages != nullptr ? *options.code_pages : ProcessCodePages()),
          raw_bytes_are_text_(options.input == RtfInputForm::kText)
    {
        saved_.reserve(32);
    }

    // Reads the document; the exceptions that can leave (std::bad_alloc, or
    // whatever a faulty host callback throws) are caught by RtfToText.
    // Returns false when the interrupt check stopped it.
    bool Run()
    {
        for (;;) {
            const unsigned char *const slice_end = poll_.SliceEnd();
            while (p_ < slice_end && !ended_ && !sink_.Cut())
                Step();
            if (p_ >= end_ || ended_ || sink_.Cut())
                break;
            if (poll_.Poll(p_))
                return false;
        }
        FlushLeadByte();
        // The text being read ends with its waiting half. One set aside
        // around a destination that the document left open is dropped: the
        // output is still inside the destination, which the half is none of.
        utf16_.Flush(sink_);
        return !poll_.Interrupted();
    }

private:
    void Step()
    {
        switch (kByteClasses[*p_]) {
        case kTextByte:
            if (!PlainText())
                TextRun();
            break;
        case kIgnoredByte:
            ++p_;
            break;
        case kOpenBrace:
            OpenGroup();
            break;
        case kCloseBrace:
            CloseGroup();
            break;
        case kBackslash:
            if (!(end_ - p_ >= 4 && p_[1] == '\'' && PlainText()))
                Backslash();
            break;
        case kHighByte:
            if (!PlainText())
                HighByte();
            break;
        }
    }

    // The output, for text: a high surrogate that waited in vain goes first.
    Output &Text()
    {
        if (utf16_.Waiting()) [[unlikely]]
            utf16_.Flush(sink_);
        return sink_;
    }

    // A lead byte that no trail byte followed is a replacement character.
    void FlushLeadByte()
    {
        if (lead_.Waiting())
            lead_.Flush(Text());
    }

    bool Emitting() const { return state_.destination == Destination::kText && !state_.hidden; }

    const CodePageDecoder &CurrentDecoder() { return code_pages_.Decoder(state_.font); }

    // Whether a raw byte from 0x80 up that starts a well-formed UTF-8 sequence
    // is taken as the character it encodes rather than as a code-page byte.
    bool RawUtf8IsText() { return raw_bytes_are_text_ || !code_pages_.Declared(state_.font); }

    // Ordinary text: ASCII runs, raw bytes and \'hh escapes that stand for a
    // character of their own or, in a double-byte page, a lead byte with its
    // trail, taken in one loop with the write position and the character
    // budget in registers. Stops at anything else, leaving it to the general
    // reader, and at the end of the interrupt slice. Returns false when it
    // took nothing.
    bool PlainText()
    {
        if (fallback_left_ != 0 || lead_.Waiting() || !Emitting())
            return false;
        const auto room = Text().Reserve();
        if (room.characters == 0)
            return false;
        const CodePageDecoder *decoder = nullptr;
        int raw_utf8 = -1;  // RawUtf8IsText(), asked when first needed
        const unsigned char *p = p_;
        const unsigned char *const end = end_;
        const unsigned char *const slice_end = poll_.SliceEnd();
        char *out = room.out;
        std::size_t left = room.characters;
        while (p < slice_end) {
            const ByteClass byte_class = kByteClasses[*p];
            if (byte_class == kTextByte) {
                if (slice_end - p >= 2 && kByteClasses[p[1]] == kTextByte) {
                    const auto run = static_cast<std::size_t>(FindTextRunEnd(p + 2, slice_end) - p);
                    const std::size_t take = run < left ? run : left;
                    CopyBytes(out, reinterpret_cast<const char *>(p), take);
                    out += take;
                    p += take;
                    left -= take;
                } else {
                    *out++ = static_cast<char>(*p++);
                    --left;
                }
            } else if (byte_class == kIgnoredByte) {
                ++p;
                continue;
            } else if (byte_class == kBackslash) {
                const CodePageByte escaped = EscapedByteAt(p, end);
                if (escaped.length == 0 || !TakeCodePageByte<4>(escaped.byte, decoder, p, end, out))
                    break;
                --left;
            } else if (byte_class == kHighByte) {
                if (raw_utf8 < 0)
                    raw_utf8 = RawUtf8IsText() ? 1 : 0;
                const std::size_t sequence = raw_utf8 != 0 ? Utf8SequenceLength(p, end) : 0;
                if (sequence != 0) {
                    CopyBytes(out, reinterpret_cast<const char *>(p), sequence);
                    out += sequence;
                    p += sequence;
                } else if (!TakeCodePageByte<1>(*p, decoder, p, end, out)) {
                    break;
                }
                --left;
            } else {
                break;
            }
            if (left == 0)
                break;
        }
        const bool progressed = p != p_;
        p_ = p;
        sink_.Commit(out, room.characters - left);
        return progressed;
    }

    // A byte of text in the code page and the bytes of input it took; a
    // length of 0 for none.
    struct CodePageByte {
        unsigned char byte;
        std::size_t length;
    };
    // The byte of a complete \'hh escape at p (a backslash) other than \'00,
    // which the fast loop leaves to the general reader.
    static CodePageByte EscapedByteAt(const unsigned char *p, const unsigned char *end)
    {
        if (end - p < 4 || p[1] != '\'')
            return {0, 0};
        const int high = HexDigitValue(p[2]);
        const int low = HexDigitValue(p[3]);
        if ((high | low) <= 0)
            return {0, 0};  // not two hex digits, or the zero byte
        return {static_cast<unsigned char>(high << 4 | low), 4};
    }

    // Writes at out the character of a code-page byte, read from the
    // kInputLength bytes at p (raw or escaped), and moves both on; false, moving
    // nothing, for a lead byte whose pair the fast loop leaves to the general
    // reader. Inlined into each of the fast loop's arms, so that p and out
    // stay in registers and the length is a constant.
    template <std::size_t kInputLength>
    [[gnu::always_inline]] bool TakeCodePageByte(unsigned char byte, const CodePageDecoder *&decoder,
                                                 const unsigned char *&p, const unsigned char *end, char *&out)
    {
        if (decoder == nullptr)
            decoder = &CurrentDecoder();
        const ByteMapping &mapping = decoder->Map(byte);
        if (mapping.kind == ByteMapping::kCharacter) {
            std::memcpy(out, mapping.utf8, sizeof mapping.utf8);
            out += mapping.length;
            p += kInputLength;
            return true;
        }
        const Pair pair = PairAfterLead(*decoder, mapping, byte, p + kInputLength, end);
        if (pair.mapping == nullptr)
            return false;
        std::memcpy(out, pair.mapping->utf8, 4);
        out += pair.mapping->length;
        p += kInputLength + pair.trail_length;
        return true;
    }

    // A lead byte with the trail byte that follows it at p, as the general
    // reader would take them, for a character of at most four UTF-8 bytes:
    // the trail is a \'hh escape other than \'00 or a raw byte other than
    // markup, CR and LF. No mapping when it is anything else.
    struct Pair {
        const PairMapping *mapping;
        std::size_t trail_length;
    };
    [[gnu::noinline]] static Pair PairAfterLead(const CodePageDecoder &decoder, const ByteMapping &lead_mapping,
                                                unsigned char lead, const unsigned char *p, const unsigned char *end)
    {
        if (lead_mapping.kind != ByteMapping::kLeadByte || p == end)
            return {nullptr, 0};
        CodePageByte trail{*p, 1};
        const ByteClass byte_class = kByteClasses[*p];
        if (byte_class == kBackslash) {
            trail = EscapedByteAt(p, end);
            if (trail.length == 0)
                return {nullptr, 0};
        } else if (byte_class != kTextByte && byte_class != kHighByte) {
            return {nullptr, 0};
        }
        const PairMapping &pair = decoder.Pair(lead, trail.byte);
        if (pair.kind != PairMapping::kCharacter || pair.length > 4)
            return {nullptr, 0};
        return {&pair, trail.length};
    }

    // Text that is not emitted and counts no fallback ends only at markup;
    // an output that reads the font table's names is handed them.
    void SkipDroppedText()
    {
        const unsigned char *const run_end = FindMarkup(p_ + 1, poll_.SliceEnd());
        if constexpr (ReadsFontTable<Output>) {
            if (state_.destination == Destination::kFontTable)
                sink_.FontTableText(p_, run_end);
        }
        p_ = run_end;
    }

    void TextRun()
    {
        if (fallback_left_ > 0) {
            --fallback_left_;
            ++p_;
            return;
        }
        if (!Emitting()) {
            SkipDroppedText();
            return;
        }
        if (lead_.Waiting()) {
            DecodeByte(*p_++);  // the trail byte of a double-byte character
            return;
        }
        const unsigned char *run_end = FindTextRunEnd(p_ + 1, poll_.SliceEnd());
        Text().Ascii(reinterpret_cast<const char *>(p_), static_cast<std::size_t>(run_end - p_));
        p_ = run_end;
    }

    // A raw byte from 0x80 up: a well-formed UTF-8 sequence where RawUtf8IsText
    // says so, otherwise a byte of the code page.
    void HighByte()
    {
        if (fallback_left_ == 0 && !Emitting()) {
            SkipDroppedText();
            return;
        }
        const std::size_t sequence = RawUtf8IsText() ? Utf8SequenceLength(p_, end_) : 0;
        if (fallback_left_ > 0) {
            --fallback_left_;
            p_ += sequence != 0 ? sequence : 1;
            return;
        }
        if (!lead_.Waiting() && sequence != 0) {
            Text().Utf8(reinterpret_cast<const char *>(p_), sequence);
            p_ += sequence;
            return;
        }
        DecodeByte(*p_++);
    }

    void OpenGroup()
    {
        ++p_;
        FlushLeadByte();
        fallback_left_ = 0;
        if (saved_.size() < kMaxSavedGroups) {
            saved_.push_back(state_);
            if constexpr (ReadsFormatting<Output>)
                sink_.OpenGroup();
        } else {
            ++unsaved_depth_;
        }
    }

    void CloseGroup()
    {
        ++p_;
        FlushLeadByte();
        fallback_left_ = 0;
        if (unsaved_depth_ > 0) {
            --unsaved_depth_;
            return;
        }
        if (saved_.empty()) {
            ended_ = true;
            return;
        }
        if constexpr (ReadsFormatting<Output>) {
            if (!set_aside_.empty() && set_aside_.back().depth == saved_.size()) {
                // The destination's own half stays in it; the text around
                // takes up its waiting one again.
                utf16_.Flush(sink_);
                utf16_ = set_aside_.back().pairing;
                set_aside_.pop_back();
            }
        }
        state_ = saved_.back();
        saved_.pop_back();
        if constexpr (ReadsFormatting<Output>)
            sink_.CloseGroup();
        code_pages_.Changed();  // the font may have changed back
        // The document's own group has closed: what follows is not part of it.
        if (saved_.empty())
            ended_ = true;
    }

    // A complete \'xx, the commonest escape of all, is read here in one step.
    void Backslash()
    {
        if (end_ - p_ >= 4 && p_[1] == '\'') {
            const int high = HexDigitValue(p_[2]);
            const int low = HexDigitValue(p_[3]);
            if ((high | low) >= 0) {
                p_ += 4;
                HexByte(static_cast<unsigned char>(high << 4 | low));
                return;
            }
        }
        ControlSequence();
    }

    void ControlSequence()
    {
        if (p_ + 1 == end_) {
            p_ = end_;
            return;
        }
        if (IsAsciiLetter(p_[1])) {
            ControlWord();
        } else {
            ControlSymbol();
        }
    }

    // The end of the run of bytes that `accept` takes from p on, asking about
    // interrupts on the way: one control word may be the whole input. An
    // interrupted scan ends early; its result no longer matters.
    template <typename Accept>
    const unsigned char *LongRunEnd(const unsigned char *p, Accept accept)
    {
        for (;;) {
            const unsigned char *slice_end = poll_.SliceEnd();
            while (p < slice_end && accept(*p))
                ++p;
            if (p < slice_end || p == end_ || poll_.Poll(p))
                return p;
        }
    }

    void ControlWord()
    {
        // The letters past the seventeenth are only counted, a slice at a time.
        const unsigned char *letters_end = end_ - (p_ + 1) > 17 ? p_ + 18 : end_;
        const ControlWordLetters letters = ScanControlWordLetters(p_ + 1, letters_end);
        const unsigned char *cursor = letters.end;
        if (cursor == letters_end)
            cursor = LongRunEnd(cursor, IsAsciiLetter);
        const std::string_view name(reinterpret_cast<const char *>(p_ + 1), static_cast<std::size_t>(cursor - p_ - 1));
        bool negative = false;
        if (cursor + 1 < end_ && *cursor == '-' && IsDigit(cursor[1])) {
            negative = true;
            ++cursor;
        }
        const unsigned char *const digits = cursor;
        std::int64_t parameter = 0;
        for (;;) {
            const unsigned char *const slice_end = poll_.SliceEnd();
            for (; cursor < slice_end && IsDigit(*cursor); ++cursor) {
                if (parameter <= INT32_MAX)
                    parameter = parameter * 10 + (*cursor - '0');
            }
            if (cursor < slice_end || cursor == end_ || poll_.Poll(cursor))
                break;
        }
        const bool has_parameter = cursor != digits;
        if (negative)
            parameter = -parameter;
        parameter = std::clamp<std::int64_t>(parameter, INT32_MIN, INT32_MAX);
        if (cursor < end_ && *cursor == ' ')
            ++cursor;
        p_ = cursor;

        const Keyword *keyword = FindKeyword(name, letters.packed);
        if (keyword != nullptr && keyword->action == KeywordAction::kBinary) {
            if constexpr (ReadsFormatting<Output>) {
                if (fallback_left_ == 0 && Emitting())
                    sink_.Binary(p_, BinaryLength(has_parameter ? parameter : 0));
            }
            SkipBinary(has_parameter ? parameter : 0);
            return;
        }
        if (fallback_left_ > 0) {
            --fallback_left_;
            return;
        }
        const bool after_star = star_pending_;
        star_pending_ = false;
        FlushLeadByte();
        if constexpr (ReadsFontTable<Output>) {
            if (state_.destination == Destination::kFontTable && !after_star)
                sink_.FontTableWord(name, letters.packed, parameter, has_parameter);
        }
        if constexpr (ReadsFormatting<Output>) {
            if (state_.destination == Destination::kText) {
                switch (sink_.Word(name, letters.packed, parameter, has_parameter, after_star)) {
                case WordOutcome::kNotMine:
                    break;
                case WordOutcome::kHandled:
                    return;
                case WordOutcome::kReadDestination:
                    if (SkippedAsText(keyword, after_star))
                        SetPairingAside();
                    return;
                case WordOutcome::kSkipDestination:
                    state_.destination = Destination::kSkip;
                    return;
                }
            }
        }
        if (OptionalDestination(keyword, after_star)) {
            // Its text is never document text.
            state_.destination = Destination::kSkip;
            return;
        }
        if (keyword != nullptr)
            Dispatch(*keyword, parameter, has_parameter);
    }

    // A word after \* begins an optional destination, but for \ud.
    static bool OptionalDestination(const Keyword *keyword, bool after_star)
    {
        return after_star && (keyword == nullptr || keyword->action != KeywordAction::kUnicodeText);
    }

    // Whether the document's text skips the destination that a word begins:
    // an optional one, or a group of kSkipGroup.
    static bool SkippedAsText(const Keyword *keyword, bool after_star)
    {
        return OptionalDestination(keyword, after_star) ||
               (keyword != nullptr && keyword->action == KeywordAction::kSkipGroup);
    }

    // A destination that the output reads and the document's text skips (a
    // field instruction, a picture, a table, a footnote, the info group)
    // pairs the halves of its own text: a half that waits in the text around
    // it is set aside until the group closes, so that it pairs, or stands
    // alone, as it does in an output that skips the destination.
    void SetPairingAside()
    {
        if (!set_aside_.empty() && set_aside_.back().depth == saved_.size())
            return;  // the group's text is apart already
        set_aside_.push_back({saved_.size(), std::exchange(utf16_, Utf16Pairing{})});
    }

    void Dispatch(const Keyword &keyword, std::int64_t parameter, bool has_parameter)
    {
        if (keyword.chooses_code_page)
            code_pages_.Changed();
        switch (keyword.action) {
        case KeywordAction::kCharacter:
            if (Emitting())
                Text().CodePoint(keyword.value);
            break;
        case KeywordAction::kLineBreak:
            if (Emitting())
                Text().LineBreak();
            break;
        case KeywordAction::kCellEnd:
            if (Emitting())
                Text().CellEnd();
            break;
        case KeywordAction::kRowEnd:
            if (Emitting())
                Text().RowEnd();
            break;
        case KeywordAction::kSkipGroup:
            state_.destination = Destination::kSkip;
            break;
        case KeywordAction::kFontTable:
            if (state_.destination == Destination::kText)
                state_.destination = Destination::kFontTable;
            break;
        case KeywordAction::kUnicode:
            if (!has_parameter)
                break;
            if (Emitting()) {
                const std::int64_t unit = parameter < 0 ? parameter + 0x10000 : parameter;
                utf16_.Unit(unit >= 0 && unit <= 0xFFFF ? static_cast<char32_t>(unit) : kReplacementCharacter, sink_);
            }
            fallback_left_ = state_.unicode_skip_count;
            break;
        case KeywordAction::kUnicodeSkipCount:
            state_.unicode_skip_count = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(has_parameter ? parameter : 1, 0, kMaxUnicodeSkipCount));
            break;
        case KeywordAction::kBinary:
            break;  // handled before the fallback count
        case KeywordAction::kHidden:
            state_.hidden = !has_parameter || parameter != 0;
            break;
        case KeywordAction::kPlain:
            state_.hidden = false;
            state_.font = -1;
            break;
        case KeywordAction::kFont:
            if (!has_parameter || parameter < 0 || parameter > kMaxFontNumber)
                break;
            if (state_.destination == Destination::kFontTable) {
                code_pages_.DefineFont(static_cast<std::int32_t>(parameter));
            } else {
                state_.font = static_cast<std::int32_t>(parameter);
            }
            break;
        case KeywordAction::kDefaultFont:
            if (has_parameter && parameter >= 0 && parameter <= kMaxFontNumber) {
                code_pages_.SetDefaultFont(static_cast<std::int32_t>(parameter));
            }
            break;
        case KeywordAction::kDocumentCodePage:
            if (has_parameter && parameter > 0 && parameter <= 0xFFFF) {
                code_pages_.SetDocumentPage(static_cast<int>(parameter), true);
            }
            break;
        case KeywordAction::kFixedCodePage:
            // \ansi names the page every document is assumed to have.
            code_pages_.SetDocumentPage(static_cast<int>(keyword.value), keyword.value != kWindowsLatin1CodePage);
            break;
        case KeywordAction::kFontCharset:
            if (state_.destination == Destination::kFontTable) {
                code_pages_.SetDefiningFontPage(CodePageForCharset(static_cast<int>(parameter)));
            }
            break;
        case KeywordAction::kFontCodePage:
            if (state_.destination == Destination::kFontTable && parameter > 0 && parameter <= 0xFFFF) {
                code_pages_.SetDefiningFontPage(static_cast<int>(parameter));
            }
            break;
        case KeywordAction::kUnicodeAlternates:
            state_.in_unicode_alternates = state_.destination == Destination::kText;
            state_.destination = Destination::kSkip;
            break;
        case KeywordAction::kUnicodeText:
            if (state_.in_unicode_alternates) {
                state_.destination = Destination::kText;
                state_.in_unicode_alternates = false;
            }
            break;
        }
    }

    void ControlSymbol()
    {
        const unsigned char symbol = p_[1];
        p_ += 2;
        if (symbol == '\'') {
            HexEscape();
            return;
        }
        if (fallback_left_ > 0) {
            --fallback_left_;
            return;
        }
        if constexpr (ReadsFontTable<Output>) {
            if (state_.destination == Destination::kFontTable && symbol != '*')
                sink_.FontTableOther();
        }
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            // May be the trail byte of a double-byte character.
            if (Emitting())
                DecodeByte(symbol);
            return;
        case '*':
            star_pending_ = true;
            return;
        default:
            break;
        }
        FlushLeadByte();
        if (!Emitting())
            return;
        switch (symbol) {
        case '~':
            Text().CodePoint(0x00A0);
            break;  // no-break space
        case '_':
            Text().CodePoint(0x2011);
            break;  // non-breaking hyphen
        case '\n':
        case '\r':
            Text().LineBreak();
            break;
        default:
            break;  // \- optional hyphen and the index and formula marks
        }
    }

    // \'xx. A malformed escape is dropped and the byte that broke it is read
    // as ordinary input.
    void HexEscape()
    {
        int value = 0;
        for (int digit = 0; digit < 2; ++digit) {
            const int nibble = p_ < end_ ? HexDigitValue(*p_) : -1;
            if (nibble < 0)
                return;
            value = value * 16 + nibble;
            ++p_;
        }
        HexByte(static_cast<unsigned char>(value));
    }

    void HexByte(unsigned char byte)
    {
        if (fallback_left_ > 0) {
            --fallback_left_;
            return;
        }
        if (!Emitting()) {
            if constexpr (ReadsFontTable<Output>) {
                if (state_.destination == Destination::kFontTable)
                    sink_.FontTableOther();
            }
            return;
        }
        if (!lead_.Waiting() && byte != 0) {
            // The common case, a byte that is a character of its own.
            const ByteMapping &mapping = CurrentDecoder().Map(byte);
            if (mapping.kind == ByteMapping::kCharacter) {
                Text().Mapped(mapping.utf8, mapping.length);
                return;
            }
        }
        DecodeByte(byte);
    }

    std::size_t BinaryLength(std::int64_t count) const
    {
        if (count <= 0)
            return 0;
        return static_cast<std::size_t>(
            std::min(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(end_ - p_)));
    }

    void SkipBinary(std::int64_t count) { p_ += BinaryLength(count); }

    // One byte of text in the current code page, raw or from an escape. A
    // waiting lead byte was read under the same decoder: whatever changes the
    // code page flushes it first.
    void DecodeByte(unsigned char byte)
    {
        const CodePageDecoder &decoder = CurrentDecoder();
        if (lead_.Waiting()) {
            const PairMapping &pair = decoder.Pair(lead_.Take(), byte);
            if (pair.kind == PairMapping::kCharacter) {
                Text().Utf8(pair.utf8, pair.length);
                return;
            }
            // Not a trail byte: the lead stands alone and the byte starts afresh.
            Text().CodePoint(kReplacementCharacter);
        }
        const ByteMapping &mapping = decoder.Map(byte);
        switch (mapping.kind) {
        case ByteMapping::kCharacter:
            if (byte != 0)
                Text().Mapped(mapping.utf8, mapping.length);
            break;
        case ByteMapping::kLeadByte:
            lead_.Hold(byte);
            break;
        case ByteMapping::kUnmapped:
            Text().CodePoint(kReplacementCharacter);
            break;
        }
    }

    const unsigned char *p_;
    const unsigned char *const end_;
    Output &sink_;
    InterruptPoll poll_;
    GroupState state_;
    std::vector<GroupState> saved_;
    std::size_t unsaved_depth_ = 0;
    bool ended_ = false;
    bool star_pending_ = false;
    std::uint32_t fallback_left_ = 0;
    FontCodePages code_pages_;
    const bool raw_bytes_are_text_;
    PendingLeadByte lead_;
    Utf16Pairing utf16_;
    // The pairing of the text around each open destination of SetPairingAside,
    // with the depth of its group (saved_.size()): at most one for each saved
    // group.
    struct SetAsidePairing {
        std::size_t depth;
        Utf16Pairing pairing;
    };
    std::vector<SetAsidePairing> set_aside_;
};

}  // namespace rtf_text
