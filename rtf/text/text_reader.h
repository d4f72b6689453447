// The reader of RTF documents that the text extractor and the HTML renderer
// share: tokenizer, \uN and \ucN, code pages and double-byte characters,
// special characters, fields, hidden text and skipped destinations. It
// writes text to an Output with the methods of TextSink. An Output whose
// kReadsFormatting is true is also told of groups, of \bin data and of
// every control word in text, and may read destinations that text skips.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "text_codepage.h"
#include "text_control_word.h"
#include "text_keywords.h"
#include "text_scan.h"
#include "text_sink.h"
#include "text_utf8.h"

namespace rtf_text {

// What a formatting Output makes of a control word it was offered.
enum class WordOutcome : std::uint8_t {
  kNotMine,          // the reader acts on it as it would for text
  kHandled,          // the Output acted on it; the reader does nothing more
  kReadDestination,  // a destination the Output reads, even after \*
  kSkipDestination,  // a destination whose text the Output drops
};

inline bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The value of each hex digit; kNotHex for every other byte.
inline constexpr std::uint8_t kNotHex = 0xFF;
inline constexpr std::array<std::uint8_t, 256> kHexValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotHex);
  for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<std::uint8_t>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    values['a' + digit] = static_cast<std::uint8_t>(10 + digit);
    values['A' + digit] = static_cast<std::uint8_t>(10 + digit);
  }
  return values;
}();

// Whether a control word can change the code page of the text after it.
inline bool ChoosesCodePage(KeywordAction action) {
  switch (action) {
    case KeywordAction::kPlain:
    case KeywordAction::kFont:
    case KeywordAction::kDefaultFont:
    case KeywordAction::kDocumentCodePage:
    case KeywordAction::kFixedCodePage:
    case KeywordAction::kFontCharset:
    case KeywordAction::kFontCodePage:
      return true;
    default:
      return false;
  }
}

template <typename Output>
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
  Reader(const unsigned char *begin, const unsigned char *end, Output &sink)
      : p_(begin), end_(end), sink_(sink) {
    saved_.reserve(32);
  }

  // Reads the document; only std::bad_alloc can leave.
  void Run() {
    while (p_ < end_ && !ended_ && !sink_.Cut()) {
      switch (kByteClasses[*p_]) {
        case kTextByte:
          if (!PlainText()) TextRun();
          break;
        case kIgnoredByte: ++p_; break;
        case kOpenBrace: OpenGroup(); break;
        case kCloseBrace: CloseGroup(); break;
        case kBackslash:
          if (!(end_ - p_ >= 4 && p_[1] == '\'' && PlainText())) Backslash();
          break;
        case kHighByte: HighByte(); break;
      }
    }
    FlushLeadByte();
  }

 private:
  bool Emitting() const { return state_.destination == Destination::kText && !state_.hidden; }

  // Ordinary text: ASCII runs and \'hh escapes that stand for a character
  // of their own, taken in one loop with the write position and the
  // character budget in registers. Stops at anything else, leaving it to
  // the general reader. Returns false when it took nothing.
  bool PlainText() {
    if (fallback_left_ != 0 || pending_lead_ >= 0 || !Emitting()) return false;
    const auto room = sink_.Reserve();
    if (room.characters == 0) return false;
    const CodePageDecoder *decoder = decoder_;
    const unsigned char *p = p_;
    const unsigned char *const end = end_;
    char *out = room.out;
    std::size_t left = room.characters;
    while (p < end) {
      const ByteClass byte_class = kByteClasses[*p];
      if (byte_class == kTextByte) {
        if (end - p >= 2 && kByteClasses[p[1]] == kTextByte) {
          const auto run = static_cast<std::size_t>(FindTextRunEnd(p + 2, end) - p);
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
      } else if (byte_class == kBackslash && end - p >= 4 && p[1] == '\'') {
        const std::uint8_t high = kHexValues[p[2]];
        const std::uint8_t low = kHexValues[p[3]];
        if ((high | low) == kNotHex) break;
        const auto byte = static_cast<unsigned char>(high << 4 | low);
        if (byte == 0) break;
        if (decoder == nullptr) decoder = &CurrentDecoder();
        const ByteMapping &mapping = decoder->Map(byte);
        if (mapping.kind != ByteMapping::kCharacter) break;
        std::memcpy(out, mapping.utf8, sizeof mapping.utf8);
        out += mapping.length;
        p += 4;
        --left;
      } else {
        break;
      }
      if (left == 0) break;
    }
    const bool progressed = p != p_;
    p_ = p;
    sink_.Commit(out, room.characters - left);
    return progressed;
  }

  void TextRun() {
    if (fallback_left_ > 0) {
      --fallback_left_;
      ++p_;
      return;
    }
    if (!Emitting()) {
      // With no fallback to count, dropped text ends only at markup.
      p_ = FindMarkup(p_ + 1, end_);
      return;
    }
    if (pending_lead_ >= 0) {
      DecodeByte(*p_++);  // the trail byte of a double-byte character
      return;
    }
    const unsigned char *run_end = FindTextRunEnd(p_ + 1, end_);
    sink_.Ascii(reinterpret_cast<const char *>(p_), static_cast<std::size_t>(run_end - p_));
    p_ = run_end;
  }

  // A raw byte from 0x80 up. A well-formed UTF-8 sequence is taken as the
  // character it encodes: a document stored as database text has had its
  // raw bytes converted already. Anything else is a byte of the code page.
  void HighByte() {
    if (fallback_left_ == 0 && !Emitting()) {
      p_ = FindMarkup(p_ + 1, end_);
      return;
    }
    const std::size_t sequence = Utf8SequenceLength(p_, end_);
    if (fallback_left_ > 0) {
      --fallback_left_;
      p_ += sequence != 0 ? sequence : 1;
      return;
    }
    if (pending_lead_ < 0 && sequence != 0) {
      sink_.Utf8(reinterpret_cast<const char *>(p_), sequence);
      p_ += sequence;
      return;
    }
    DecodeByte(*p_++);
  }

  void OpenGroup() {
    ++p_;
    FlushLeadByte();
    fallback_left_ = 0;
    if (saved_.size() < kMaxSavedGroups) {
      saved_.push_back(state_);
      if constexpr (Output::kReadsFormatting) sink_.OpenGroup();
    } else {
      ++unsaved_depth_;
    }
  }

  void CloseGroup() {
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
    state_ = saved_.back();
    saved_.pop_back();
    if constexpr (Output::kReadsFormatting) sink_.CloseGroup();
    decoder_ = nullptr;  // the font may have changed back
    // The document's own group has closed: what follows is not part of it.
    if (saved_.empty()) ended_ = true;
  }

  // A complete \'xx, the commonest escape of all, is read here in one step.
  void Backslash() {
    if (end_ - p_ >= 4 && p_[1] == '\'') {
      const std::uint8_t high = kHexValues[p_[2]];
      const std::uint8_t low = kHexValues[p_[3]];
      if ((high | low) != kNotHex) {
        p_ += 4;
        HexByte(static_cast<unsigned char>(high << 4 | low));
        return;
      }
    }
    ControlSequence();
  }

  void ControlSequence() {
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

  void ControlWord() {
    const ControlWordLetters letters = ScanControlWordLetters(p_ + 1, end_);
    const unsigned char *cursor = letters.end;
    const std::string_view name(reinterpret_cast<const char *>(p_ + 1), static_cast<std::size_t>(cursor - p_ - 1));
    bool negative = false;
    if (cursor + 1 < end_ && *cursor == '-' && IsDigit(cursor[1])) {
      negative = true;
      ++cursor;
    }
    bool has_parameter = false;
    std::int64_t parameter = 0;
    while (cursor < end_ && IsDigit(*cursor)) {
      has_parameter = true;
      if (parameter <= INT32_MAX) parameter = parameter * 10 + (*cursor - '0');
      ++cursor;
    }
    if (negative) parameter = -parameter;
    parameter = std::clamp<std::int64_t>(parameter, INT32_MIN, INT32_MAX);
    if (cursor < end_ && *cursor == ' ') ++cursor;
    p_ = cursor;

    const Keyword *keyword = FindKeyword(name, letters.packed);
    if (keyword != nullptr && keyword->action == KeywordAction::kBinary) {
      if constexpr (Output::kReadsFormatting) {
        if (fallback_left_ == 0 && Emitting()) sink_.Binary(p_, BinaryLength(has_parameter ? parameter : 0));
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
    if constexpr (Output::kReadsFormatting) {
      if (state_.destination == Destination::kText) {
        switch (sink_.Word(name, letters.packed, parameter, has_parameter, after_star)) {
          case WordOutcome::kNotMine: break;
          case WordOutcome::kHandled:
          case WordOutcome::kReadDestination: return;
          case WordOutcome::kSkipDestination: state_.destination = Destination::kSkip; return;
        }
      }
    }
    if (after_star && (keyword == nullptr || keyword->action != KeywordAction::kUnicodeText)) {
      // An optional destination: its text is never document text.
      state_.destination = Destination::kSkip;
      return;
    }
    if (keyword != nullptr) Dispatch(*keyword, parameter, has_parameter);
  }

  void Dispatch(const Keyword &keyword, std::int64_t parameter, bool has_parameter) {
    if (ChoosesCodePage(keyword.action)) decoder_ = nullptr;
    switch (keyword.action) {
      case KeywordAction::kCharacter:
        if (Emitting()) sink_.CodePoint(keyword.value);
        break;
      case KeywordAction::kLineBreak:
        if (Emitting()) sink_.LineBreak();
        break;
      case KeywordAction::kCellEnd:
        if (Emitting()) sink_.CellEnd();
        break;
      case KeywordAction::kRowEnd:
        if (Emitting()) sink_.RowEnd();
        break;
      case KeywordAction::kSkipGroup:
        state_.destination = Destination::kSkip;
        break;
      case KeywordAction::kFontTable:
        if (state_.destination == Destination::kText) state_.destination = Destination::kFontTable;
        break;
      case KeywordAction::kUnicode:
        if (!has_parameter) break;
        if (Emitting()) {
          const std::int64_t unit = parameter < 0 ? parameter + 0x10000 : parameter;
          sink_.Utf16Unit(unit >= 0 && unit <= 0xFFFF ? static_cast<char32_t>(unit) : kReplacementCharacter);
        }
        fallback_left_ = state_.unicode_skip_count;
        break;
      case KeywordAction::kUnicodeSkipCount:
        state_.unicode_skip_count =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(has_parameter ? parameter : 1, 0, kMaxUnicodeSkipCount));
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
        if (!has_parameter || parameter < 0 || parameter > kMaxFontNumber) break;
        if (state_.destination == Destination::kFontTable) {
          DefineFont(static_cast<std::int32_t>(parameter));
        } else {
          state_.font = static_cast<std::int32_t>(parameter);
        }
        break;
      case KeywordAction::kDefaultFont:
        if (has_parameter && parameter >= 0 && parameter <= kMaxFontNumber) {
          default_font_ = static_cast<std::int32_t>(parameter);
        }
        break;
      case KeywordAction::kDocumentCodePage:
        if (has_parameter && parameter > 0 && parameter <= 0xFFFF) document_code_page_ = static_cast<int>(parameter);
        break;
      case KeywordAction::kFixedCodePage:
        document_code_page_ = static_cast<int>(keyword.value);
        break;
      case KeywordAction::kFontCharset:
        if (state_.destination == Destination::kFontTable && defining_font_ >= 0) {
          font_code_pages_[static_cast<std::size_t>(defining_font_)] =
              static_cast<std::uint16_t>(CodePageForCharset(static_cast<int>(parameter)));
        }
        break;
      case KeywordAction::kFontCodePage:
        if (state_.destination == Destination::kFontTable && defining_font_ >= 0 && parameter > 0 &&
            parameter <= 0xFFFF) {
          font_code_pages_[static_cast<std::size_t>(defining_font_)] = static_cast<std::uint16_t>(parameter);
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

  void ControlSymbol() {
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
    switch (symbol) {
      case '\\':
      case '{':
      case '}':
        // May be the trail byte of a double-byte character.
        if (Emitting()) DecodeByte(symbol);
        return;
      case '*':
        star_pending_ = true;
        return;
      default:
        break;
    }
    FlushLeadByte();
    if (!Emitting()) return;
    switch (symbol) {
      case '~': sink_.CodePoint(0x00A0); break;  // no-break space
      case '_': sink_.CodePoint(0x2011); break;  // non-breaking hyphen
      case '\n':
      case '\r': sink_.LineBreak(); break;
      default: break;  // \- optional hyphen and the index and formula marks
    }
  }

  // \'xx. A malformed escape is dropped and the byte that broke it is read
  // as ordinary input.
  void HexEscape() {
    int value = 0;
    for (int digit = 0; digit < 2; ++digit) {
      const std::uint8_t nibble = p_ < end_ ? kHexValues[*p_] : kNotHex;
      if (nibble == kNotHex) return;
      value = value * 16 + nibble;
      ++p_;
    }
    HexByte(static_cast<unsigned char>(value));
  }

  void HexByte(unsigned char byte) {
    if (fallback_left_ > 0) {
      --fallback_left_;
      return;
    }
    if (!Emitting()) return;
    if (pending_lead_ < 0 && byte != 0) {
      // The common case, a byte that is a character of its own.
      const ByteMapping &mapping = CurrentDecoder().Map(byte);
      if (mapping.kind == ByteMapping::kCharacter) {
        sink_.Mapped(mapping.utf8, mapping.length);
        return;
      }
    }
    DecodeByte(byte);
  }

  std::size_t BinaryLength(std::int64_t count) const {
    if (count <= 0) return 0;
    return static_cast<std::size_t>(std::min(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(end_ - p_)));
  }

  void SkipBinary(std::int64_t count) { p_ += BinaryLength(count); }

  void DefineFont(std::int32_t font) {
    const auto index = static_cast<std::size_t>(font);
    if (index >= font_code_pages_.size()) font_code_pages_.resize(index + 1, 0);
    font_code_pages_[index] = 0;
    defining_font_ = font;
  }

  // The decoder of the current font, kept until something that chooses the
  // code page changes.
  const CodePageDecoder &CurrentDecoder() {
    if (decoder_ == nullptr) decoder_ = &ResolveDecoder();
    return *decoder_;
  }

  const CodePageDecoder &ResolveDecoder() {
    const std::int32_t font = state_.font >= 0 ? state_.font : default_font_;
    int code_page = 0;
    if (font >= 0 && static_cast<std::size_t>(font) < font_code_pages_.size()) {
      code_page = font_code_pages_[static_cast<std::size_t>(font)];
    }
    if (code_page == 0) code_page = document_code_page_;
    if (page_decoder_ == nullptr || code_page != page_decoder_code_page_) {
      page_decoder_ = &DecoderForCodePage(code_page);
      page_decoder_code_page_ = code_page;
    }
    return *page_decoder_;
  }

  // One byte of text in the current code page, raw or from an escape.
  void DecodeByte(unsigned char byte) {
    if (pending_lead_ >= 0) {
      const auto lead = static_cast<unsigned char>(pending_lead_);
      pending_lead_ = -1;
      char converted[6];
      const std::size_t length = lead_decoder_->DecodePair(lead, byte, converted);
      if (length != 0) {
        sink_.Utf8(converted, length);
        return;
      }
      // Not a trail byte: the lead stands alone and the byte starts afresh.
      sink_.CodePoint(kReplacementCharacter);
    }
    const CodePageDecoder &decoder = CurrentDecoder();
    const ByteMapping &mapping = decoder.Map(byte);
    switch (mapping.kind) {
      case ByteMapping::kCharacter:
        if (byte != 0) sink_.Mapped(mapping.utf8, mapping.length);
        break;
      case ByteMapping::kLeadByte:
        pending_lead_ = byte;
        lead_decoder_ = &decoder;
        break;
      case ByteMapping::kUnmapped:
        sink_.CodePoint(kReplacementCharacter);
        break;
    }
  }

  // A lead byte that no trail byte followed.
  void FlushLeadByte() {
    if (pending_lead_ < 0) return;
    pending_lead_ = -1;
    sink_.CodePoint(kReplacementCharacter);
  }

  const unsigned char *p_;
  const unsigned char *const end_;
  Output &sink_;
  GroupState state_;
  std::vector<GroupState> saved_;
  std::size_t unsaved_depth_ = 0;
  bool ended_ = false;
  bool star_pending_ = false;
  std::uint32_t fallback_left_ = 0;
  int document_code_page_ = kWindowsLatin1CodePage;
  std::int32_t default_font_ = -1;
  std::int32_t defining_font_ = -1;
  std::vector<std::uint16_t> font_code_pages_;  // by font number; 0: the document's page
  const CodePageDecoder *decoder_ = nullptr;       // for the current state, or nullptr
  const CodePageDecoder *page_decoder_ = nullptr;  // the last one looked up
  int page_decoder_code_page_ = 0;
  int pending_lead_ = -1;
  const CodePageDecoder *lead_decoder_ = nullptr;
};

// Where the document's opening brace is, or nullptr when the value is not
// RTF: "{\rtf" after white space (and a byte order mark).
inline const unsigned char *RtfStart(const unsigned char *p, const unsigned char *end) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  static constexpr std::string_view kRtfHeader = "{\\rtf";
  const std::string_view text(reinterpret_cast<const char *>(p), static_cast<std::size_t>(end - p));
  std::size_t position = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  position = text.find_first_not_of(" \t\r\n\f\v", position);
  if (position == std::string_view::npos || text.substr(position, kRtfHeader.size()) != kRtfHeader) return nullptr;
  return p + position;
}

}  // namespace rtf_text
