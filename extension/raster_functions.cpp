// make_raster: a raster in WKB form to the serialized raster form.
//
// Every refusal of the reader or the serializer is SQL NULL, never an error
// of this function's own; the server's own errors (out of memory, a request
// over its allocation limit, de-toasting) stay errors. The raster code
// allocates from the current memory context, so whatever a refusal leaves
// behind is reclaimed with it.
#include "postgres_headers.h"

#include "cxx_boundary.h"
#include "diagnostics.h"
#include "rt_raster.h"
#include "rt_serialize.h"
#include "rt_wkb.h"

using sql_diagnostics::Log;

extern "C" {

PG_FUNCTION_INFO_V1(make_raster);
Datum make_raster(PG_FUNCTION_ARGS)
{
    if (PG_ARGISNULL(0))
        PG_RETURN_NULL();

    // Either header form: a value read from a table may carry the 1-byte one.
    struct varlena *wkb = pg_detoast_datum_packed(reinterpret_cast<struct varlena *>(PG_GETARG_POINTER(0)));
    const auto *wkb_bytes = reinterpret_cast<const uint8 *>(VARDATA_ANY(wkb));
    const uint32 wkb_length = VARSIZE_ANY_EXHDR(wkb);

    rt_raster raster = CallCxx("make_raster", [&] { return rt_raster_from_wkb(wkb_bytes, wkb_length); });
    if (raster == nullptr) {
        Log("make_raster() rt_raster_from_wkb(..) returned NULL!");
        PG_RETURN_NULL();
    }
    Log("make_raster() rt_raster_from_wkb(..) returned with none NULL raster!");

    uint8 *serialized = CallCxx("make_raster", [&] { return rt_raster_serialize(raster); });
    // The bands are left to the memory context.
    rt_raster_destroy(raster);
    if (serialized == nullptr)
        PG_RETURN_NULL();

    // The serialized form begins with its total length, which becomes the
    // value's 4-byte varlena length word.
    const uint32 total_length = reinterpret_cast<const rt_raster_serialized_t *>(serialized)->size;
    SET_VARSIZE(serialized, total_length);
    PG_RETURN_POINTER(serialized);
}

}  // extern "C"
