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
#include "extension/postgres_headers.h"

#include "extension/cxx_boundary.h"
#include "extension/database_encoding.h"
#include "extension/reader_status.h"
#include "extension/rtf_database_encoding.h"
#include "extension/rtf_info_jsonb.h"
#include "extension/served_interrupt.h"
#include "rtf/info/rtf_info.h"

namespace {

// The reader reads a text document in UTF-8 where the database encoding is
// converted; the converter's verdict is on the document's own bytes, as
// convert_rtf1 receives them.
Datum RtfInfoDatum(const struct varlena *document, RtfInputForm form)
{
    ReaderInput input = ReaderInputOf(document, form == RtfInputForm::kText);
    const std::size_t length = VARSIZE_ANY_EXHDR(document);
    ServedInterrupt interrupt{CurrentMemoryContext, nullptr};
    const RtfInfoLimits limits = InfoReadingLimits();
    InfoMembers members{nullptr, 0, false};
    const RtfReaderStatus status = CallCxx("rtf_info", [&] {
        RtfInfo info;
        RtfReaderOptions options;
        options.input = form;
        options.interrupt = {ServeInterruptKeepingError, &interrupt};
        const RtfInfoConverterHost converter{DatabaseTextEncoding(), DatabaseEscapeForms(), VARDATA_ANY(document),
                                             length};
        const RtfReaderStatus read = ReadRtfInfo(input.data, input.length, options, converter, info, limits);
        return read == RtfReaderStatus::kOk ? CopyInfoMembers(info, options.interrupt, members) : read;
    });
    ReleaseReaderInput(input);
    RaiseReaderFailure(status, "rtf_info", interrupt);
    return InfoMembersJsonb(members);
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
