// The conversion engine: the tokenizer, the emit operation and the limit.
//
// The output area is never overrun because the text can only shrink: every
// input byte yields at most one output byte, and the only emission that
// writes more (a hex escape decoded to up to three UTF-8 bytes) needs at least
// four input bytes to set it up. So length + 5 bytes hold the text, the
// 4-byte suffix and the terminating zero, and a store of a few bytes past
// outPos (a whole UTF-8 form, a 16-byte block of a plain run) stays inside.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rtf_converter.h"
#include "rtf_emit.h"
#include "rtf_keywords.h"
#include "rtf_reader_state.h"
#include "win1252_to_utf8.h"

namespace {

constexpr std::uint64_t outputRoom = 5;  // suffix " ..." and the zero byte
constexpr char limitSuffix[] = " ...";
constexpr std::size_t limitSuffixLength = sizeof limitSuffix - 1;
constexpr std::size_t maxKeywordLetters = 39;

enum ByteClass : std::uint8_t { plainByte, openBrace, closeBrace, lineBreak, backslash };

constexpr auto byteClasses = [] {
  struct Table {
    ByteClass of[256];
  } table{};
  table.of[static_cast<unsigned char>('{')] = openBrace;
  table.of[static_cast<unsigned char>('}')] = closeBrace;
  table.of[static_cast<unsigned char>('\r')] = lineBreak;
  table.of[static_cast<unsigned char>('\n')] = lineBreak;
  table.of[static_cast<unsigned char>('\\')] = backslash;
  return table;
}();

inline char plainOrSpace(unsigned char byte) {
  return (byte == '\r' || byte == '\n') ? ' ' : static_cast<char>(byte);
}

// ASCII letters are letters in every locale; only bytes from 0x80 up need
// the locale's character classes.
constexpr auto asciiLetters = [] {
  struct Table {
    bool of[128];
  } table{};
  for (int c = 'a'; c <= 'z'; ++c) table.of[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table.of[c] = true;
  return table;
}();

inline bool isLetter(unsigned char byte) { return byte < 0x80 ? asciiLetters.of[byte] : std::isalpha(byte) != 0; }

// isdigit is 0-9 in every locale.
inline bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Below this a parameter takes another digit without any overflow check.
constexpr std::int64_t saturationThreshold = (INT64_MAX - 9) / 10;

std::int64_t saturatedValue(std::int64_t value, int digit) {
  return value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
}

// Digit values of hex escapes, -1 for other bytes; a table, because the
// digits of real escapes mix letters and numbers unpredictably.
constexpr auto hexDigitValues = [] {
  struct Table {
    std::int8_t of[256];
  } table{};
  for (auto &value : table.of) value = -1;
  for (int c = '0'; c <= '9'; ++c) table.of[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table.of[c] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table.of[c] = static_cast<std::int8_t>(c - 'A' + 10);
  return table;
}();

inline int hexDigitValue(unsigned char byte) { return hexDigitValues.of[byte]; }

// Length of `text` without a trailing UTF-8 sequence whose lead byte promises
// more continuation bytes than follow it.
std::size_t withoutIncompleteTail(const char *text, std::size_t length) {
  std::size_t continuations = 0;
  while (continuations < 3 && continuations < length &&
         (static_cast<unsigned char>(text[length - 1 - continuations]) & 0xC0) == 0x80) {
    ++continuations;
  }
  if (continuations == length) return length;
  const unsigned char lead = static_cast<unsigned char>(text[length - 1 - continuations]);
  std::size_t sequenceLength = 0;
  if ((lead & 0xE0) == 0xC0) {
    sequenceLength = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    sequenceLength = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    sequenceLength = 4;
  }
  if (sequenceLength > continuations + 1) return length - continuations - 1;
  return length;
}

// Every code 0 to 255 read as Windows-1252, in UTF-8, with its byte count;
// the code 0 and the undefined codes have none.
struct Utf8Form {
  char bytes[3];
  std::uint8_t length;
};

constexpr auto utf8Forms = [] {
  struct Table {
    Utf8Form of[256];
  } table{};
  for (int code = 1; code < 0x80; ++code) table.of[code] = {{static_cast<char>(code), 0, 0}, 1};
  for (int code = 0x80; code < 0x100; ++code) {
    Utf8Form form{};
    for (const std::int32_t utf8Byte : Win1252ToUtf8Table[code - 0x80]) {
      if (utf8Byte != 0) form.bytes[form.length++] = static_cast<char>(utf8Byte);
    }
    table.of[code] = form;
  }
  return table;
}();

// Writes a code read as Windows-1252, in UTF-8. All three bytes are stored
// whatever the form's length: outPos never passes the input consumed, so
// outPos + 3 stays inside the area, and bytes past outPos are never read.
inline void emitHexCode(RtfReaderState &state, std::int32_t code) {
  const Utf8Form &form = utf8Forms.of[static_cast<unsigned char>(code)];
  char *out = state.outBuffer + state.outPos;
  std::memcpy(out, form.bytes, sizeof form.bytes);
  state.outPos += form.length;
  ++state.utf8CharCount;
}

inline void emitCode(std::int32_t code) {
  RtfReaderState &state = readerState;
  if (state.rds == destSkip) return;
  if (state.ris == inputHex) {
    emitHexCode(state, code);
    return;
  }
  state.outBuffer[state.outPos++] = plainOrSpace(static_cast<unsigned char>(code));
  ++state.utf8CharCount;
}

// Frames of closed groups, kept for the next opening brace of the same
// conversion instead of a heap round trip per group; released with the stack
// when the conversion ends.
GroupFrame *spareFrames = nullptr;

void freeFrameList(GroupFrame *frame) noexcept {
  while (frame != nullptr) {
    GroupFrame *below = frame->prev;
    std::free(frame);
    frame = below;
  }
}

void releaseFrames() noexcept {
  RtfReaderState &state = readerState;
  freeFrameList(state.pSave);
  state.pSave = nullptr;
  state.cGroup = 0;
  freeFrameList(spareFrames);
  spareFrames = nullptr;
}

std::int32_t endWithFailure(std::int32_t code) noexcept {
  releaseFrames();
  std::free(readerState.outBuffer);
  readerState.outBuffer = nullptr;
  return code;
}

// One conversion's walk over the input. `stopCount` is the character count
// at which the limit stops the reading (limit + 5), or UINT64_MAX for none.
class Tokenizer {
 public:
  Tokenizer(const unsigned char *input, std::uint64_t length, std::uint64_t stopCount,
            const RtfInterruptCheck &interruptCheck)
      : cursor_(input), end_(input + length), stopCount_(stopCount), interruptCheck_(interruptCheck) {}

  std::int32_t run() noexcept {
    RtfReaderState &state = readerState;
    const unsigned char *nextCheck = nextCheckFrom(cursor_);
    while (cursor_ < end_) {
      if (state.utf8CharCount >= stopCount_) break;
      if (cursor_ >= nextCheck) {
        if (interruptCheck_.isPending(interruptCheck_.context)) return ecInterrupted;
        nextCheck = nextCheckFrom(cursor_);
      }
      if (state.ris == inputBinary) {
        takeRawRun(nextCheck);
        continue;
      }
      std::int32_t code = ecSuccess;
      switch (byteClasses.of[*cursor_]) {
        case openBrace:
          code = openGroup();
          break;
        case closeBrace:
          code = closeGroup();
          break;
        case lineBreak:
          ++cursor_;
          break;
        case backslash:
          code = takeControlSequence();
          break;
        case plainByte:
          if (state.ris == inputNormal) {
            takePlainRun(nextCheck);
          } else {
            code = takeHexDigit();
          }
          break;
      }
      if (code != ecSuccess) return code;
    }
    return ecSuccess;
  }

 private:
  // Without an interrupt check the end of input is the only boundary.
  const unsigned char *nextCheckFrom(const unsigned char *from) const {
    if (interruptCheck_.isPending == nullptr) return end_;
    const std::uint64_t left = static_cast<std::uint64_t>(end_ - from);
    return left > rtfInterruptCheckInterval ? from + rtfInterruptCheckInterval : end_;
  }

  // Characters that may still be emitted before the limit stops the reading.
  std::uint64_t roomBeforeStop() const { return stopCount_ - readerState.utf8CharCount; }

  // A run of bytes that are plain text, emitted (or skipped) together.
  void takePlainRun(const unsigned char *runEnd) {
    RtfReaderState &state = readerState;
    if (state.rds == destSkip) {
      cursor_ = plainRunEnd(cursor_ + 1, runEnd, nullptr);
      return;
    }
    if (static_cast<std::uint64_t>(runEnd - cursor_) > roomBeforeStop()) runEnd = cursor_ + roomBeforeStop();
    char *out = state.outBuffer + state.outPos;
    const unsigned char *stop = plainRunEnd(cursor_, runEnd, out);
    const auto count = static_cast<std::uint64_t>(stop - cursor_);
    state.outPos += count;
    state.utf8CharCount += count;
    cursor_ = stop;
  }

  // The end of the plain bytes from `from` (before `runEnd`), copying them to
  // `out` when it is not null. Whole 16-byte blocks may be stored past the
  // run's end: the output never passes the input, so they stay in the area.
  static const unsigned char *plainRunEnd(const unsigned char *from, const unsigned char *runEnd, char *out) {
#if defined(__SSE2__)
    const __m128i openBraces = _mm_set1_epi8('{');
    const __m128i closeBraces = _mm_set1_epi8('}');
    const __m128i backslashes = _mm_set1_epi8('\\');
    const __m128i carriageReturns = _mm_set1_epi8('\r');
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    while (runEnd - from >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
      const __m128i specials =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, openBraces), _mm_cmpeq_epi8(block, closeBraces)),
                       _mm_or_si128(_mm_cmpeq_epi8(block, backslashes),
                                    _mm_or_si128(_mm_cmpeq_epi8(block, carriageReturns), _mm_cmpeq_epi8(block, lineFeeds))));
      const int specialMask = _mm_movemask_epi8(specials);
      if (out != nullptr) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
        out += 16;
      }
      if (specialMask != 0) return from + __builtin_ctz(static_cast<unsigned>(specialMask));
      from += 16;
    }
#endif
    if (out != nullptr) {
      while (from < runEnd && byteClasses.of[*from] == plainByte) *out++ = static_cast<char>(*from++);
    } else {
      while (from < runEnd && byteClasses.of[*from] == plainByte) ++from;
    }
    return from;
  }

  void takeRawRun(const unsigned char *runEnd) {
    RtfReaderState &state = readerState;
    std::uint64_t count = static_cast<std::uint64_t>(runEnd - cursor_);
    if (static_cast<std::uint64_t>(state.cbBin) < count) count = static_cast<std::uint64_t>(state.cbBin);
    if (state.rds == destNormal) {
      if (count > roomBeforeStop()) count = roomBeforeStop();
      char *out = state.outBuffer + state.outPos;
      for (std::uint64_t i = 0; i < count; ++i) out[i] = plainOrSpace(cursor_[i]);
      state.outPos += count;
      state.utf8CharCount += count;
    }
    state.cbBin -= static_cast<std::int64_t>(count);
    if (state.cbBin <= 0) state.ris = inputNormal;
    cursor_ += count;
  }

  std::int32_t openGroup() {
    RtfReaderState &state = readerState;
    GroupFrame *frame = spareFrames;
    if (frame != nullptr) {
      spareFrames = frame->prev;
    } else {
      frame = static_cast<GroupFrame *>(std::malloc(sizeof(GroupFrame)));
      if (frame == nullptr) return ecNoMemoryForGroup;
    }
    *frame = GroupFrame{state.pSave, state.rds, state.ris};
    state.pSave = frame;
    ++state.cGroup;
    state.ris = inputNormal;
    ++cursor_;
    return ecSuccess;
  }

  std::int32_t closeGroup() {
    RtfReaderState &state = readerState;
    GroupFrame *frame = state.pSave;
    if (frame == nullptr) return ecCloseWithoutOpen;
    state.rds = frame->savedRds;
    state.ris = frame->savedRis;
    state.pSave = frame->prev;
    frame->prev = spareFrames;
    spareFrames = frame;
    --state.cGroup;
    ++cursor_;
    return ecSuccess;
  }

  std::int32_t takeHexDigit() {
    const int digit = hexDigitValue(*cursor_);
    if (digit < 0) return ecBadHexDigit;
    ++cursor_;
    hexValue_ = hexValue_ * 16 + digit;
    if (hexDigitsLeft_ == 2) {
      hexDigitsLeft_ = 1;
      return ecSuccess;
    }
    emitCode(hexValue_);
    hexValue_ = 0;
    readerState.ris = inputNormal;
    hexDigitsLeft_ = 2;
    return ecSuccess;
  }

  // The common hex escape, two digits right after \' in emitted text, taken
  // in one step with the effect of dispatching \' and reading both digits:
  // neither step before the emission can reach the limit.
  bool takeWholeHexEscape() {
    RtfReaderState &state = readerState;
    if (state.rds != destNormal || hexDigitsLeft_ != 2 || end_ - cursor_ < 3) return false;
    const int high = hexDigitValue(cursor_[1]);
    const int low = hexDigitValue(cursor_[2]);
    if ((high | low) < 0) return false;
    state.fSkipDestIfUnk = false;
    emitHexCode(state, high * 16 + low);
    state.ris = inputNormal;
    cursor_ += 3;
    return true;
  }

  // After a backslash: a control symbol, or a control word with its optional
  // parameter and delimiter. Letters beyond the room of 39 are consumed with
  // the word but not stored; no keyword is that long, so the word stays
  // unknown. Every digit counts in the parameter's (saturating) value.
  std::int32_t takeControlSequence() {
    ++cursor_;
    if (cursor_ == end_) return ecEscapeAtEnd;
    char keyword[maxKeywordLetters + 1];
    if (!isLetter(*cursor_)) {
      if (*cursor_ == '\'' && takeWholeHexEscape()) return ecSuccess;
      keyword[0] = static_cast<char>(*cursor_++);
      keyword[1] = '\0';
      return ecTranslateKeyword(keyword, 0, false);
    }
    std::size_t letters = 0;
    do {
      if (letters < maxKeywordLetters) keyword[letters++] = static_cast<char>(*cursor_);
      ++cursor_;
    } while (cursor_ < end_ && isLetter(*cursor_));
    keyword[letters] = '\0';

    if (cursor_ < end_ && *cursor_ == '-') {
      ++cursor_;
      if (cursor_ == end_) return ecEscapeAtEnd;
    }
    std::int32_t parameter = 0;
    bool hasParameter = false;
    if (cursor_ < end_ && isDigit(*cursor_)) {
      std::int64_t value = 0;
      do {
        const int digit = *cursor_ - '0';
        value = value >= saturationThreshold ? saturatedValue(value, digit) : value * 10 + digit;
        ++cursor_;
      } while (cursor_ < end_ && isDigit(*cursor_));
      readerState.lParam = value;
      parameter = static_cast<std::int32_t>(value);
      hasParameter = true;
    }
    if (cursor_ < end_ && *cursor_ == ' ') ++cursor_;
    return ecTranslateKeyword(keyword, parameter, hasParameter);
  }

  const unsigned char *cursor_;
  const unsigned char *const end_;
  const std::uint64_t stopCount_;
  const RtfInterruptCheck &interruptCheck_;
  int hexDigitsLeft_ = 2;
  std::int32_t hexValue_ = 0;
};

}  // namespace

std::int32_t ecParseChar(std::int32_t code) noexcept {
  emitCode(code);
  return ecSuccess;
}

std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit) noexcept {
  return ConvertRtf(buffer, length, limit, RtfInterruptCheck{nullptr, nullptr});
}

std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit,
                        const RtfInterruptCheck &interruptCheck) noexcept {
  RtfReaderState &state = readerState;
  ResetReaderState();
  if (length == 0) {
    buffer[0] = '\0';
    return ecSuccess;
  }
  if (length > SIZE_MAX - outputRoom) return ecNoMemoryForOutput;
  // The area is not zero-filled: only the bytes below outPos are ever read.
  state.outBuffer = static_cast<char *>(std::malloc(length + outputRoom));
  if (state.outBuffer == nullptr) return ecNoMemoryForOutput;

  // 64-bit arithmetic: limit + 5 cannot overflow near INT32_MAX.
  const bool limited = limit >= 0;
  const std::uint64_t limitCount = limited ? static_cast<std::uint64_t>(limit) : 0;
  const std::uint64_t stopCount = limited ? limitCount + limitSuffixLength + 1 : UINT64_MAX;

  Tokenizer tokenizer(reinterpret_cast<const unsigned char *>(buffer), length, stopCount, interruptCheck);
  const std::int32_t code = tokenizer.run();
  if (code != ecSuccess) return endWithFailure(code);

  const bool reachedLimit = limited && state.utf8CharCount >= limitCount;
  if (!reachedLimit && state.cGroup > 0) return endWithFailure(ecGroupOpenAtEnd);

  const char *text = state.outBuffer;
  const void *firstZero = std::memchr(text, '\0', state.outPos);
  std::size_t textLength = firstZero != nullptr ? static_cast<std::size_t>(static_cast<const char *>(firstZero) - text)
                                                : state.outPos;
  const bool withSuffix = limited && state.utf8CharCount > limitCount;
  if (withSuffix) textLength = withoutIncompleteTail(text, textLength);
  std::memcpy(buffer, text, textLength);
  if (withSuffix) {
    std::memcpy(buffer + textLength, limitSuffix, limitSuffixLength);
    textLength += limitSuffixLength;
  }
  buffer[textLength] = '\0';
  releaseFrames();
  std::free(state.outBuffer);
  state.outBuffer = nullptr;
  return ecSuccess;
}
