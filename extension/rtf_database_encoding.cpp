// The converter's view of the database's encoding, built once per backend
// (a database's encoding is that of the backend for its whole life).
#include "extension/rtf_database_encoding.h"

#include "extension/postgres_headers.h"

extern "C" {
#include "catalog/namespace.h"
}

#include <algorithm>
#include <cstring>

// How the database encodes characters, so that a control symbol made of a
// backslash and a non-ASCII character takes that whole character. SQL_ASCII
// has no characters beyond bytes: every control symbol is one byte there.
const RtfTextEncoding *DatabaseTextEncoding()
{
    const int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8)
        return &rtfUtf8Encoding;
    if (encoding == PG_SQL_ASCII)
        return nullptr;
    // The database's encoding is that of the backend for its whole life.
    static RtfTextEncoding table;
    static int tableEncoding = -1;
    if (tableEncoding != encoding) {
        table.utf8 = false;
        for (int byte = 0; byte < 256; ++byte) {
            const char character[2] = {static_cast<char>(byte), '\0'};
            table.characterBytes[byte] =
                static_cast<std::uint8_t>(std::clamp(pg_encoding_mblen(encoding, character), 1, 4));
        }
        tableEncoding = encoding;
    }
    return &table;
}

// What hex escapes write in a database whose encoding is neither UTF-8 nor
// SQL_ASCII: each Windows-1252 character in the database's encoding, by the
// server's conversion from UTF-8, or no form where the encoding lacks it.
// The document's own bytes are in that encoding already and pass as they
// are. Null in UTF-8 (the converter's own forms) and in SQL_ASCII, where the
// UTF-8 bytes stand as they are.
const RtfEscapeForms *DatabaseEscapeForms()
{
    const int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII)
        return nullptr;
    static RtfEscapeForms forms;
    static int formsEncoding = -1;
    if (formsEncoding != encoding) {
        const Oid proc = FindDefaultConversionProc(PG_UTF8, encoding);
        for (int code = 0; code < 256; ++code) {
            const RtfCharacterForm &utf8 = rtfWindows1252InUtf8.of[code];
            RtfCharacterForm form = utf8;
            if (code >= 0x80 && utf8.length > 0) {
                unsigned char source[4];
                unsigned char converted[4 * MAX_CONVERSION_GROWTH + 1] = {};
                std::memcpy(source, utf8.bytes, utf8.length);
                const int length = static_cast<int>(utf8.length);
                const bool convertible = OidIsValid(proc) && pg_do_encoding_conversion_buf(
                                                                 proc, PG_UTF8, encoding, source, length, converted,
                                                                 static_cast<int>(sizeof converted), true) == length;
                const std::size_t bytes = std::strlen(reinterpret_cast<const char *>(converted));
                form = RtfCharacterForm{{}, rtfNoForm};
                if (convertible && bytes > 0 && bytes <= sizeof form.bytes) {
                    std::memcpy(form.bytes, converted, bytes);
                    form.length = static_cast<std::uint32_t>(bytes);
                }
            }
            forms.of[code] = form;
        }
        formsEncoding = encoding;
    }
    return &forms;
}
