// The compressed RTF of mail bodies: rtf_decompress (the RTF of an LZFu or
// MELA body, NULL for anything else) and rtf_compressed_problem (why
// rtf_decompress gives NULL, NULL where it does not).
//
// The engine allocates the result once, through the seam, at the header's
// raw size and with room for the value's length word in front; it serves
// interrupts through the seam too, and holds no object with a destructor, so
// the server's longjmp may leave it anywhere and the memory context takes
// back what it had.
#include "extension/postgres_headers.h"

#include "extension/cxx_boundary.h"
#include "rtf/compressed/rtf_decompress.h"

namespace {

RtfDecompressed DecompressArgument(FunctionCallInfo fcinfo, const char *function)
{
    // Declared STRICT.
    const struct varlena *body = PG_GETARG_VARLENA_PP(0);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(VARDATA_ANY(body));
    const std::size_t length = VARSIZE_ANY_EXHDR(body);
    return CallCxx(function, [&] { return RtfDecompress(bytes, length, VARHDRSZ, MaxAllocSize); });
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(rtf_decompress);
Datum rtf_decompress(PG_FUNCTION_ARGS)
{
    const RtfDecompressed rtf = DecompressArgument(fcinfo, "rtf_decompress");
    if (rtf.status != RtfCompressedStatus::kOk)
        PG_RETURN_NULL();
    SET_VARSIZE(rtf.allocation, VARHDRSZ + rtf.length);
    PG_RETURN_BYTEA_P(reinterpret_cast<bytea *>(rtf.allocation));
}

PG_FUNCTION_INFO_V1(rtf_compressed_problem);
Datum rtf_compressed_problem(PG_FUNCTION_ARGS)
{
    const RtfDecompressed rtf = DecompressArgument(fcinfo, "rtf_compressed_problem");
    if (rtf.status == RtfCompressedStatus::kOk) {
        pfree(rtf.allocation);
        PG_RETURN_NULL();
    }
    PG_RETURN_TEXT_P(cstring_to_text(RtfCompressedProblem(rtf.status)));
}

}  // extern "C"
