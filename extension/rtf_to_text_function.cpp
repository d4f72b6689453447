// rtf_to_text: the Unicode-faithful text of an RTF document, as text, from a
// text or a bytea document; of a mail body that wraps an original, the
// original's text.
//
// The extractor writes UTF-8 into a buffer sized for its worst case (three
// bytes per input byte, but never more than the largest text value), which
// becomes the result value. In a database whose encoding is neither UTF-8
// nor SQL_ASCII a text document is read in UTF-8, and the text is converted
// back, each a slice at a time. Memory of one call: the document (when it
// had to be detoasted), that buffer, and the extractor's few kilobytes; in
// a database of another encoding, the document in UTF-8 (given back before
// the result is converted) and the converted text besides.
#include "extension/postgres_headers.h"

#include <algorithm>

#include "extension/cxx_boundary.h"
#include "extension/database_encoding.h"
#include "extension/reader_status.h"
#include "extension/served_interrupt.h"
#include "rtf/text/rtf_to_text.h"
#include "rtf/wrapped/mail_body_text.h"

namespace {

Datum ExtractText(FunctionCallInfo fcinfo, RtfInputForm form)
{
    // Declared STRICT: neither argument is NULL here.
    ReaderInput document = ReaderInputOf(PG_GETARG_VARLENA_PP(0), form == RtfInputForm::kText);
    const char *input = document.data;
    const std::size_t length = document.length;
    const int32 max_chars = PG_GETARG_INT32(1);

    const std::size_t capacity = std::min<std::size_t>(RtfToTextBound(length), MaxAllocSize - VARHDRSZ);
    auto *result = static_cast<text *>(palloc(VARHDRSZ + capacity));

    // Interrupts are served where the extraction is; one whose service raises
    // an error stops it, and that error is raised again once it has unwound.
    ServedInterrupt interrupt{CurrentMemoryContext, nullptr};
    RtfReaderOptions options;
    options.input = form;
    options.interrupt = {ServeInterruptKeepingError, &interrupt};
    const RtfToTextResult extracted = CallCxx(
        "rtf_to_text", [&] { return RtfMailBodyToText(input, length, max_chars, VARDATA(result), options, capacity); });
    if (extracted.status == RtfReaderStatus::kNoResultRoom)
        ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                        errmsg("text extracted by rtf_to_text exceeds the largest text value"),
                        errdetail("The document has %zu bytes.", length)));
    RaiseReaderFailure(extracted.status, "rtf_to_text", interrupt);

    ReleaseReaderInput(document);
    SET_VARSIZE(result, VARHDRSZ + extracted.length);
    text *value = InDatabaseEncoding(result, UnconvertibleCharacter::kError);
    // Give back the room the text did not need.
    if (value == result && capacity - extracted.length > 64 * 1024)
        value = static_cast<text *>(repalloc(result, VARHDRSZ + extracted.length));
    PG_RETURN_TEXT_P(value);
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(rtf_to_text);
Datum rtf_to_text(PG_FUNCTION_ARGS)
{
    return ExtractText(fcinfo, RtfInputForm::kText);
}

PG_FUNCTION_INFO_V1(rtf_to_text_bytea);
Datum rtf_to_text_bytea(PG_FUNCTION_ARGS)
{
    return ExtractText(fcinfo, RtfInputForm::kBytes);
}

}  // extern "C"
