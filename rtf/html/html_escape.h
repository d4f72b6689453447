// Text and attribute values made safe for HTML: the five characters that
// can end or start markup become character references, and characters that
// an HTML parser reports as errors (controls other than white space,
// noncharacters) are left out or replaced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace rtf_html {

// What an ASCII byte becomes: kKeep, kDrop, or the index of its reference.
enum AsciiEscape : std::uint8_t { kKeep, kDrop, kAmp, kLt, kGt, kQuot, kApos };

inline constexpr std::array<std::uint8_t, 128> kAsciiEscapes = [] {
    std::array<std::uint8_t, 128> table{};
    for (int byte = 0; byte < 0x20; ++byte)
        table[byte] = kDrop;
    table['\t'] = kKeep;
    table['\n'] = kKeep;
    table['\f'] = kKeep;
    table['\r'] = kKeep;
    table[0x7F] = kDrop;
    table['&'] = kAmp;
    table['<'] = kLt;
    table['>'] = kGt;
    table['"'] = kQuot;
    table['\''] = kApos;
    return table;
}();

inline constexpr std::string_view kReferences[] = {"", "", "&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

// The longest that escaping makes one input byte.
inline constexpr std::size_t kMaxEscapeGrowth = 6;

// Whether a UTF-8 sequence of two to four bytes (well-formed) is a C1
// control or a noncharacter, which HTML parsers report.
inline bool IsUnwantedSequence(const unsigned char *p, std::size_t length)
{
    if (length == 2)
        return p[0] == 0xC2 && p[1] < 0xA0;  // U+0080 to U+009F
    if (length == 3) {
        if (p[0] == 0xEF && p[1] == 0xB7 && p[2] >= 0x90 && p[2] <= 0xAF)
            return true;                                      // U+FDD0 to U+FDEF
        return p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;  // U+FFFE, U+FFFF
    }
    return length == 4 && (p[1] & 0x0F) == 0x0F && p[2] == 0xBF && p[3] >= 0xBE;  // U+nFFFE, U+nFFFF
}

#if defined(__SSE2__)
// A bit for each byte of the block that may need more than a copy: ASCII
// controls and markup characters, and the lead bytes of the only UTF-8
// sequences that can be unwanted (0xC2 for C1 controls, 0xEF and 0xF0 up
// for noncharacters). Continuation bytes and other leads pass.
inline int SpecialMask(__m128i block)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_cmplt_epi8(block, zero);
    const __m128i control = _mm_andnot_si128(high, _mm_cmplt_epi8(block, _mm_set1_epi8(0x20)));
    const __m128i markup = _mm_or_si128(
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('&')), _mm_cmpeq_epi8(block, _mm_set1_epi8('<'))),
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('>')), _mm_cmpeq_epi8(block, _mm_set1_epi8('"')))),
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F))));
    const __m128i leads =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xC2))),
                                  _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xEF)))),
                     _mm_and_si128(high, _mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(0xEF)))));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, markup), leads));
}
#endif

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVALE_HTML_AVX2 1
inline const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// SpecialMask for 32 bytes at a time, where the processor has AVX2: copies
// blocks that need nothing from p to out, and stops at the first block
// that has a special byte, having copied the bytes before it.
__attribute__((target("avx2"))) inline void CopyPlainBlocksAvx2(const unsigned char *&p, const unsigned char *end,
                                                                char *&out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i space = _mm256_set1_epi8(0x20);
    const __m256i ampersand_or_apostrophe = _mm256_set1_epi8(0x27);  // 0x26 and 0x27 with the low bit set
    const __m256i angle = _mm256_set1_epi8(0x3E);                    // 0x3C and 0x3E with bit 1 set
    const __m256i one = _mm256_set1_epi8(0x01);
    const __m256i two = _mm256_set1_epi8(0x02);
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i del = _mm256_set1_epi8(0x7F);
    const __m256i c2 = _mm256_set1_epi8(static_cast<char>(0xC2));
    const __m256i ef = _mm256_set1_epi8(static_cast<char>(0xEF));
    while (end - p >= 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i high = _mm256_cmpgt_epi8(zero, block);
        const __m256i control = _mm256_andnot_si256(high, _mm256_cmpgt_epi8(space, block));
        const __m256i markup =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(block, one), ampersand_or_apostrophe),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(block, two), angle)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(block, quote), _mm256_cmpeq_epi8(block, del)));
        const __m256i leads =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(block, c2), _mm256_cmpeq_epi8(block, ef)),
                            _mm256_and_si256(high, _mm256_cmpgt_epi8(block, ef)));
        const auto mask =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(control, markup), leads)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), block);
        if (mask != 0) {
            const auto plain = static_cast<std::size_t>(__builtin_ctz(mask));
            p += plain;
            out += plain;
            return;
        }
        p += 32;
        out += 32;
    }
}
#endif

// Whether escaping leaves anything of the text: false when it is nothing
// but controls that are left out.
inline bool HasVisibleCharacter(const char *text, std::size_t length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const end = p + length;
    while (p < end) {
        if (*p < 0x80) {
            if (kAsciiEscapes[*p] != kDrop)
                return true;
            ++p;
            continue;
        }
        const std::size_t sequence = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : 2;
        if (sequence > static_cast<std::size_t>(end - p))
            return false;
        if (sequence > 2 || !IsUnwantedSequence(p, sequence))
            return true;  // a noncharacter shows as U+FFFD
        p += sequence;
    }
    return false;
}

// Writes the escaped form of valid UTF-8 text at out, which must have room
// for EscapedRoom(length) bytes, and returns the end of what it wrote. Text
// that needs nothing is copied a block at a time as it is scanned.
inline std::size_t EscapedRoom(std::size_t length)
{
    return length * kMaxEscapeGrowth + 16;
}

// With `padded`, 15 bytes past the end may be read (their value does not
// matter), so that the last piece is scanned as a block too.
inline char *EscapeTo(char *out, const char *text, std::size_t length, bool padded = false)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const end = p + length;
    while (p < end) {
#if defined(QUORVALE_HTML_AVX2)
        if (kHaveAvx2 && end - p >= 32) {
            CopyPlainBlocksAvx2(p, end, out);
            if (end - p < 16 && !padded)
                continue;
        }
#endif
#if defined(__SSE2__)
        const std::ptrdiff_t left = end - p;
        if (left >= 16 || padded) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            int mask = SpecialMask(block);
            if (left < 16)
                mask |= 1 << left;  // the end counts as special
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
            if (mask == 0) {
                p += 16;
                out += 16;
                continue;
            }
            const auto plain = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            p += plain;
            out += plain;
            if (p >= end)
                break;
        }
#endif
        const unsigned char byte = *p;
        if (byte < 0x80) {
            const std::uint8_t escape = kAsciiEscapes[byte];
            if (escape == kKeep) {
                *out++ = static_cast<char>(byte);
            } else {
                const std::string_view reference = kReferences[escape];
                std::memcpy(out, reference.data(), reference.size());
                out += reference.size();
            }
            ++p;
            continue;
        }
        if (byte < 0xC0) {  // a continuation byte, reached by the scalar tail
            *out++ = static_cast<char>(byte);
            ++p;
            continue;
        }
        const std::size_t sequence = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        if (sequence > static_cast<std::size_t>(end - p))
            break;
        if (!IsUnwantedSequence(p, sequence)) {
            std::memcpy(out, p, sequence);
            out += sequence;
        } else if (sequence > 2) {
            std::memcpy(out, "\xEF\xBF\xBD", 3);  // a noncharacter is shown as U+FFFD
            out += 3;
        }
        p += sequence;
    }
    return out;
}

}  // namespace rtf_html
