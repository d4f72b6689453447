// The reader state shared by the tokenizer and the keyword dispatcher. One set
// exists in the process; every conversion starts by resetting all of it.
#pragma once

#include <cstdint>

// Destination states.
inline constexpr std::int32_t destNormal = 0;  // text is emitted
inline constexpr std::int32_t destSkip = 1;    // text is discarded

// Input states.
inline constexpr std::int32_t inputNormal = 0;  // ordinary tokenizing
inline constexpr std::int32_t inputBinary = 1;  // inside a run of raw bytes
inline constexpr std::int32_t inputHex = 2;     // reading the two digits of a hex escape

struct RtfReaderState {
    std::int32_t rds;
    std::int32_t ris;
    bool fSkipDestIfUnk;  // set by \*: an unknown next keyword skips its group
    std::int64_t lParam;  // digits of the latest control word that had some
    std::int64_t cbBin;   // bytes left in the current raw run
    std::int64_t cGroup;  // open groups; the engine keeps what each saved
    char *outBuffer;      // output area of the running conversion
    std::uint64_t outPos;
    std::uint64_t utf8CharCount;       // emissions so far, whatever their byte count
    std::int32_t unrepresentableCode;  // the escape that ended a conversion with ecUnrepresentable
};

extern RtfReaderState readerState;

void ResetReaderState() noexcept;
