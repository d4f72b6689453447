// The raster functions: make_raster (a raster in WKB form to the serialized
// form), raster_wkb_problem (why make_raster refuses a WKB), raster_info
// (what either form holds, as jsonb) and raster_to_wkb (the serialized form
// back to WKB) and raster_to_png (either form drawn as a PNG image).
//
// Every refusal of the raster code is SQL NULL, never an error of these
// functions' own; the server's own errors (out of memory, a request over its
// allocation limit, de-toasting, an interrupt) stay errors. The raster code
// allocates from the current memory context, so whatever a refusal or an
// error leaves behind is reclaimed with it.
#include "extension/postgres_headers.h"

#include <cmath>

extern "C" {
#include "catalog/namespace.h"
#include "catalog/pg_type_d.h"
#include "common/shortest_dec.h"
#include "common/string.h"
#include "lib/stringinfo.h"
#include "utils/array.h"
#include "utils/json.h"
}

#include "extension/cxx_boundary.h"
#include "extension/jsonb_from_text.h"
#include "raster/rt_deserialize.h"
#include "raster/rt_inspect.h"
#include "raster/rt_png.h"
#include "raster/rt_problem.h"
#include "raster/rt_raster.h"
#include "raster/rt_serialize.h"
#include "raster/rt_wkb.h"
#include "raster/rt_wkb_writer.h"
#include "seam/diagnostics.h"

using sql_diagnostics::Log;

namespace {

// A finite double as the shortest text that reads back as it, whatever
// extra_float_digits says; a NaN or an infinity, which JSON numbers cannot
// be, as a string in the server's float8 spelling.
void AppendJsonDouble(StringInfo json, double value)
{
    if (std::isnan(value)) {
        appendStringInfoString(json, "\"NaN\"");
    } else if (std::isinf(value)) {
        appendStringInfoString(json, value > 0 ? "\"Infinity\"" : "\"-Infinity\"");
    } else {
        char digits[DOUBLE_SHORTEST_DECIMAL_LEN];
        double_to_shortest_decimal_buf(value, digits);
        appendStringInfoString(json, digits);
    }
}

void AppendJsonKey(StringInfo json, const char *key, bool first = false)
{
    if (!first)
        appendStringInfoString(json, ", ");
    escape_json(json, key);
    appendStringInfoString(json, ": ");
}

// Whether a path's bytes are characters that every client can read: those
// of the database's encoding that convert to UTF-8. SQL_ASCII names no
// encoding; there the path must be UTF-8 itself, as the readers' text is.
bool PathIsText(const char *path, int length)
{
    const int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII)
        return pg_verify_mbstr(PG_UTF8, path, length, true);
    if (!pg_verifymbstr(path, length, true))
        return false;
    // A byte the encoding leaves undefined, such as 0x98 in WIN1251, passes
    // the check above but has no Unicode equivalent.
    const Oid conversion = FindDefaultConversionProc(encoding, PG_UTF8);
    if (!OidIsValid(conversion))
        return pg_is_ascii(path);
    auto *converted = static_cast<unsigned char *>(palloc(static_cast<Size>(length) * MAX_CONVERSION_GROWTH + 1));
    auto *bytes = reinterpret_cast<unsigned char *>(const_cast<char *>(path));
    const int taken = pg_do_encoding_conversion_buf(conversion, encoding, PG_UTF8, bytes, length, converted,
                                                    length * MAX_CONVERSION_GROWTH + 1, true);
    pfree(converted);
    return taken == length;
}

// A path whose bytes are text as a string; any other, as their hexadecimal
// digits under another key.
void AppendOfflinePath(StringInfo json, const char *path)
{
    const int length = static_cast<int>(strlen(path));
    if (PathIsText(path, length)) {
        AppendJsonKey(json, "path");
        escape_json(json, path);
        return;
    }
    AppendJsonKey(json, "path_hex");
    appendStringInfoChar(json, '"');
    for (int i = 0; i < length; ++i)
        appendStringInfo(json, "%02x", static_cast<unsigned char>(path[i]));
    appendStringInfoChar(json, '"');
}

Datum RasterInfoJsonb(const rt_raster_inspected &inspected)
{
    const rt_raster_t &raster = *inspected.raster;
    StringInfoData json;
    initStringInfo(&json);
    appendStringInfoChar(&json, '{');
    AppendJsonKey(&json, "form", true);
    appendStringInfoString(&json, inspected.form == rt_form::kWkb ? "\"wkb\"" : "\"serialized\"");
    AppendJsonKey(&json, "version");
    appendStringInfo(&json, "%u", static_cast<unsigned>(inspected.version));
    AppendJsonKey(&json, "width");
    appendStringInfo(&json, "%u", static_cast<unsigned>(raster.width));
    AppendJsonKey(&json, "height");
    appendStringInfo(&json, "%u", static_cast<unsigned>(raster.height));
    AppendJsonKey(&json, "scale_x");
    AppendJsonDouble(&json, raster.scaleX);
    AppendJsonKey(&json, "scale_y");
    AppendJsonDouble(&json, raster.scaleY);
    AppendJsonKey(&json, "skew_x");
    AppendJsonDouble(&json, raster.skewX);
    AppendJsonKey(&json, "skew_y");
    AppendJsonDouble(&json, raster.skewY);
    AppendJsonKey(&json, "upper_left_x");
    AppendJsonDouble(&json, raster.ipX);
    AppendJsonKey(&json, "upper_left_y");
    AppendJsonDouble(&json, raster.ipY);
    AppendJsonKey(&json, "srid");
    appendStringInfo(&json, "%d", static_cast<int>(raster.srid));
    AppendJsonKey(&json, "bands");
    appendStringInfoChar(&json, '[');
    for (int i = 0; i < raster.numBands; ++i) {
        CHECK_FOR_INTERRUPTS();
        const rt_band_t &band = *raster.bands[i];
        appendStringInfoString(&json, i == 0 ? "{" : ", {");
        AppendJsonKey(&json, "pixel_type", true);
        escape_json(&json, rt_pixtype_name(band.pixtype));
        AppendJsonKey(&json, "offline");
        appendStringInfoString(&json, band.offline ? "true" : "false");
        AppendJsonKey(&json, "has_nodata");
        appendStringInfoString(&json, band.hasnodata ? "true" : "false");
        AppendJsonKey(&json, "nodata_value");
        AppendJsonDouble(&json, band.nodataval);
        AppendJsonKey(&json, "is_nodata");
        appendStringInfoString(&json, band.isnodata ? "true" : "false");
        if (band.offline) {
            AppendJsonKey(&json, "external_band_number");
            appendStringInfo(&json, "%u", static_cast<unsigned>(band.data.offline.bandNum));
            AppendOfflinePath(&json, band.data.offline.path);
        }
        appendStringInfoChar(&json, '}');
    }
    appendStringInfoString(&json, "]}");
    return JsonbFromText(json.data);
}

// The bytes of a bytea argument, detoasted in either header form: a value
// read from a table may carry the 1-byte one.
struct ByteArgument {
    const uint8 *bytes;
    uint32 length;
};
ByteArgument GetByteArgument(FunctionCallInfo fcinfo, int number)
{
    const struct varlena *value = PG_GETARG_VARLENA_PP(number);
    // A value's size is below 1 GB, so it fits the 32 bits of the length.
    return {reinterpret_cast<const uint8 *>(VARDATA_ANY(value)), static_cast<uint32>(VARSIZE_ANY_EXHDR(value))};
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(make_raster);
Datum make_raster(PG_FUNCTION_ARGS)
{

    const ByteArgument wkb = GetByteArgument(fcinfo, 0);
    rt_raster raster = CallCxx("make_raster", [&] { return rt_raster_from_wkb(wkb.bytes, wkb.length); });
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

PG_FUNCTION_INFO_V1(raster_wkb_problem);
Datum raster_wkb_problem(PG_FUNCTION_ARGS)
{
    // Declared STRICT.
    const ByteArgument wkb = GetByteArgument(fcinfo, 0);

    char message[RT_PROBLEM_CAPACITY];
    volatile bool refused = false;
    // The reader attached to the sinks lives in this frame: an error (a
    // cancel between pixel slices, out of memory) must not leave it attached.
    PG_TRY();
    {
        refused = CallCxx("raster_wkb_problem", [&] { return rt_raster_wkb_problem(wkb.bytes, wkb.length, message); });
    }
    PG_CATCH();
    {
        AttachDiagnosticReader(nullptr);
        PG_RE_THROW();
    }
    PG_END_TRY();
    if (!refused)
        PG_RETURN_NULL();
    PG_RETURN_TEXT_P(cstring_to_text(message));
}

PG_FUNCTION_INFO_V1(raster_info);
Datum raster_info(PG_FUNCTION_ARGS)
{
    // Declared STRICT.
    const ByteArgument value = GetByteArgument(fcinfo, 0);
    const rt_raster_inspected inspected =
        CallCxx("raster_info", [&] { return rt_raster_inspect(value.bytes, value.length); });
    if (inspected.form == rt_form::kNeither)
        PG_RETURN_NULL();
    // The raster and its bands are left to the memory context.
    PG_RETURN_DATUM(RasterInfoJsonb(inspected));
}

PG_FUNCTION_INFO_V1(raster_to_wkb);
Datum raster_to_wkb(PG_FUNCTION_ARGS)
{
    // Declared STRICT.
    const ByteArgument value = GetByteArgument(fcinfo, 0);
    const uint8 endianness = PG_GETARG_BOOL(1) ? WKB_LITTLE_ENDIAN : WKB_BIG_ENDIAN;

    rt_raster raster = CallCxx("raster_to_wkb", [&] { return rt_raster_from_serialized(value.bytes, value.length); });
    if (raster == nullptr)
        PG_RETURN_NULL();
    uint32 wkb_length = 0;
    uint8 *wkb = CallCxx("raster_to_wkb", [&] { return rt_raster_to_wkb(raster, endianness, VARHDRSZ, &wkb_length); });
    // The raster and its bands are left to the memory context.
    if (wkb == nullptr)
        PG_RETURN_NULL();
    SET_VARSIZE(wkb, VARHDRSZ + wkb_length);
    PG_RETURN_POINTER(wkb);
}

// raster_to_png(raster bytea [, bands int4[]]): both forms STRICT. A band
// list that is not a flat list of at most four numbers, or that holds a
// NULL, draws nothing.
PG_FUNCTION_INFO_V1(raster_to_png);
Datum raster_to_png(PG_FUNCTION_ARGS)
{
    const ByteArgument value = GetByteArgument(fcinfo, 0);

    int32 band_numbers[4];
    int band_count = -1;
    if (PG_NARGS() > 1) {
        ArrayType *bands = PG_GETARG_ARRAYTYPE_P(1);
        band_count = ArrayGetNItems(ARR_NDIM(bands), ARR_DIMS(bands));
        if (ARR_NDIM(bands) > 1 || ARR_HASNULL(bands) || ARR_ELEMTYPE(bands) != INT4OID || band_count > 4)
            PG_RETURN_NULL();
        memcpy(band_numbers, ARR_DATA_PTR(bands), sizeof(int32) * static_cast<size_t>(band_count));
    }

    const rt_raster_inspected inspected =
        CallCxx("raster_to_png", [&] { return rt_raster_inspect(value.bytes, value.length); });
    if (inspected.form == rt_form::kNeither)
        PG_RETURN_NULL();
    size_t png_length = 0;
    // The raster, its bands and whatever a refusal leaves are left to the
    // memory context.
    uint8 *png = CallCxx("raster_to_png", [&] {
        return rt_raster_to_png(*inspected.raster, band_count < 0 ? nullptr : band_numbers, band_count, RT_PNG_LEVELS,
                                VARHDRSZ, MaxAllocSize, &png_length);
    });
    if (png == nullptr)
        PG_RETURN_NULL();
    SET_VARSIZE(png, png_length);
    PG_RETURN_POINTER(png);
}

}  // extern "C"
