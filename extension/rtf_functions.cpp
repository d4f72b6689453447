// convert_rtf1 and convert_rtf2: an RTF document to its plain text.
//
// Both copy the document into a zeroed working buffer with room for the
// converter, convert it in place and return that buffer as the cstring
// result. A document that cannot be converted raises the module's one error
// form, with the document itself as the message; running out of memory is
// the server's out-of-memory error.
//
// The converter takes its areas from the call's memory context and serves
// interrupts in place, from inside the conversion: an interrupt served
// without an error costs that service only, and one that raises an error
// leaves by longjmp through the converter, which holds nothing with a
// destructor and nothing the context does not release. The converter's C++
// throws nothing (ConvertRtf is noexcept, and its code calls nothing that
// throws), so no C++ boundary is needed here.
#include "extension/postgres_headers.h"

#include <algorithm>
#include <cstring>

#include "extension/rtf_database_encoding.h"
#include "rtf/converter/rtf_converter.h"
#include "rtf/converter/rtf_reader_state.h"
#include "seam/diagnostics.h"

namespace {

using sql_diagnostics::Log;

// The converter's working room past the document: the suffix and the
// terminating zero byte.
constexpr std::size_t kConverterRoom = 5;

// A cancel is served between slices of a very large document's copy.
constexpr std::uint64_t kCopySlice = std::uint64_t{16} << 20;

// In SQL, 0 means no limit as well as -1.
std::int32_t ConverterLimit(int32 sql_limit)
{
    return sql_limit == 0 ? rtfNoLimit : sql_limit;
}

// Serves whatever interrupt is pending, right where the conversion is; the
// conversion goes on unless serving raised an error.
bool ServeInterrupts(void *)
{
    CHECK_FOR_INTERRUPTS();
    return false;
}

// The converter's areas, in the current memory context: accounted like any
// other server memory, and released with the context on an error.
void *AllocateInContext(void *, std::size_t bytes)
{
    return MemoryContextAllocExtended(CurrentMemoryContext, bytes, MCXT_ALLOC_HUGE | MCXT_ALLOC_NO_OOM);
}

void ReleaseInContext(void *, void *area)
{
    pfree(area);
}

// Raises the server's own error for a Windows-1252 character that the
// database's encoding cannot hold, by asking the server to convert it.
[[noreturn]] void RaiseUnrepresentable(std::int32_t code)
{
    const RtfCharacterForm &utf8 = rtfWindows1252InUtf8.of[code & 0xFF];
    pg_any_to_server(utf8.bytes, static_cast<int>(utf8.length), PG_UTF8);
    ereport(ERROR, (errcode(ERRCODE_UNTRANSLATABLE_CHARACTER),
                    errmsg("Windows-1252 character 0x%02x has no equivalent in encoding \"%s\"", code & 0xFF,
                           GetDatabaseEncodingName())));
    pg_unreachable();
}

// Converts `copy` in place.
std::int32_t Convert(char *copy, std::uint64_t length, std::int32_t limit)
{
    const RtfConversionHost host{{ServeInterrupts, nullptr, 0},
                                 {AllocateInContext, ReleaseInContext, nullptr},
                                 DatabaseTextEncoding(),
                                 DatabaseEscapeForms()};
    return ConvertRtf(copy, length, limit, host);
}

// Allocates the working copy of a document of `length` bytes with the
// converter's room after it, and copies the document in up to its first zero
// byte; every byte after those copied is zero.
char *MakeWorkingCopy(const char *document, std::uint64_t length)
{
    char *copy = static_cast<char *>(MemoryContextAllocHuge(CurrentMemoryContext, length + kConverterRoom));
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

// Raises the error of a failed conversion of the copy. The message is the
// document up to its first zero byte, taken from `document` (its `length`
// bytes) once the copy is given back: the server's formatting of a large
// message takes about twice its size, on top of the document itself.
[[noreturn]] void RaiseConversionError(std::int32_t code, char *copy, const char *document, std::uint64_t length)
{
    pfree(copy);
    if (code == ecNoMemoryForOutput || code == ecNoMemoryForGroup)
        ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                        errdetail("The RTF converter could not obtain its working memory.")));
    if (code == ecUnrepresentable)
        RaiseUnrepresentable(readerState.unrepresentableCode);
    const int shown = static_cast<int>(strnlen(document, length));
    ereport(ERROR, (errcode(ERRCODE_EXTERNAL_ROUTINE_INVOCATION_EXCEPTION), errmsg_internal("%.*s", shown, document)));
    pg_unreachable();
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(convert_rtf1);
Datum convert_rtf1(PG_FUNCTION_ARGS)
{
    struct varlena *document = pg_detoast_datum(reinterpret_cast<struct varlena *>(PG_GETARG_POINTER(0)));
    const char *payload = VARDATA_ANY(document);
    const std::uint64_t length = VARSIZE_ANY_EXHDR(document);
    const std::int32_t limit = ConverterLimit(PG_GETARG_INT32(1));

    // The copy stops before a zero byte of the payload; the rest stays zero
    // and is converted like any other byte.
    char *copy = MakeWorkingCopy(payload, length);

    const std::int32_t code = Convert(copy, length, limit);
    if (code != ecSuccess) {
        Log("ConvertRtf() failed ret: %d, with input: \"%s\" size: %zu", code, copy, static_cast<std::size_t>(length));
        RaiseConversionError(code, copy, payload, length);
    }
    PG_RETURN_CSTRING(copy);
}

PG_FUNCTION_INFO_V1(convert_rtf2);
Datum convert_rtf2(PG_FUNCTION_ARGS)
{
    const char *document = PG_GETARG_CSTRING(0);
    const std::uint64_t length = std::strlen(document);
    const std::int32_t limit = ConverterLimit(PG_GETARG_INT32(1));

    char *copy = MakeWorkingCopy(document, length);

    const std::int32_t code = Convert(copy, length, limit);
    if (code != ecSuccess)
        RaiseConversionError(code, copy, document, length);
    PG_RETURN_CSTRING(copy);
}

}  // extern "C"
