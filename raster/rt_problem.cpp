/*
 * Runs a WKB through the reader and the serializer just to learn whether either refuses it and
 * what was reported first. Two callbacks attached to the diagnostic sinks share one FirstReport:
 * one picks the formats wanted, the other copies the message out. The reader attached before is
 * put back at the end.
 */
#include "raster/rt_problem.h"

#include <cstring>

#include "raster/rt_serialize.h"
#include "raster/rt_wkb.h"
#include "seam/diagnostics.h"
#include "seam/server_seam.h"

namespace {

struct FirstReport {
    char *message;
    bool taken;
};

bool WantsFirstReport(void *context, DiagnosticSink sink, const char *format)
{
    return sink == DiagnosticSink::kErrorMessage && !static_cast<FirstReport *>(context)->taken &&
           !rt_wkb_is_note(format);
}

void TakeReport(void *context, DiagnosticSink, const char *, const char *message)
{
    auto *report = static_cast<FirstReport *>(context);
    std::size_t length = std::strlen(message);
    // A closing CR LF is cut, so a text of 42 bytes keeps 40; a lone LF stays.
    if (length >= 2 && message[length - 2] == '\r' && message[length - 1] == '\n')
        length -= 2;
    std::memcpy(report->message, message, length);
    report->message[length] = '\0';
    report->taken = true;
}

}  // namespace

bool rt_raster_wkb_problem(const std::uint8_t *wkb, std::uint32_t wkbsize, char (&message)[RT_PROBLEM_CAPACITY])
{
    FirstReport report{message, false};
    message[0] = '\0';
    const DiagnosticReader reader{WantsFirstReport, TakeReport, &report};
    const DiagnosticReader *previous = AttachDiagnosticReader(&reader);

    bool refused = true;
    rt_raster raster = rt_raster_from_wkb(wkb, wkbsize);
    if (raster != nullptr) {
        std::uint8_t *serialized = rt_raster_serialize(raster);
        refused = serialized == nullptr;
        if (serialized != nullptr)
            server_free(serialized);
        rt_raster_destroy_with_bands(raster, raster->numBands);
    }
    // Must run before returning: the sinks would otherwise keep pointers into this stack frame.
    AttachDiagnosticReader(previous);
    return refused;
}
