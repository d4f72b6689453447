// rtf_pictures: every picture of an RTF document as a row (n, kind,
// media_type, width_px, height_px, data).
//
// The rows go into the call's tuplestore as the reader finds them, so that
// no more than one picture is held beside the document (the tuplestore
// keeps work_mem and spills the rest to a temporary file). The reader runs
// on the C++ heap: an error of the server while a row is stored (out of
// memory, a temporary file) is caught in the sink and kept, like one raised
// while serving an interrupt, the reader unwinds, and the error is raised
// again here. A document's stored bytes are read as they are, in either
// form: the pictures are bytes, whatever the text around them is.
#include "extension/postgres_headers.h"

#include <algorithm>

extern "C" {
#include "funcapi.h"
#include "utils/guc.h"
#include "utils/tuplestore.h"
}

#include "extension/cxx_boundary.h"
#include "extension/reader_status.h"
#include "extension/served_interrupt.h"
#include "rtf/picture/rtf_pictures.h"

namespace {

constexpr int kColumns = 6;
// A picture's data is copied into its value a slice at a time, a cancel
// served between slices.
constexpr std::size_t kCopySlice = std::size_t{16} << 20;

struct PictureRows {
    Tuplestorestate *store;
    TupleDesc descriptor;
    MemoryContext call_memory;
    MemoryContext row_memory;  // reset after each row
    ErrorData *error;          // what storing a row raised, or null
    ServedInterrupt *interrupt;
};

Datum TextDatum(const char *text)
{
    return PointerGetDatum(cstring_to_text(text));
}

// The picture's data as a value, in the current memory context; null when
// serving an interrupt between two slices of the copy raised an error.
bytea *PictureValue(const RtfPicture &picture, ServedInterrupt *interrupt)
{
    auto *value = static_cast<bytea *>(palloc(VARHDRSZ + picture.length));
    SET_VARSIZE(value, VARHDRSZ + picture.length);
    for (std::size_t copied = 0; copied < picture.length; copied += kCopySlice) {
        if (ServeInterruptKeepingError(interrupt))
            return nullptr;
        memcpy(VARDATA(value) + copied, picture.data + copied, std::min(kCopySlice, picture.length - copied));
    }
    return value;
}

// Stores one picture's row; false when the server raised an error doing so
// (kept in the rows) or serving an interrupt (kept in rows->interrupt).
bool StorePicture(void *opaque, const RtfPicture &picture)
{
    auto *rows = static_cast<PictureRows *>(opaque);
    volatile bool stored = true;
    PG_TRY();
    {
        const MemoryContext before = MemoryContextSwitchTo(rows->row_memory);
        Datum values[kColumns];
        bool nulls[kColumns] = {};
        values[0] = Int32GetDatum(picture.number);
        values[1] = TextDatum(rtf_picture::PictureKindName(picture.kind));
        if (picture.media_type != nullptr)
            values[2] = TextDatum(picture.media_type);
        else
            nulls[2] = true;
        values[3] = Int32GetDatum(picture.width_px);
        nulls[3] = picture.width_px == 0;
        values[4] = Int32GetDatum(picture.height_px);
        nulls[4] = picture.height_px == 0;
        // Data too long for a value (only a document of one \bin picture
        // near the largest value has it) has no value.
        if (picture.length <= MaxAllocSize - VARHDRSZ) {
            bytea *data = PictureValue(picture, rows->interrupt);
            stored = data != nullptr;
            values[5] = PointerGetDatum(data);
        } else {
            nulls[5] = true;
        }
        if (stored)
            tuplestore_putvalues(rows->store, rows->descriptor, values, nulls);
        MemoryContextSwitchTo(before);
        MemoryContextReset(rows->row_memory);
    }
    PG_CATCH();
    {
        MemoryContextSwitchTo(rows->call_memory);
        rows->error = CopyErrorData();
        FlushErrorState();
        stored = false;
    }
    PG_END_TRY();
    return stored;
}

// Gives the rows a store that keeps them in memory up to the document's size
// past work_mem: a row bigger than work_mem would be written to a temporary
// file and read back in one piece each, which no cancel can stop, while the
// pictures of a document take at most about its size.
void KeepRowsInMemory(ReturnSetInfo *result, std::size_t document_length)
{
    const int64 budget_kb = std::min<int64>(work_mem + static_cast<int64>(document_length / 1024) + 1, MAX_KILOBYTES);
    const MemoryContext before = MemoryContextSwitchTo(result->econtext->ecxt_per_query_memory);
    tuplestore_end(result->setResult);
    result->setResult = tuplestore_begin_heap((result->allowedModes & SFRM_Materialize_Random) != 0, false,
                                              static_cast<int>(budget_kb));
    MemoryContextSwitchTo(before);
}

Datum DocumentPictures(FunctionCallInfo fcinfo, RtfInputForm form)
{
    // Declared STRICT.
    struct varlena *document = PG_GETARG_VARLENA_PP(0);
    const char *input = VARDATA_ANY(document);
    const std::size_t length = VARSIZE_ANY_EXHDR(document);

    InitMaterializedSRF(fcinfo, 0);
    auto *result = reinterpret_cast<ReturnSetInfo *>(fcinfo->resultinfo);
    KeepRowsInMemory(result, length);
    ServedInterrupt interrupt{CurrentMemoryContext, nullptr};
    PictureRows rows{result->setResult,
                     result->setDesc,
                     CurrentMemoryContext,
                     AllocSetContextCreate(CurrentMemoryContext, "rtf_pictures row", ALLOCSET_DEFAULT_SIZES),
                     nullptr,
                     &interrupt};
    const RtfPictureSink sink{StorePicture, &rows};
    RtfReaderOptions options;
    options.input = form;
    options.interrupt = {ServeInterruptKeepingError, &interrupt};
    const RtfReaderStatus status = CallCxx("rtf_pictures", [&] { return RtfPictures(input, length, sink, options); });
    if (rows.error != nullptr)
        ReThrowError(rows.error);
    RaiseReaderFailure(status, "rtf_pictures", interrupt);
    MemoryContextDelete(rows.row_memory);
    return static_cast<Datum>(0);
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(rtf_pictures);
Datum rtf_pictures(PG_FUNCTION_ARGS)
{
    return DocumentPictures(fcinfo, RtfInputForm::kText);
}

PG_FUNCTION_INFO_V1(rtf_pictures_bytea);
Datum rtf_pictures_bytea(PG_FUNCTION_ARGS)
{
    return DocumentPictures(fcinfo, RtfInputForm::kBytes);
}

}  // extern "C"
