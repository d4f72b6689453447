// rtf_info: what an RTF document says about itself, as jsonb; never an error
// on a document.
//
// The engine is C++ that holds strings and vectors while it reads; its
// interrupt check serves interrupts in place and keeps the error one raises
// (served_interrupt.h), which is raised again once the engine has unwound.
// What it found is copied, member by member, into the call's memory context
// inside the C++ boundary; the jsonb is built from that copy outside it.
// It calls only server functions that older servers have too, so that a
// server of another major version still loads the library and refuses it by
// its magic block.
#include "postgres_headers.h"

#include "cxx_boundary.h"
#include "rtf_database_encoding.h"
#include "rtf_info.h"
#include "rtf_info_jsonb.h"
#include "served_interrupt.h"

namespace {

Datum RtfInfoDatum(const char *input, std::size_t length, RtfInputForm form)
{
    ServedInterrupt interrupt{CurrentMemoryContext, nullptr};
    InfoMembers members{nullptr, 0};
    const RtfInfoStatus status = CallCxx("rtf_info", [&] {
        RtfInfo info;
        const RtfInfoInterruptCheck check{ServeInterruptKeepingError, &interrupt};
        const RtfInfoHost host{check, DatabaseTextEncoding(), DatabaseEscapeForms()};
        const RtfInfoStatus read = ReadRtfInfo(input, length, form, host, info);
        return read == RtfInfoStatus::kOk ? CopyInfoMembers(info, check, members) : read;
    });
    if (status == RtfInfoStatus::kInterrupted)
        ReThrowError(interrupt.error);
    if (status == RtfInfoStatus::kOutOfMemory)
        RaiseOutOfMemory("rtf_info");
    return InfoMembersJsonb(members);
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
