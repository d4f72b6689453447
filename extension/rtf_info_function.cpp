// rtf_info: what an RTF document says about itself, as jsonb; never an error
// on a document.
//
// The engine is C++ that holds strings and vectors while it reads; its
// interrupt check serves interrupts in place and keeps the error one raises
// (served_interrupt.h), which is raised again once the engine has unwound.
// The JSON text is built inside the C++
// boundary, copied into the call's memory context, and read by jsonb_in.
// It calls only server functions that older servers have too, so that a
// server of another major version still loads the library and refuses it by
// its magic block.
#include "postgres_headers.h"

#include <cstring>
#include <new>
#include <string>

#include "cxx_boundary.h"
#include "database_encoding.h"
#include "info_json.h"
#include "jsonb_from_text.h"
#include "reader_status.h"
#include "rtf_database_encoding.h"
#include "rtf_info.h"
#include "served_interrupt.h"

namespace {

struct JsonOutcome {
    RtfReaderStatus status;
    char *json;  // zero-terminated UTF-8, in the call's memory context; null when too large
};

// The reader reads a text document in UTF-8 where the database encoding is
// converted; the converter's verdict is on the document's own bytes, as
// convert_rtf1 receives them.
Datum RtfInfoDatum(const struct varlena *document, RtfInputForm form)
{
    ReaderInput input = ReaderInputOf(document, form == RtfInputForm::kText);
    const std::size_t length = VARSIZE_ANY_EXHDR(document);
    ServedInterrupt interrupt{CurrentMemoryContext, nullptr};
    const JsonOutcome outcome = CallCxx("rtf_info", [&] {
        RtfInfo info;
        RtfReaderOptions options;
        options.input = form;
        options.interrupt = {ServeInterruptKeepingError, &interrupt};
        const RtfInfoConverterHost converter{DatabaseTextEncoding(), DatabaseEscapeForms(), VARDATA_ANY(document),
                                             length};
        const RtfReaderStatus status = ReadRtfInfo(input.data, input.length, options, converter, info);
        if (status != RtfReaderStatus::kOk)
            return JsonOutcome{status, nullptr};
        const std::string json = RtfInfoToJson(info);
        if (json.size() >= MaxAllocSize)
            return JsonOutcome{RtfReaderStatus::kOk, nullptr};
        auto *copy =
            static_cast<char *>(MemoryContextAllocExtended(CurrentMemoryContext, json.size() + 1, MCXT_ALLOC_NO_OOM));
        if (copy == nullptr)
            throw std::bad_alloc();
        std::memcpy(copy, json.c_str(), json.size() + 1);
        return JsonOutcome{RtfReaderStatus::kOk, copy};
    });
    ReleaseReaderInput(input);
    RaiseReaderFailure(outcome.status, "rtf_info", interrupt);
    if (outcome.json == nullptr)
        ereport(ERROR,
                (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                 errmsg("what rtf_info found in a document of %zu bytes exceeds the largest jsonb value", length)));
    return JsonbFromText(ToDatabaseEncodingReplacing(outcome.json));
}

}  // namespace

extern "C" {

// Declared STRICT: the document is not NULL here.
PG_FUNCTION_INFO_V1(rtf_info);
Datum rtf_info(PG_FUNCTION_ARGS)
{
    return RtfInfoDatum(PG_GETARG_VARLENA_PP(0), RtfInputForm::kText);
}

PG_FUNCTION_INFO_V1(rtf_info_bytea);
Datum rtf_info_bytea(PG_FUNCTION_ARGS)
{
    return RtfInfoDatum(PG_GETARG_VARLENA_PP(0), RtfInputForm::kBytes);
}

}  // extern "C"
