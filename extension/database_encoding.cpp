#include "database_encoding.h"

extern "C" {
#include "catalog/namespace.h"
#include "lib/stringinfo.h"
}

#include <algorithm>
#include <cstring>

namespace {

// A slice of UTF-8 text converted to the database encoding in one step.
constexpr std::size_t kConversionSlice = std::size_t{1} << 20;

}  // namespace

text *ToDatabaseEncoding(const char *utf8, std::size_t length)
{
    StringInfoData converted;
    initStringInfo(&converted);
    appendStringInfoSpaces(&converted, VARHDRSZ);
    while (length > 0) {
        CHECK_FOR_INTERRUPTS();
        std::size_t slice = std::min(length, kConversionSlice);
        // End the slice on a character boundary.
        while (slice < length && (static_cast<unsigned char>(utf8[slice]) & 0xC0) == 0x80)
            --slice;
        char *piece = pg_any_to_server(utf8, static_cast<int>(slice), PG_UTF8);
        appendBinaryStringInfo(&converted, piece, static_cast<int>(strlen(piece)));
        pfree(piece);
        utf8 += slice;
        length -= slice;
    }
    SET_VARSIZE(converted.data, converted.len);
    return reinterpret_cast<text *>(converted.data);
}

text *InDatabaseEncoding(text *value)
{
    const int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII)
        return value;
    text *converted = ToDatabaseEncoding(VARDATA(value), VARSIZE(value) - VARHDRSZ);
    pfree(value);
    return converted;
}

char *ToDatabaseEncodingReplacing(char *utf8)
{
    const int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII)
        return utf8;
    const Oid conversion = FindDefaultConversionProc(PG_UTF8, encoding);
    StringInfoData converted;
    initStringInfo(&converted);
    auto *p = reinterpret_cast<unsigned char *>(utf8);
    std::size_t left = std::strlen(utf8);
    while (left > 0) {
        CHECK_FOR_INTERRUPTS();
        const int slice = static_cast<int>(std::min(left, kConversionSlice));
        int taken = 0;
        if (OidIsValid(conversion)) {
            enlargeStringInfo(&converted, slice * MAX_CONVERSION_GROWTH + 1);
            taken = pg_do_encoding_conversion_buf(conversion, PG_UTF8, encoding, p, slice,
                                                  reinterpret_cast<unsigned char *>(converted.data + converted.len),
                                                  converted.maxlen - converted.len, true);
            converted.len += static_cast<int>(std::strlen(converted.data + converted.len));
        }
        p += taken;
        left -= static_cast<std::size_t>(taken);
        // The conversion stopped at a character it cannot convert, or before
        // one that the slice cut (the engine writes valid UTF-8 only).
        const std::size_t character = *p < 0xC0 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
        if (left > 0 && taken < slice && character <= static_cast<std::size_t>(slice - taken)) {
            appendStringInfoChar(&converted, *p < 0x80 ? static_cast<char>(*p) : '?');
            p += character;
            left -= character;
        }
    }
    return converted.data;
}
