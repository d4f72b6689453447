// A conversion that takes the input strictly one byte at a time, with none of
// the engine's bulk paths (plain and raw runs, the whole hex escape, frame
// reuse). It shares the keyword dispatcher and the emit operation with the
// engine, so comparing the two checks that the bulk paths change nothing.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rtf/converter/rtf_converter.h"
#include "rtf/converter/rtf_emit.h"
#include "rtf/converter/rtf_keywords.h"
#include "rtf/converter/rtf_reader_state.h"

// Outcome to compare with ConvertRtf's code and buffer; text is empty whenever code is not
// ecSuccess.
struct ByteAtATimeResult {
    std::int32_t code;
    std::string text;
};

// Returns the length to keep. It steps back over at most three continuation bytes to the lead and
// compares the length that lead promises with the bytes present: "ab" followed by E2 82 needs 3,
// has 2, and is cut to 2.
inline std::size_t WithoutIncompleteUtf8Tail(const std::string &text)
{
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    // Empty text, or nothing but continuation bytes, has no lead to judge by and is kept whole.
    if (start == 0)
        return text.size();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t needed = lead >= 0xF0 && lead < 0xF8   ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC0 && lead < 0xE0 ? 2
                                                             : 1;
    const std::size_t present = text.size() - start + 1;
    return needed > present ? start - 1 : text.size();
}

// Works on the process-wide readerState, so it must not overlap a ConvertRtf call. The input is
// only read; output goes to a local area.
inline ByteAtATimeResult ConvertByteAtATime(const unsigned char *input, std::uint64_t length, std::int32_t limit)
{
    RtfReaderState &state = readerState;
    ResetReaderState();
    if (length == 0)
        return {ecSuccess, {}};
    // The spare bytes matter: ecParseChar stores four bytes for a hex escape, however short its
    // form is.
    std::vector<char> out(length + 5);
    state.outBuffer = out.data();
    std::vector<std::pair<std::int32_t, std::int32_t>> groups;
    // Kept outside the group stack, so a half-read escape survives a nested group and is completed
    // by the next digit read in hex state.
    int hexDigitsLeft = 2;
    std::int32_t hexValue = 0;
    // outBuffer points into the local vector, so it is cleared before that vector goes away.
    const auto fail = [&](std::int32_t code) {
        state.outBuffer = nullptr;
        return ByteAtATimeResult{code, {}};
    };

    std::uint64_t i = 0;
    while (i < length) {
        // Reading stops at limit + 5 characters; the 64-bit sum cannot overflow for a limit near
        // INT32_MAX.
        if (limit >= 0 && state.utf8CharCount > static_cast<std::uint64_t>(limit) + 4)
            break;
        unsigned char byte = input[i];
        // Tested before the braces and the backslash, which are plain data in a raw run. Bytes of
        // a skipped destination count down cbBin too, or the run would end in the wrong place.
        if (state.ris == inputBinary) {
            if (--state.cbBin <= 0)
                state.ris = inputNormal;
            if (state.rds != destSkip) {
                out[state.outPos++] = (byte == '\r' || byte == '\n') ? ' ' : static_cast<char>(byte);
                ++state.utf8CharCount;
            }
            ++i;
        } else if (byte == '{') {
            // The new group inherits rds, so a group inside a skipped destination is skipped as
            // well, but it starts in normal input.
            groups.emplace_back(state.rds, state.ris);
            state.ris = inputNormal;
            ++i;
        } else if (byte == '}') {
            if (groups.empty())
                return fail(ecCloseWithoutOpen);
            state.rds = groups.back().first;
            state.ris = groups.back().second;
            groups.pop_back();
            ++i;
        } else if (byte == '\r' || byte == '\n') {
            ++i;
        } else if (byte == '\\') {
            if (++i == length)
                return fail(ecEscapeAtEnd);
            byte = input[i];
            if (!std::isalpha(byte)) {
                const char keyword[2] = {static_cast<char>(byte), '\0'};
                ++i;
                ecTranslateKeyword(keyword, 0, false);
                continue;
            }
            std::string word;
            while (i < length && std::isalpha(input[i]))
                word += static_cast<char>(input[i++]);
            // The minus sign is consumed and dropped: \li-720 passes 720.
            if (i < length && input[i] == '-') {
                if (++i == length)
                    return fail(ecEscapeAtEnd);
            }
            std::int64_t value = 0;
            bool hasParameter = false;
            if (i < length && std::isdigit(input[i])) {
                hasParameter = true;
                while (i < length && std::isdigit(input[i])) {
                    const int digit = input[i++] - '0';
                    value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
                }
                // lParam gets the full saturating value, while the dispatcher gets its low 32
                // bits: 4294967297 arrives there as 1.
                state.lParam = value;
            }
            // One space belongs to the control word; a second one is text.
            if (i < length && input[i] == ' ')
                ++i;
            // A word cut to 39 letters is still longer than the engine's 16-letter keys, so
            // cutting cannot make it a known keyword.
            ecTranslateKeyword(word.substr(0, 39).c_str(), static_cast<std::int32_t>(value), hasParameter);
        } else if (state.ris == inputNormal) {
            ecParseChar(byte);
            ++i;
        } else {
            const unsigned char folded = byte | 0x20;
            std::int32_t digit = -1;
            if (byte >= '0' && byte <= '9') {
                digit = byte - '0';
            } else if (folded >= 'a' && folded <= 'f') {
                digit = folded - 'a' + 10;
            }
            if (digit < 0)
                return fail(ecBadHexDigit);
            hexValue = hexValue * 16 + digit;
            if (hexDigitsLeft == 2) {
                hexDigitsLeft = 1;
            } else {
                // Emission comes before ris returns to normal, because ecParseChar picks the
                // Windows-1252 form by ris. For \'e9 the value is 14 * 16 + 9 = 233.
                ecParseChar(hexValue);
                hexValue = 0;
                state.ris = inputNormal;
                hexDigitsLeft = 2;
            }
            ++i;
        }
    }

    const bool limited = limit >= 0;
    // Open groups are excused once the limit is reached: "{abc" succeeds with limit 3 and fails
    // with limit 4.
    if (!(limited && state.utf8CharCount >= static_cast<std::uint64_t>(limit)) && !groups.empty()) {
        return fail(ecGroupOpenAtEnd);
    }
    // Text ends at the first zero byte written, as it does in ConvertRtf.
    std::string text(out.data(), strnlen(out.data(), state.outPos));
    // Exactly limit characters get no suffix. An incomplete tail goes first, since it could not be
    // found once the suffix follows it.
    if (limited && state.utf8CharCount > static_cast<std::uint64_t>(limit)) {
        text.resize(WithoutIncompleteUtf8Tail(text));
        text += " ...";
    }
    state.outBuffer = nullptr;
    return {ecSuccess, text};
}
