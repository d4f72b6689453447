#include "extension/database_encoding.h"

extern "C" {
#include "catalog/namespace.h"
#include "lib/stringinfo.h"
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A slice of text converted in one step, between two interrupt checks.
constexpr std::size_t kConversionSlice = std::size_t{1} << 20;

// The longest character of any server encoding, in bytes.
constexpr std::size_t kLongestCharacter = 4;

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the UTF-8 sequence that `lead` begins; the readers write
// well-formed UTF-8 only.
std::size_t Utf8CharacterLength(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Writes what stands for the UTF-8 character at `character`, which the
// database encoding cannot hold.
void AppendUnconvertible(StringInfo out, const unsigned char *character, UnconvertibleCharacter unconvertible)
{
    if (unconvertible == UnconvertibleCharacter::kCharacterReference) {
        char reference[16];
        const int written =
            std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(utf8_to_unicode(character)));
        appendBinaryStringInfo(out, reference, written);
    } else {
        appendStringInfoChar(out, '?');
    }
}

// Appends the valid UTF-8 text `utf8` to `out` in the database encoding.
void AppendInDatabaseEncoding(StringInfo out, const char *utf8, std::size_t length,
                              UnconvertibleCharacter unconvertible)
{
    const int encoding = GetDatabaseEncoding();
    const Oid conversion = FindDefaultConversionProc(PG_UTF8, encoding);
    const bool no_error = unconvertible != UnconvertibleCharacter::kError;
    // Room for as many bytes as the UTF-8 text, which the converted text
    // rarely exceeds, so that it is seldom copied as it grows; room that is
    // never written is never touched.
    const std::size_t most_room = MaxAllocSize - 2 - static_cast<std::size_t>(out->len);
    enlargeStringInfo(out,
                      static_cast<int>(std::min(length + kConversionSlice * MAX_CONVERSION_GROWTH + 1, most_room)));
    auto *p = reinterpret_cast<unsigned char *>(const_cast<char *>(utf8));
    while (length > 0) {
        CHECK_FOR_INTERRUPTS();
        std::size_t slice = std::min(length, kConversionSlice);
        // End the slice on a character boundary.
        while (slice < length && (p[slice] & 0xC0) == 0x80)
            --slice;
        std::size_t taken = 0;
        if (OidIsValid(conversion)) {
            enlargeStringInfo(out, static_cast<int>(slice * MAX_CONVERSION_GROWTH + 1));
            taken = static_cast<std::size_t>(pg_do_encoding_conversion_buf(
                conversion, PG_UTF8, encoding, p, static_cast<int>(slice),
                reinterpret_cast<unsigned char *>(out->data + out->len), out->maxlen - out->len, no_error));
            out->len += static_cast<int>(std::strlen(out->data + out->len));
        } else if (!no_error) {
            // No conversion at all: the server's own error says so.
            pg_any_to_server(reinterpret_cast<const char *>(p), static_cast<int>(slice), PG_UTF8);
        }
        p += taken;
        length -= taken;
        // The conversion stopped before a character it cannot convert.
        if (taken < slice) {
            const std::size_t character = std::min(Utf8CharacterLength(*p), length);
            AppendUnconvertible(out, p, unconvertible);
            p += character;
            length -= character;
        }
    }
}

// A database text of `length` bytes in UTF-8, as a new value; returns its
// length in `utf8_length`.
char *TextInUtf8(const char *document, std::size_t length, std::size_t &utf8_length)
{
    const int encoding = GetDatabaseEncoding();
    const Oid conversion = FindDefaultConversionProc(encoding, PG_UTF8);
    // Every server encoding converts to at most three UTF-8 bytes per byte,
    // as U+FFFD does for one byte; the conversion asks for room for its
    // greatest growth on top. Room that is never written is never touched.
    std::size_t capacity = 3 * length + kConversionSlice * MAX_CONVERSION_GROWTH + 1;
    char *utf8 = static_cast<char *>(MemoryContextAllocHuge(CurrentMemoryContext, capacity));
    std::size_t written = 0;
    auto *p = reinterpret_cast<unsigned char *>(const_cast<char *>(document));
    const unsigned char *end = p + length;
    while (p < end) {
        CHECK_FOR_INTERRUPTS();
        const std::size_t slice = std::min(static_cast<std::size_t>(end - p), kConversionSlice);
        if (capacity - written < slice * MAX_CONVERSION_GROWTH + 1) {
            capacity = written + 3 * static_cast<std::size_t>(end - p) + slice * MAX_CONVERSION_GROWTH + 1;
            utf8 = static_cast<char *>(repalloc_huge(utf8, capacity));
        }
        std::size_t taken = 0;
        if (OidIsValid(conversion)) {
            taken = static_cast<std::size_t>(
                pg_do_encoding_conversion_buf(conversion, encoding, PG_UTF8, p, static_cast<int>(slice),
                                              reinterpret_cast<unsigned char *>(utf8 + written),
                                              static_cast<int>(slice * MAX_CONVERSION_GROWTH + 1), true));
            written += std::strlen(utf8 + written);
        }
        p += taken;
        if (taken == slice)
            continue;
        // The conversion stopped at a character that the slice cuts, which
        // the next slice begins with, or at one it cannot convert.
        const std::size_t rest_of_slice = slice - taken;
        const int character =
            pg_encoding_verifymbchar(encoding, reinterpret_cast<const char *>(p), static_cast<int>(rest_of_slice));
        if (character < 0 && rest_of_slice < kLongestCharacter && p + rest_of_slice < end)
            continue;
        std::memcpy(utf8 + written, kReplacementCharacter, 3);
        written += 3;
        p += character > 0 ? static_cast<std::size_t>(character) : 1;
    }
    utf8_length = written;
    return utf8;
}

}  // namespace

bool DatabaseTextIsConverted()
{
    const int encoding = GetDatabaseEncoding();
    return encoding != PG_UTF8 && encoding != PG_SQL_ASCII;
}

ReaderInput ReaderInputOf(const struct varlena *document, bool text_document)
{
    ReaderInput input{VARDATA_ANY(document), VARSIZE_ANY_EXHDR(document), nullptr};
    if (text_document && DatabaseTextIsConverted()) {
        input.utf8_copy = TextInUtf8(input.data, input.length, input.length);
        input.data = input.utf8_copy;
    }
    return input;
}

void ReleaseReaderInput(ReaderInput &input)
{
    if (input.utf8_copy != nullptr)
        pfree(input.utf8_copy);
    input.utf8_copy = nullptr;
}

text *InDatabaseEncoding(text *value, UnconvertibleCharacter unconvertible)
{
    if (!DatabaseTextIsConverted())
        return value;
    StringInfoData converted;
    initStringInfo(&converted);
    appendStringInfoSpaces(&converted, VARHDRSZ);
    AppendInDatabaseEncoding(&converted, VARDATA(value), VARSIZE(value) - VARHDRSZ, unconvertible);
    SET_VARSIZE(converted.data, converted.len);
    pfree(value);
    return reinterpret_cast<text *>(converted.data);
}

char *ToDatabaseEncodingReplacing(char *utf8)
{
    if (!DatabaseTextIsConverted())
        return utf8;
    StringInfoData converted;
    initStringInfo(&converted);
    AppendInDatabaseEncoding(&converted, utf8, std::strlen(utf8), UnconvertibleCharacter::kQuestionMark);
    return converted.data;
}
