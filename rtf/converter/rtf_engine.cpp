// The conversion engine: the tokenizer, the emit operation and the limit.
//
// The output area is never overrun because the text can only shrink: every
// input byte yields at most one output byte, and the only emission that
// writes more (a hex escape written as up to four bytes) needs at least four
// input bytes to set it up. So length + 5 bytes hold the text, the 4-byte
// suffix and the terminating zero, and a store of a few bytes past outPos (a
// whole form, a 16-byte block of a plain run) stays inside.
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rtf/common/byte_scan.h"
#include "rtf/common/cut_suffix.h"
#include "rtf/common/hex_digits.h"
#include "rtf/common/keyword_index.h"
#include "rtf/converter/rtf_converter.h"
#include "rtf/converter/rtf_emit.h"
#include "rtf/converter/rtf_keywords.h"
#include "rtf/converter/rtf_reader_state.h"
#include "rtf/converter/win1252_to_utf8.h"

namespace {

using rtf_common::HexDigitValue;
using rtf_common::kCutSuffix;
using rtf_common::kCutSuffixLength;

constexpr std::uint64_t outputRoom = 5;  // suffix " ..." and the zero byte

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

inline char plainOrSpace(unsigned char byte)
{
    return (byte == '\r' || byte == '\n') ? ' ' : static_cast<char>(byte);
}

// ASCII letters are letters in every locale; only bytes from 0x80 up need
// the locale's character classes.
constexpr auto asciiLetters = [] {
    struct Table {
        bool of[128];
    } table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table.of[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table.of[c] = true;
    return table;
}();

inline bool isLetter(unsigned char byte)
{
    return byte < 0x80 ? asciiLetters.of[byte] : std::isalpha(byte) != 0;
}

// isdigit is 0-9 in every locale.
inline bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

// Below this a parameter takes another digit without any overflow check.
constexpr std::int64_t saturationThreshold = (INT64_MAX - 9) / 10;

std::int64_t saturatedValue(std::int64_t value, int digit)
{
    return value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
}

// Length of `text` without a trailing UTF-8 sequence whose lead byte promises
// more continuation bytes than follow it.
std::size_t withoutIncompleteTail(const char *text, std::size_t length)
{
    std::size_t continuations = 0;
    while (continuations < 3 && continuations < length &&
           (static_cast<unsigned char>(text[length - 1 - continuations]) & 0xC0) == 0x80) {
        ++continuations;
    }
    if (continuations == length)
        return length;
    const unsigned char lead = static_cast<unsigned char>(text[length - 1 - continuations]);
    std::size_t sequenceLength = 0;
    if ((lead & 0xE0) == 0xC0) {
        sequenceLength = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        sequenceLength = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        sequenceLength = 4;
    }
    if (sequenceLength > continuations + 1)
        return length - continuations - 1;
    return length;
}

}  // namespace

extern constexpr RtfEscapeForms rtfWindows1252InUtf8 = [] {
    RtfEscapeForms table{};
    for (int code = 1; code < 0x80; ++code)
        table.of[code] = {{static_cast<char>(code), 0, 0, 0}, 1};
    for (int code = 0x80; code < 0x100; ++code) {
        RtfCharacterForm form{};
        for (const std::int32_t utf8Byte : Win1252ToUtf8Table[code - 0x80]) {
            if (utf8Byte != 0)
                form.bytes[form.length++] = static_cast<char>(utf8Byte);
        }
        table.of[code] = form;
    }
    return table;
}();

namespace {

// Writes the form of a code and returns the position after it. All four
// bytes are stored whatever the form's length: a form is only written after
// the escape's own input (four bytes at least, as many as a form may have)
// has been consumed, and outPos never passes the input consumed, so the
// store stays inside the area; bytes past outPos are never read.
[[gnu::always_inline]] inline char *writeHexForm(char *out, const RtfEscapeForms &forms, std::int32_t code)
{
    const RtfCharacterForm &form = forms.of[static_cast<unsigned char>(code)];
    std::memcpy(out, form.bytes, sizeof form.bytes);
    return out + form.length;
}

// Length of `text` without a last character that `encoding` says needs more
// bytes than follow its first one. Characters are found from the start: in
// the multibyte encodings other than UTF-8, a byte that continues a character
// may also start one.
std::size_t withoutIncompleteCharacter(const char *text, std::size_t length, const RtfTextEncoding &encoding)
{
    std::size_t start = 0;
    while (start < length) {
        const std::size_t bytes = encoding.characterBytes[static_cast<unsigned char>(text[start])];
        if (bytes > length - start)
            return start;
        start += bytes;
    }
    return length;
}

void *systemAllocate(void *, std::size_t bytes)
{
    return std::malloc(bytes);
}
void systemRelease(void *, void *area)
{
    std::free(area);
}

// A group's saved state in two bits: rds, and whether ris was inputHex. An
// opening brace is never read in inputBinary (a raw run takes braces as
// bytes), so these two values are all a frame can hold.
constexpr unsigned frameBits(std::int32_t rds, std::int32_t ris)
{
    return static_cast<unsigned>(rds == destSkip) | (ris == inputHex ? 2u : 0u);
}
constexpr std::size_t framesPerByte = 4;
// Frames kept in the tokenizer itself before the stack takes host memory.
constexpr std::size_t inlineStackBytes = 64;

// The lookup key of the `length` letters at `letters` (1 to 16 of them). Two
// whole words are loaded and masked when 16 bytes of input are there to load;
// the byte order of the load is the key's only on little-endian machines.
RtfKeywordKey keyOfLetters(const unsigned char *letters, std::size_t length, const unsigned char *inputEnd)
{
    if (std::endian::native == std::endian::little && inputEnd - letters >= 16) {
        std::uint64_t low;
        std::uint64_t high;
        std::memcpy(&low, letters, sizeof low);
        std::memcpy(&high, letters + 8, sizeof high);
        return {rtf_common::LowBytes(low, length), length > 8 ? rtf_common::LowBytes(high, length - 8) : 0};
    }
    return RtfKeywordKeyOf(letters, length);
}

// One conversion's walk over the input. `stopCount` is the character count
// at which the limit stops the reading (limit + 5), or UINT64_MAX for none.
//
// The parts of the reader state that change at nearly every byte (the write
// position, the character count, rds, ris and the \* flag) are members here,
// loaded from readerState at the start and written back at the end and
// around every call of the shared dispatcher. The object never escapes and
// its methods are all inlined into one loop, so these members live in
// registers; kept in readerState, each would be reloaded after every byte
// written, since a char store may alias anything.
//
// With hostForms the hex escapes are written in the host's forms, any of
// which may be missing; without, in the constant Windows-1252 forms, all of
// which exist: that path, the common one, tests nothing more for it.
template <bool hostForms>
class Tokenizer {
public:
    Tokenizer(const unsigned char *input, std::uint64_t length, std::uint64_t stopCount,
              const RtfInterruptCheck &interruptCheck, const RtfMemory &memory, const RtfTextEncoding *encoding,
              const RtfEscapeForms &forms)
        : cursor_(input), end_(input + length), stopCount_(stopCount), interruptCheck_(interruptCheck), memory_(memory),
          encoding_(encoding), hostForms_(forms),
          checkInterval_(interruptCheck.interval != 0 ? interruptCheck.interval : rtfInterruptCheckInterval)
    {
        loadSharedState();
    }

    // The forms of hex escapes, and whether the output's encoding has a form's
    // character.
    const RtfEscapeForms &forms() const
    {
        if constexpr (hostForms)
            return hostForms_;
        return rtfWindows1252InUtf8;
    }
    static bool representable(const RtfCharacterForm &form)
    {
        if constexpr (hostForms)
            return form.length != rtfNoForm;
        return true;
    }

    // Gives back the group stack's host memory, if it took any.
    void releaseStack()
    {
        if (stack_ != inlineStack_)
            memory_.release(memory_.context, stack_);
        stack_ = inlineStack_;
        stackBytes_ = inlineStackBytes;
    }

    // The limit is tested before each step, the interrupt each time another
    // rtfInterruptCheckInterval bytes have been taken up; once the limit is
    // reached or the input is exhausted, the interrupt is not asked again.
    const unsigned char *position() const { return cursor_; }

    std::int32_t run() noexcept
    {
        for (;;) {
            const unsigned char *const nextCheck = nextCheckFrom(cursor_);
            const std::int32_t code = walkUntil(nextCheck);
            if (code != ecSuccess || cursor_ >= end_ || count_ >= stopCount_) {
                storeSharedState();
                return code;
            }
            if (interruptCheck_.isPending(interruptCheck_.context)) {
                storeSharedState();
                return ecInterrupted;
            }
        }
    }

private:
    void loadSharedState()
    {
        const RtfReaderState &state = readerState;
        out_ = state.outBuffer + state.outPos;
        count_ = state.utf8CharCount;
        rds_ = state.rds;
        ris_ = state.ris;
        skipIfUnknown_ = state.fSkipDestIfUnk;
    }

    void storeSharedState() const
    {
        RtfReaderState &state = readerState;
        state.outPos = static_cast<std::uint64_t>(out_ - state.outBuffer);
        state.utf8CharCount = count_;
        state.rds = rds_;
        state.ris = ris_;
        state.fSkipDestIfUnk = skipIfUnknown_;
        state.cGroup = static_cast<std::int64_t>(depth_);
    }

    // Without an interrupt check the end of input is the only boundary.
    const unsigned char *nextCheckFrom(const unsigned char *from) const
    {
        if (interruptCheck_.isPending == nullptr)
            return end_;
        const std::uint64_t left = static_cast<std::uint64_t>(end_ - from);
        return left > checkInterval_ ? from + checkInterval_ : end_;
    }

    // Takes up steps until `bound` is passed, the limit stops the reading, or
    // a step fails. Bulk runs stop at `bound`; a single control sequence may
    // end past it.
    [[gnu::always_inline]] std::int32_t walkUntil(const unsigned char *bound)
    {
        while (cursor_ < bound && count_ < stopCount_) {
            if (ris_ == inputBinary) {
                takeRawRun(bound);
                continue;
            }
            std::int32_t code = ecSuccess;
            switch (byteClasses.of[*cursor_]) {
            case backslash:
                if (startsText()) {
                    takeText(bound);
                } else {
                    code = takeControlSequence();
                }
                break;
            case plainByte:
                if (ris_ == inputNormal) {
                    takePlainRun(bound);
                } else {
                    code = takeHexDigit();
                }
                break;
            case openBrace:
                code = openGroup();
                break;
            case closeBrace:
                code = closeGroup();
                break;
            case lineBreak:
                ++cursor_;
                break;
            }
            if (code != ecSuccess)
                return code;
        }
        return ecSuccess;
    }

    // Characters that may still be emitted before the limit stops the reading.
    std::uint64_t roomBeforeStop() const { return stopCount_ - count_; }

    // The engine's own emission of a keyword's or a hex escape's code, on the
    // members; ecParseChar does the same on the shared state.
    [[gnu::always_inline]] void emitCode(std::int32_t code)
    {
        if (rds_ == destSkip)
            return;
        if (ris_ == inputHex) {
            out_ = writeHexForm(out_, forms(), code);
        } else {
            *out_++ = plainOrSpace(static_cast<unsigned char>(code));
        }
        ++count_;
    }

    // A run of bytes that are plain text, emitted (or skipped) together.
    [[gnu::always_inline]] void takePlainRun(const unsigned char *runEnd)
    {
        if (rds_ == destSkip) {
            cursor_ = plainRunEnd(cursor_ + 1, runEnd, nullptr);
            return;
        }
        if (static_cast<std::uint64_t>(runEnd - cursor_) > roomBeforeStop())
            runEnd = cursor_ + roomBeforeStop();
        const unsigned char *stop = plainRunEnd(cursor_, runEnd, out_);
        const auto count = static_cast<std::uint64_t>(stop - cursor_);
        out_ += count;
        count_ += count;
        cursor_ = stop;
    }

    // The end of the plain bytes from `from` (before `runEnd`), copying them to
    // `out` when it is not null. Whole 16-byte blocks may be stored past the
    // run's end: the output never passes the input, so they stay in the area.
    static const unsigned char *plainRunEnd(const unsigned char *from, const unsigned char *runEnd, char *out)
    {
#if defined(__SSE2__)
        while (runEnd - from >= 16) {
            const __m128i block = rtf_common::LoadBlock(from);
            const int specialMask = rtf_common::ByteSetMask<'{', '}', '\\', '\r', '\n'>(block);
            if (out != nullptr) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
                out += 16;
            }
            if (specialMask != 0)
                return from + __builtin_ctz(static_cast<unsigned>(specialMask));
            from += 16;
        }
#endif
        if (out != nullptr) {
            while (from < runEnd && byteClasses.of[*from] == plainByte)
                *out++ = static_cast<char>(*from++);
        } else {
            while (from < runEnd && byteClasses.of[*from] == plainByte)
                ++from;
        }
        return from;
    }

    void takeRawRun(const unsigned char *runEnd)
    {
        RtfReaderState &state = readerState;
        std::uint64_t count = static_cast<std::uint64_t>(runEnd - cursor_);
        if (static_cast<std::uint64_t>(state.cbBin) < count)
            count = static_cast<std::uint64_t>(state.cbBin);
        if (rds_ == destNormal) {
            if (count > roomBeforeStop())
                count = roomBeforeStop();
            for (std::uint64_t i = 0; i < count; ++i)
                out_[i] = plainOrSpace(cursor_[i]);
            out_ += count;
            count_ += count;
        }
        state.cbBin -= static_cast<std::int64_t>(count);
        if (state.cbBin <= 0)
            ris_ = inputNormal;
        cursor_ += count;
    }

    // Frames are two bits each, so the stack of any input takes at most a
    // quarter of its bytes, whatever the nesting.
    std::int32_t openGroup()
    {
        if (depth_ == stackBytes_ * framesPerByte && !growStack())
            return ecNoMemoryForGroup;
        const unsigned shift = 2 * static_cast<unsigned>(depth_ % framesPerByte);
        std::uint8_t &cell = stack_[depth_ / framesPerByte];
        cell = static_cast<std::uint8_t>((cell & ~(3u << shift)) | (frameBits(rds_, ris_) << shift));
        ++depth_;
        ris_ = inputNormal;
        ++cursor_;
        return ecSuccess;
    }

    std::int32_t closeGroup()
    {
        if (depth_ == 0)
            return ecCloseWithoutOpen;
        --depth_;
        const unsigned bits = stack_[depth_ / framesPerByte] >> (2 * static_cast<unsigned>(depth_ % framesPerByte));
        rds_ = (bits & 1u) != 0 ? destSkip : destNormal;
        ris_ = (bits & 2u) != 0 ? inputHex : inputNormal;
        ++cursor_;
        return ecSuccess;
    }

    [[gnu::noinline]] bool growStack()
    {
        if (stackBytes_ > SIZE_MAX / 2)
            return false;
        const std::size_t bytes = stackBytes_ * 2;
        auto *grown = static_cast<std::uint8_t *>(memory_.allocate(memory_.context, bytes));
        if (grown == nullptr)
            return false;
        std::memcpy(grown, stack_, stackBytes_);
        releaseStack();
        stack_ = grown;
        stackBytes_ = bytes;
        return true;
    }

    // Moves the cursor past the bytes that `belongs` takes, asking about
    // interrupts on the way: one control word or parameter can be as long as
    // the whole input.
    template <bool (*belongs)(unsigned char)>
    std::int32_t skipWhile()
    {
        for (;;) {
            const unsigned char *const bound = nextCheckFrom(cursor_);
            while (cursor_ < bound && belongs(*cursor_))
                ++cursor_;
            if (cursor_ < bound || cursor_ == end_)
                return ecSuccess;
            if (interruptCheck_.isPending(interruptCheck_.context))
                return ecInterrupted;
        }
    }

    // After a control symbol's first byte from 0x80 up: the rest of that
    // character, so that no part of it is left as text.
    void skipRestOfCharacter(unsigned char first)
    {
        std::size_t more = encoding_->characterBytes[first] - 1u;
        const bool utf8 = encoding_->utf8;
        while (more > 0 && cursor_ < end_ && *cursor_ >= 0x80 && (!utf8 || *cursor_ < 0xC0)) {
            ++cursor_;
            --more;
        }
    }

    std::int32_t takeHexDigit()
    {
        const int digit = HexDigitValue(*cursor_);
        if (digit < 0)
            return ecBadHexDigit;
        ++cursor_;
        hexValue_ = hexValue_ * 16 + digit;
        if (hexDigitsLeft_ == 2) {
            hexDigitsLeft_ = 1;
            return ecSuccess;
        }
        if (rds_ != destSkip && !representable(forms().of[static_cast<unsigned char>(hexValue_)])) {
            readerState.unrepresentableCode = hexValue_ & 0xFF;
            return ecUnrepresentable;
        }
        emitCode(hexValue_);
        hexValue_ = 0;
        ris_ = inputNormal;
        hexDigitsLeft_ = 2;
        return ecSuccess;
    }

    // Whether the cursor is at a hex escape that takeText can take: two hex
    // digits after \' in emitted text outside any unfinished escape. takeText
    // stores a plain byte as the low byte of a word, so it is for little-endian
    // machines only.
    [[gnu::always_inline]] bool startsText() const
    {
        return std::endian::native == std::endian::little && end_ - cursor_ >= 4 && cursor_[1] == '\'' &&
               rds_ == destNormal && ris_ == inputNormal && hexDigitsLeft_ == 2 &&
               (HexDigitValue(cursor_[2]) | HexDigitValue(cursor_[3])) >= 0 &&
               representable(
                   forms().of[static_cast<unsigned char>(HexDigitValue(cursor_[2]) * 16 + HexDigitValue(cursor_[3]))]);
    }

    // Accented text: plain bytes and whole hex escapes, one per step, with the
    // effect of the usual steps. Which of the two comes next is unpredictable
    // in such text, so a step chooses by selection, not by a branch. A step
    // reads four bytes from its start and may store four, so steps start at
    // least four bytes before the end of input (the output, never past the
    // input consumed, then has room).
    [[gnu::always_inline]] void takeText(const unsigned char *runEnd)
    {
        const unsigned char *text = cursor_;
        const unsigned char *const lastStart = runEnd < end_ - 3 ? runEnd : end_ - 3;
        const std::uint64_t room = roomBeforeStop();
        std::uint64_t steps = 0;
        bool tookEscape = false;
        char *out = out_;
        const RtfCharacterForm *const escapeForms = forms().of;
        while (text < lastStart && steps < room) {
            const unsigned char first = text[0];
            const int high = HexDigitValue(text[2]);
            const int low = HexDigitValue(text[3]);
            const RtfCharacterForm &form = escapeForms[static_cast<unsigned char>(high * 16 + low)];
            // rtfNoForm is negative as a signed length, as a digit's -1 is.
            const int missing = hostForms ? static_cast<std::int32_t>(form.length) : 0;
            const bool escape = (first == '\\') & (text[1] == '\'') & ((high | low | missing) >= 0);
            const bool plain = byteClasses.of[first] == plainByte;
            if (!(escape | plain))
                break;
            std::uint32_t formBytes;
            std::memcpy(&formBytes, form.bytes, sizeof formBytes);
            const std::uint32_t bytes = escape ? formBytes : first;
            std::memcpy(out, &bytes, sizeof bytes);
            out += escape ? form.length : 1;
            text += escape ? 4 : 1;
            tookEscape |= escape;
            ++steps;
        }
        if (tookEscape)
            skipIfUnknown_ = false;
        out_ = out;
        count_ += steps;
        cursor_ = text;
    }

    // The common hex escape, two digits right after \' in emitted text, taken
    // in one step with the effect of dispatching \' and reading both digits:
    // neither step before the emission can reach the limit.
    [[gnu::always_inline]] bool takeWholeHexEscape()
    {
        if (rds_ != destNormal || hexDigitsLeft_ != 2 || end_ - cursor_ < 3)
            return false;
        const int high = HexDigitValue(cursor_[1]);
        const int low = HexDigitValue(cursor_[2]);
        if ((high | low) < 0 || !representable(forms().of[high * 16 + low]))
            return false;
        skipIfUnknown_ = false;
        out_ = writeHexForm(out_, forms(), high * 16 + low);
        ++count_;
        ris_ = inputNormal;
        cursor_ += 3;
        return true;
    }

    // The end of the ASCII letters from `from`, found for a whole 16-byte block
    // at once where one is there: word lengths vary without pattern, so a byte
    // loop would mispredict its exit at every word. Bytes from 0x80 up stop the
    // block; the caller's byte loop asks the locale about them.
    [[gnu::always_inline]] const unsigned char *asciiLettersEnd(const unsigned char *from) const
    {
#if defined(__SSE2__)
        if (end_ - from >= 16) {
            const auto notLetters = static_cast<unsigned>(~rtf_common::AsciiLetterMask(rtf_common::LoadBlock(from)));
            return from + __builtin_ctz(notLetters | 0x10000u);
        }
#endif
        return from;
    }

    // After a backslash: a control symbol, or a control word with its optional
    // parameter and delimiter. A word longer than any key is consumed whole and
    // is unknown, as no keyword is that long. Every digit counts in the
    // parameter's (saturating) value.
    [[gnu::always_inline]] std::int32_t takeControlSequence()
    {
        ++cursor_;
        if (cursor_ == end_)
            return ecEscapeAtEnd;
        if (!isLetter(*cursor_)) {
            if (*cursor_ == '\'' && takeWholeHexEscape())
                return ecSuccess;
            const unsigned char symbol = *cursor_++;
            if (symbol >= 0x80 && encoding_ != nullptr)
                skipRestOfCharacter(symbol);
            // The zero byte would pack to the key of the empty keyword.
            return dispatch(symbol == 0 ? nullptr : FindRtfKeyword({symbol, 0}), 0, false);
        }
        const unsigned char *const letters = cursor_;
        cursor_ = asciiLettersEnd(cursor_ + 1);
        if (cursor_ < end_ && isLetter(*cursor_)) {
            const std::int32_t code = skipWhile<isLetter>();
            if (code != ecSuccess)
                return code;
        }
        const auto letterCount = static_cast<std::size_t>(cursor_ - letters);

        if (cursor_ < end_ && *cursor_ == '-') {
            ++cursor_;
            if (cursor_ == end_)
                return ecEscapeAtEnd;
        }
        std::int32_t parameter = 0;
        bool hasParameter = false;
        if (cursor_ < end_ && isDigit(*cursor_)) {
            std::int64_t value = 0;
            for (;;) {
                const unsigned char *const bound = nextCheckFrom(cursor_);
                while (cursor_ < bound && isDigit(*cursor_)) {
                    const int digit = *cursor_ - '0';
                    value = value >= saturationThreshold ? saturatedValue(value, digit) : value * 10 + digit;
                    ++cursor_;
                }
                if (cursor_ < bound || cursor_ == end_)
                    break;
                if (interruptCheck_.isPending(interruptCheck_.context))
                    return ecInterrupted;
            }
            readerState.lParam = value;
            parameter = static_cast<std::int32_t>(value);
            hasParameter = true;
        }
        if (cursor_ < end_ && *cursor_ == ' ')
            ++cursor_;
        const RtfSymbol *symbol =
            letterCount <= rtfKeywordKeyBytes ? FindRtfKeyword(keyOfLetters(letters, letterCount, end_)) : nullptr;
        return dispatch(symbol, parameter, hasParameter);
    }

    // What ecTranslateKeyword does with the row found, done on the members for
    // all but the rare special actions, which go to the shared dispatcher.
    // Unknown words, properties and destinations are most control words of a
    // document, in no predictable order, so their effect on rds is selected
    // rather than branched on; an unknown word reads as a row of no effect.
    [[gnu::always_inline]] std::int32_t dispatch(const RtfSymbol *symbol, std::int32_t parameter, bool hasParameter)
    {
        static constexpr RtfSymbol unknownKeyword{"", symProp, 0};
        const RtfSymbol &row = symbol != nullptr ? *symbol : unknownKeyword;
        const bool skips = row.kind == symDest || (symbol == nullptr && skipIfUnknown_);
        rds_ = skips ? destSkip : rds_;
        skipIfUnknown_ = false;
        if (row.kind == symChar) {
            emitCode(row.code);
        } else if (row.kind == symSpecial) {
            storeSharedState();
            const std::int32_t code = ecTranslateKeyword(row.keyword, parameter, hasParameter);
            loadSharedState();
            return code;
        }
        return ecSuccess;
    }

    const unsigned char *cursor_;
    const unsigned char *const end_;
    const std::uint64_t stopCount_;
    const RtfInterruptCheck &interruptCheck_;
    const RtfMemory &memory_;
    const RtfTextEncoding *const encoding_;
    const RtfEscapeForms &hostForms_;
    const std::uint64_t checkInterval_;
    std::uint8_t inlineStack_[inlineStackBytes];
    std::uint8_t *stack_ = inlineStack_;
    std::size_t stackBytes_ = inlineStackBytes;
    std::uint64_t depth_ = 0;
    char *out_ = nullptr;
    std::uint64_t count_ = 0;
    std::int32_t rds_ = destNormal;
    std::int32_t ris_ = inputNormal;
    bool skipIfUnknown_ = false;
    int hexDigitsLeft_ = 2;
    std::int32_t hexValue_ = 0;
};

template <bool hostForms>
std::int32_t tokenize(const unsigned char *input, std::uint64_t length, std::uint64_t stopCount,
                      const RtfConversionHost &host, const RtfMemory &memory, const RtfEscapeForms &forms,
                      std::uint64_t *faultOffset)
{
    Tokenizer<hostForms> tokenizer(input, length, stopCount, host.interruptCheck, memory, host.encoding, forms);
    const std::int32_t code = tokenizer.run();
    tokenizer.releaseStack();
    if (faultOffset != nullptr && code != ecSuccess && code != ecInterrupted) {
        *faultOffset = static_cast<std::uint64_t>(tokenizer.position() - input);
    }
    return code;
}

}  // namespace

std::int32_t ecParseChar(std::int32_t code) noexcept
{
    RtfReaderState &state = readerState;
    if (state.rds == destSkip)
        return ecSuccess;
    char *out = state.outBuffer + state.outPos;
    if (state.ris == inputHex) {
        out = writeHexForm(out, rtfWindows1252InUtf8, code);
    } else {
        *out++ = plainOrSpace(static_cast<unsigned char>(code));
    }
    state.outPos = static_cast<std::uint64_t>(out - state.outBuffer);
    ++state.utf8CharCount;
    return ecSuccess;
}

extern constexpr RtfTextEncoding rtfUtf8Encoding = [] {
    RtfTextEncoding encoding{true, {}};
    for (int byte = 0; byte < 256; ++byte) {
        encoding.characterBytes[byte] = byte >= 0xF0 && byte < 0xF8   ? 4
                                        : byte >= 0xE0 && byte < 0xF0 ? 3
                                        : byte >= 0xC0 && byte < 0xE0 ? 2
                                                                      : 1;
    }
    return encoding;
}();

std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit) noexcept
{
    return ConvertRtf(buffer, length, limit,
                      RtfConversionHost{{nullptr, nullptr, 0}, {nullptr, nullptr, nullptr}, nullptr, nullptr});
}

std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit,
                        const RtfConversionHost &host) noexcept
{
    return ConvertRtf(buffer, length, limit, host, nullptr);
}

std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit, const RtfConversionHost &host,
                        std::uint64_t *faultOffset) noexcept
{
    RtfReaderState &state = readerState;
    ResetReaderState();
    if (length == 0) {
        buffer[0] = '\0';
        return ecSuccess;
    }
    const RtfMemory memory =
        host.memory.allocate != nullptr ? host.memory : RtfMemory{systemAllocate, systemRelease, nullptr};
    if (length > SIZE_MAX - outputRoom)
        return ecNoMemoryForOutput;
    // The area is not zero-filled: only the bytes below outPos are ever read.
    state.outBuffer = static_cast<char *>(memory.allocate(memory.context, length + outputRoom));
    if (state.outBuffer == nullptr)
        return ecNoMemoryForOutput;

    // 64-bit arithmetic: limit + 5 cannot overflow near INT32_MAX.
    const bool limited = limit >= 0;
    const std::uint64_t limitCount = limited ? static_cast<std::uint64_t>(limit) : 0;
    const std::uint64_t stopCount = limited ? limitCount + kCutSuffixLength + 1 : UINT64_MAX;

    const auto *input = reinterpret_cast<const unsigned char *>(buffer);
    std::int32_t code =
        host.escapeForms != nullptr
            ? tokenize<true>(input, length, stopCount, host, memory, *host.escapeForms, faultOffset)
            : tokenize<false>(input, length, stopCount, host, memory, rtfWindows1252InUtf8, faultOffset);
    const bool reachedLimit = limited && state.utf8CharCount >= limitCount;
    if (code == ecSuccess && !reachedLimit && state.cGroup > 0) {
        code = ecGroupOpenAtEnd;
        if (faultOffset != nullptr)
            *faultOffset = length;
    }
    if (code == ecSuccess) {
        const char *text = state.outBuffer;
        const void *firstZero = std::memchr(text, '\0', state.outPos);
        std::size_t textLength =
            firstZero != nullptr ? static_cast<std::size_t>(static_cast<const char *>(firstZero) - text) : state.outPos;
        const bool withSuffix = limited && state.utf8CharCount > limitCount;
        if (withSuffix) {
            textLength = host.encoding != nullptr && !host.encoding->utf8
                             ? withoutIncompleteCharacter(text, textLength, *host.encoding)
                             : withoutIncompleteTail(text, textLength);
        }
        std::memcpy(buffer, text, textLength);
        if (withSuffix) {
            std::memcpy(buffer + textLength, kCutSuffix, kCutSuffixLength);
            textLength += kCutSuffixLength;
        }
        buffer[textLength] = '\0';
    }
    memory.release(memory.context, state.outBuffer);
    state.outBuffer = nullptr;
    state.cGroup = 0;
    return code;
}
