// rtf_to_text: the Unicode-faithful text of an RTF document, as text.
//
// The extractor writes UTF-8 into a buffer sized for its worst case, which
// becomes the result value; in a database of another encoding the text is
// converted to it.
#include "postgres_headers.h"

#include "cxx_boundary.h"
#include "rtf_to_text.h"

extern "C" {

PG_FUNCTION_INFO_V1(rtf_to_text);
Datum rtf_to_text(PG_FUNCTION_ARGS)
{
    // Declared STRICT: neither argument is NULL here.
    const text *document = PG_GETARG_TEXT_PP(0);
    const char *input = VARDATA_ANY(document);
    const std::size_t length = VARSIZE_ANY_EXHDR(document);
    const int32 max_chars = PG_GETARG_INT32(1);

    const std::size_t bound = RtfToTextBound(length);
    if (bound > MaxAllocHugeSize - VARHDRSZ)
        ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                        errmsg("document of %zu bytes is too large for rtf_to_text", length)));
    auto *result = static_cast<text *>(MemoryContextAllocHuge(CurrentMemoryContext, VARHDRSZ + bound));

    const RtfToTextResult extracted =
        CallCxx("rtf_to_text", [&] { return RtfToText(input, length, max_chars, VARDATA(result)); });
    if (extracted.status == RtfToTextStatus::kOutOfMemory)
        ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                        errdetail("rtf_to_text could not obtain its working memory.")));
    if (extracted.length > MaxAllocSize - VARHDRSZ)
        ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                        errmsg("text of %zu bytes extracted by rtf_to_text exceeds the largest text value",
                               extracted.length)));
    SET_VARSIZE(result, VARHDRSZ + extracted.length);

    if (GetDatabaseEncoding() != PG_UTF8) {
        char *converted = pg_any_to_server(VARDATA(result), static_cast<int>(extracted.length), PG_UTF8);
        if (converted != VARDATA(result))
            PG_RETURN_TEXT_P(cstring_to_text(converted));
    }
    PG_RETURN_TEXT_P(result);
}

}  // extern "C"
