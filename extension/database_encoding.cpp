#include "database_encoding.h"

extern "C" {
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
