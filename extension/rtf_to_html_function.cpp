// rtf_to_html: a safe HTML rendering of an RTF document, as text.
//
// The renderer works on the C++ heap and asks for the result's room only
// when it is done, so the result is allocated once at its exact size. A
// pending interrupt is served inside the interrupt check (served_interrupt.h);
// an error it raises (a cancel, a statement timeout) is kept there, the
// renderer unwinds and frees its memory, and the error is raised again here.
// An interrupt served without an error lets the rendering go on where it was.
#include "extension/postgres_headers.h"

#include "extension/cxx_boundary.h"
#include "extension/database_encoding.h"
#include "extension/reader_status.h"
#include "extension/served_interrupt.h"
#include "rtf/html/rtf_to_html.h"

namespace {

struct RenderContext {
    MemoryContext memory;
    ServedInterrupt interrupt;
    bool result_too_large;
    std::size_t result_length;
};

// The result's room, or nullptr: the caller then raises the error, after
// the renderer has given its memory back.
char *AllocateResult(void *opaque, std::size_t length)
{
    auto *context = static_cast<RenderContext *>(opaque);
    context->result_length = length;
    if (length > MaxAllocSize - VARHDRSZ) {
        context->result_too_large = true;
        return nullptr;
    }
    auto *result = static_cast<text *>(
        MemoryContextAllocExtended(context->memory, VARHDRSZ + length, MCXT_ALLOC_HUGE | MCXT_ALLOC_NO_OOM));
    if (result == nullptr)
        return nullptr;
    SET_VARSIZE(result, VARHDRSZ + length);
    return VARDATA(result);
}

// The rendering of a text or a bytea document (declared STRICT: the
// document is not NULL here); `form` says how raw bytes from 0x80 up are
// read, `styled` whether the document's look is written too.
Datum RenderDocument(FunctionCallInfo fcinfo, RtfInputForm form, bool styled)
{
    ReaderInput document = ReaderInputOf(PG_GETARG_VARLENA_PP(0), form == RtfInputForm::kText);
    const char *input = document.data;
    const std::size_t length = document.length;

    RenderContext context{CurrentMemoryContext, {CurrentMemoryContext, nullptr}, false, 0};
    const RtfResultRoom result_room{AllocateResult, &context};
    RtfReaderOptions options;
    options.input = form;
    options.interrupt = {ServeInterruptKeepingError, &context.interrupt};
    const RtfToHtmlResult rendered =
        CallCxx("rtf_to_html", [&] { return RtfToHtml(input, length, result_room, options, styled); });
    if (rendered.status == RtfReaderStatus::kNoResultRoom) {
        if (context.result_too_large)
            ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                            errmsg("HTML of %zu bytes rendered by rtf_to_html exceeds the largest text value",
                                   context.result_length)));
        RaiseOutOfMemory("rtf_to_html");
    }
    RaiseReaderFailure(rendered.status, "rtf_to_html", context.interrupt);
    ReleaseReaderInput(document);
    // A character the database encoding cannot hold is written as a
    // character reference, which means it in text and attribute values
    // alike, so that a rendering never fails on the encoding.
    PG_RETURN_TEXT_P(InDatabaseEncoding(reinterpret_cast<text *>(rendered.html - VARHDRSZ),
                                        UnconvertibleCharacter::kCharacterReference));
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(rtf_to_html);
Datum rtf_to_html(PG_FUNCTION_ARGS)
{
    return RenderDocument(fcinfo, RtfInputForm::kText, false);
}

PG_FUNCTION_INFO_V1(rtf_to_html_bytea);
Datum rtf_to_html_bytea(PG_FUNCTION_ARGS)
{
    return RenderDocument(fcinfo, RtfInputForm::kBytes, false);
}

// rtf_to_html(doc, styled boolean), version 1.2.
PG_FUNCTION_INFO_V1(rtf_to_html_styled);
Datum rtf_to_html_styled(PG_FUNCTION_ARGS)
{
    return RenderDocument(fcinfo, RtfInputForm::kText, PG_GETARG_BOOL(1));
}

PG_FUNCTION_INFO_V1(rtf_to_html_bytea_styled);
Datum rtf_to_html_bytea_styled(PG_FUNCTION_ARGS)
{
    return RenderDocument(fcinfo, RtfInputForm::kBytes, PG_GETARG_BOOL(1));
}

}  // extern "C"
