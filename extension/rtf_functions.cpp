// convert_rtf1 and convert_rtf2: an RTF document to its plain text.
//
// Both copy the document into a zeroed working buffer with room for the
// converter, convert it in place and return that buffer as the cstring
// result. A document that cannot be converted raises the module's one error
// form, with the document itself as the message.
#include "postgres_headers.h"

#include <algorithm>
#include <cstring>

#include "diagnostics.h"
#include "rtf_converter.h"

namespace {

using sql_diagnostics::Log;

// The converter's working room past the document: the suffix and the
// terminating zero byte.
constexpr std::size_t kConverterRoom = 5;

// A cancel is served between slices of a very large document's copy.
constexpr std::uint64_t kCopySlice = std::uint64_t{16} << 20;

// In SQL, 0 means no limit as well as -1.
std::int32_t ConverterLimit(int32 sql_limit) { return sql_limit == 0 ? rtfNoLimit : sql_limit; }

// The converter stops at a pending interrupt (a cancel, a statement timeout,
// a terminate) that can be served now; the caller then lets the server act on it.
bool InterruptCanBeServed(void *)
{
    return INTERRUPTS_PENDING_CONDITION() && INTERRUPTS_CAN_BE_PROCESSED();
}

// Converts `copy` in place. An interrupt that the server serves without
// raising an error leaves the copy untouched, so the conversion starts over.
std::int32_t ConvertServingInterrupts(char *copy, std::uint64_t length, std::int32_t limit)
{
    const RtfInterruptCheck check{InterruptCanBeServed, nullptr};
    for (;;) {
        const std::int32_t code = ConvertRtf(copy, length, limit, check);
        if (code != ecInterrupted)
            return code;
        CHECK_FOR_INTERRUPTS();
    }
}

// Allocates the working copy of a document of `length` bytes with the
// converter's room after it, and copies the document in up to its first zero
// byte; every byte after those copied is zero.
char *MakeWorkingCopy(const char *document, std::uint64_t length)
{
    char *copy = static_cast<char *>(palloc(length + kConverterRoom));
    std::uint64_t copied = 0;
    while (copied < length) {
        CHECK_FOR_INTERRUPTS();
        const std::uint64_t slice = std::min(kCopySlice, length - copied);
        const std::size_t run = strnlen(document + copied, slice);
        std::memcpy(copy + copied, document + copied, run);
        copied += run;
        if (run < slice)
            break;
    }
    std::memset(copy + copied, 0, length + kConverterRoom - copied);
    return copy;
}

[[noreturn]] void RaiseConversionError(const char *document)
{
    ereport(ERROR, (errcode(ERRCODE_EXTERNAL_ROUTINE_INVOCATION_EXCEPTION), errmsg_internal("%s", document)));
    pg_unreachable();
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(convert_rtf1);
Datum convert_rtf1(PG_FUNCTION_ARGS)
{
    if (PG_ARGISNULL(0))
        PG_RETURN_NULL();
    struct varlena *document = pg_detoast_datum(reinterpret_cast<struct varlena *>(PG_GETARG_POINTER(0)));
    const char *payload = VARDATA_ANY(document);
    const std::uint64_t length = VARSIZE_ANY_EXHDR(document);
    const std::int32_t limit = ConverterLimit(PG_GETARG_INT32(1));

    // The copy stops before a zero byte of the payload; the rest stays zero
    // and is converted like any other byte.
    char *copy = MakeWorkingCopy(payload, length);

    const std::int32_t code = ConvertServingInterrupts(copy, length, limit);
    if (code != ecSuccess) {
        Log("ConvertRtf() failed ret: %d, with input: \"%s\" size: %zu", code, copy,
            static_cast<std::size_t>(length));
        RaiseConversionError(copy);
    }
    PG_RETURN_CSTRING(copy);
}

PG_FUNCTION_INFO_V1(convert_rtf2);
Datum convert_rtf2(PG_FUNCTION_ARGS)
{
    if (PG_ARGISNULL(0))
        PG_RETURN_NULL();
    const char *document = PG_GETARG_CSTRING(0);
    const std::uint64_t length = std::strlen(document);
    const std::int32_t limit = ConverterLimit(PG_GETARG_INT32(1));

    char *copy = MakeWorkingCopy(document, length);

    if (ConvertServingInterrupts(copy, length, limit) != ecSuccess)
        RaiseConversionError(copy);
    PG_RETURN_CSTRING(copy);
}

}  // extern "C"
