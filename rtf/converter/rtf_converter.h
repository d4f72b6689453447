// RTF document to plain text, converted in place in the caller's buffer.
//
// The converter is server-free: it includes no server header, takes its
// working areas from its host (by default the system heap) and releases all
// of them before it returns, on every path. It never throws. It keeps process-wide
// reader state, so it is not re-entrant: one conversion at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of ConvertRtf. On any code other than ecSuccess the caller's
// buffer is left exactly as it was: it still holds the input.
inline constexpr std::int32_t ecSuccess = 0;
// A closing brace with no group open.
inline constexpr std::int32_t ecCloseWithoutOpen = 1;
// No memory to grow the group stack at an opening brace.
inline constexpr std::int32_t ecNoMemoryForGroup = 2;
// The input ended with a group still open and the limit did not cut the text.
inline constexpr std::int32_t ecGroupOpenAtEnd = 3;
// A byte other than 0-9, a-f, A-F where a hex escape expects a digit.
inline constexpr std::int32_t ecBadHexDigit = 4;
// The input ended right after a backslash, or right after the minus sign of
// a control word's parameter.
inline constexpr std::int32_t ecEscapeAtEnd = 7;
// The output area (input length + 5 bytes) could not be obtained.
inline constexpr std::int32_t ecNoMemoryForOutput = 8;
// The interrupt check reported a pending interrupt; the conversion stopped.
// The caller is expected to let its host act on the interrupt.
inline constexpr std::int32_t ecInterrupted = 9;

// A hex escape's character is one that the host's escape forms say its
// encoding cannot hold; readerState.unrepresentableCode is the escape's code.
inline constexpr std::int32_t ecUnrepresentable = 10;

// Limit value meaning "no limit". Every negative limit means no limit.
inline constexpr std::int32_t rtfNoLimit = -1;

// A way for the host to serve or stop on a pending interrupt. isPending is
// called with context about every `interval` input bytes,
// inside a long control word or parameter too. It may serve the interrupt
// itself and return false: the conversion then goes on where it was, as if
// never paused. When it returns true the conversion releases its areas and
// returns ecInterrupted. It may also leave by longjmp (a host's error raised
// while serving): the conversion then holds nothing but what it took from the
// host's RtfMemory, which the host must release with its own error cleanup,
// and the next conversion starts afresh. A null isPending means no check.
// `interval` is the number of input bytes between checks; 0 means
// rtfInterruptCheckInterval.
struct RtfInterruptCheck {
    bool (*isPending)(void *context);
    void *context;
    std::uint64_t interval;
};

inline constexpr std::uint64_t rtfInterruptCheckInterval = 64 * 1024;

// Where a conversion takes its output area and its group stack. allocate
// returns null when it has no memory (the conversion then ends with
// ecNoMemoryForOutput or ecNoMemoryForGroup); release gets back every area
// before ConvertRtf returns. A null allocate means malloc and free.
struct RtfMemory {
    void *(*allocate)(void *context, std::size_t bytes);
    void (*release)(void *context, void *area);
    void *context;
};

// How the text the conversion goes into encodes a character, for control
// symbols made of a backslash and a non-ASCII character: such a symbol takes
// the whole character, characterBytes[first byte] bytes in all (bytes that
// cannot continue a character end it early), so that no part of a character
// is left behind. With utf8 a cut drops an incomplete UTF-8 tail; otherwise
// a cut drops a last character that characterBytes says is incomplete.
struct RtfTextEncoding {
    bool utf8;
    std::uint8_t characterBytes[256];
};

// UTF-8: 2 to 4 bytes by the first byte, one for ASCII and stray bytes.
extern const RtfTextEncoding rtfUtf8Encoding;

// A character in the output's encoding: `length` bytes (at most four) of
// `bytes`, or rtfNoForm when the encoding cannot hold it.
struct RtfCharacterForm {
    char bytes[4];
    std::uint32_t length;
};
inline constexpr std::uint32_t rtfNoForm = 0xFFFFFFFF;

// What a hex escape writes, by its code.
struct RtfEscapeForms {
    RtfCharacterForm of[256];
};

// Every code read as Windows-1252, in UTF-8; the code 0 and the five codes
// Windows-1252 leaves undefined write nothing.
extern const RtfEscapeForms rtfWindows1252InUtf8;

// What a host gives one conversion. A null encoding keeps the original rule:
// a control symbol is one byte, whatever it is. Null escape forms mean
// rtfWindows1252InUtf8.
struct RtfConversionHost {
    RtfInterruptCheck interruptCheck;
    RtfMemory memory;
    const RtfTextEncoding *encoding;
    const RtfEscapeForms *escapeForms;
};

// Converts the first `length` bytes of `buffer`, which must have room for at
// least length + 5 bytes. On ecSuccess the buffer holds the plain text (UTF-8
// where the document is) followed by a zero byte; the text is never longer
// than length + 4 bytes.
//
// `limit` counts emitted characters (a byte of text, a hex escape, a keyword's
// character each count one). With limit L >= 0 the text keeps at most L + 5
// characters and gets the suffix " ..." when it has more than L; a text that
// reached L characters succeeds even with groups still open. A cut text never
// ends in an incomplete UTF-8 sequence: such a tail is dropped before the
// suffix. Negative limits mean no limit.
//
// Besides the output area (length + 5 bytes) a conversion holds at most one
// byte of group stack per four open groups, doubled while it grows.
std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit) noexcept;
std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit,
                        const RtfConversionHost &host) noexcept;

// The same conversion, which also says where a failed one stopped: on a code
// other than ecSuccess and ecInterrupted, *faultOffset is the offset from the
// buffer's start of the byte at which the conversion failed (the unmatched
// "}", the byte that is not a hex digit, the "{" that got no memory), of the
// byte just after a hex escape the host's encoding cannot hold, or `length`
// where the input ended too soon (a group still open, a backslash or a
// parameter's minus sign at the end). Results are those of ConvertRtf.
std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit, const RtfConversionHost &host,
                        std::uint64_t *faultOffset) noexcept;
