// RTF document to plain text, converted in place in the caller's buffer.
//
// The converter is server-free: it includes no server header, takes its
// working areas from the system heap (malloc/free) and releases all of them
// before it returns, on every path. It never throws. It keeps process-wide
// reader state, so it is not re-entrant: one conversion at a time.
#pragma once

#include <cstdint>

// Result codes of ConvertRtf. On any code other than ecSuccess the caller's
// buffer is left exactly as it was: it still holds the input.
inline constexpr std::int32_t ecSuccess = 0;
// A closing brace with no group open.
inline constexpr std::int32_t ecCloseWithoutOpen = 1;
// No memory for the frame of an opening brace.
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

// Limit value meaning "no limit". Every negative limit means no limit.
inline constexpr std::int32_t rtfNoLimit = -1;

// A way for the host to stop a long conversion. isPending is called with
// context about every rtfInterruptCheckInterval input bytes; when it returns
// true the conversion releases its areas and returns ecInterrupted. It must
// return normally: it must not throw or leave by longjmp (the engine's heap
// areas would be lost). A null isPending means no check.
struct RtfInterruptCheck {
  bool (*isPending)(void *context);
  void *context;
};

inline constexpr std::uint64_t rtfInterruptCheckInterval = 64 * 1024;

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
std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit) noexcept;
std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit,
                        const RtfInterruptCheck &interruptCheck) noexcept;

// The same conversion, which also says where a failed one found its fault:
// on a code other than ecSuccess and ecInterrupted, *faultOffset is the
// offset from the buffer's start of the byte at which the conversion failed
// (the unmatched "}", the byte that is not a hex digit, the "{" that got no
// memory) or `length` where the input ended too soon (a group still open, a
// backslash or a parameter's minus sign at the end). Results are those of
// ConvertRtf.
std::int32_t ConvertRtf(char *buffer, const std::uint64_t &length, std::int32_t limit,
                        const RtfInterruptCheck &interruptCheck, std::uint64_t *faultOffset) noexcept;
