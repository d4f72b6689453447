// rtf_info: what an RTF document says about itself, as jsonb; never an error
// on a document.
//
// The engine is C++ that holds strings and vectors while it reads, so no
// server error may leave through it by longjmp. Its interrupt check serves a
// pending interrupt in place, inside PG_TRY: one served without an error
// costs only that service, and the reading goes on; one that raises an error
// is caught, the engine stops and unwinds normally, and the error is raised
// again once no C++ object is left. The JSON text is built inside the C++
// boundary, copied into the call's memory context, and read by jsonb_in.
#include "postgres_headers.h"

#include <cstring>
#include <new>
#include <string>

#include "cxx_boundary.h"
#include "info_json.h"
#include "rtf_info.h"

extern "C" {
#include "utils/fmgrprotos.h"
}

namespace {

struct InterruptOutcome {
    ErrorData *error;  // the error that serving an interrupt raised, or null
};

bool ServeInterruptsCatchingError(void *context)
{
    auto *outcome = static_cast<InterruptOutcome *>(context);
    if (!INTERRUPTS_PENDING_CONDITION())
        return false;
    const MemoryContext call_context = CurrentMemoryContext;
    PG_TRY();
    {
        CHECK_FOR_INTERRUPTS();
    }
    PG_CATCH();
    {
        MemoryContextSwitchTo(call_context);
        outcome->error = CopyErrorData();
        FlushErrorState();
    }
    PG_END_TRY();
    return outcome->error != nullptr;
}

struct JsonOutcome {
    RtfInfoStatus status;
    char *json;  // zero-terminated UTF-8, in the call's memory context
};

// The JSON text in the database's encoding. In a database that is neither
// UTF-8 nor SQL_ASCII a character the encoding cannot hold becomes "?", so
// that the function stays free of errors on any document.
char *InDatabaseEncoding(char *json)
{
    const int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII)
        return json;
    StringInfoData converted;
    initStringInfo(&converted);
    const auto *p = reinterpret_cast<const unsigned char *>(json);
    while (*p != '\0') {
        if (*p < 0x80) {
            appendStringInfoChar(&converted, static_cast<char>(*p++));
            continue;
        }
        // The engine writes valid UTF-8 only.
        const int length = pg_utf_mblen(p);
        const pg_wchar code_point = utf8_to_unicode(p);
        p += length;
        unsigned char encoded[MAX_MULTIBYTE_CHAR_LEN + 1];
        if (pg_unicode_to_server_noerror(code_point, encoded))
            appendStringInfoString(&converted, reinterpret_cast<const char *>(encoded));
        else
            appendStringInfoChar(&converted, '?');
    }
    return converted.data;
}

Datum RtfInfoDatum(const char *input, std::size_t length, RtfInputForm form)
{
    InterruptOutcome interrupt{nullptr};
    const JsonOutcome outcome = CallCxx("rtf_info", [&] {
        RtfInfo info;
        const RtfInfoStatus status =
            ReadRtfInfo(input, length, form, RtfInfoInterruptCheck{ServeInterruptsCatchingError, &interrupt}, info);
        if (status != RtfInfoStatus::kOk)
            return JsonOutcome{status, nullptr};
        const std::string json = RtfInfoToJson(info);
        if (json.size() >= MaxAllocHugeSize)
            throw std::bad_alloc();
        auto *copy = static_cast<char *>(
            MemoryContextAllocExtended(CurrentMemoryContext, json.size() + 1, MCXT_ALLOC_HUGE | MCXT_ALLOC_NO_OOM));
        if (copy == nullptr)
            throw std::bad_alloc();
        std::memcpy(copy, json.c_str(), json.size() + 1);
        return JsonOutcome{RtfInfoStatus::kOk, copy};
    });
    if (outcome.status == RtfInfoStatus::kInterrupted)
        ReThrowError(interrupt.error);
    if (outcome.status == RtfInfoStatus::kOutOfMemory)
        ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                        errdetail("rtf_info could not obtain its working memory.")));
    return DirectFunctionCall1(jsonb_in, CStringGetDatum(InDatabaseEncoding(outcome.json)));
}

}  // namespace

extern "C" {

// Declared STRICT: the document is not NULL here.
PG_FUNCTION_INFO_V1(rtf_info);
Datum rtf_info(PG_FUNCTION_ARGS)
{
    const text *document = PG_GETARG_TEXT_PP(0);
    return RtfInfoDatum(VARDATA_ANY(document), VARSIZE_ANY_EXHDR(document), RtfInputForm::kText);
}

PG_FUNCTION_INFO_V1(rtf_info_bytea);
Datum rtf_info_bytea(PG_FUNCTION_ARGS)
{
    const bytea *document = PG_GETARG_BYTEA_PP(0);
    return RtfInfoDatum(VARDATA_ANY(document), VARSIZE_ANY_EXHDR(document), RtfInputForm::kBytes);
}

}  // extern "C"
