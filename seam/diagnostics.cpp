/*
 * Passes each message through two callbacks of one attached reader: the first decides from the
 * format alone, the second receives the formatted text. The file-wide pointer is the state the
 * sinks share, so a reader has to be attached before the calls it should see. Both raster sinks go
 * through one formatter, while Log has its own heap buffer, released once the reader returns.
 */
#include "seam/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "seam/server_seam.h"

namespace {

constexpr std::size_t kLogBufferSize = 4069;
constexpr std::size_t kRasterBufferSize = 4096;

// A backend runs one call at a time; a reader is attached within one call.
const DiagnosticReader *attached = nullptr;

// Formats into a local buffer, cut so that the text, CR LF and the
// terminating zero byte fit, and hands the result to the reader.
void ReadRasterMessage(DiagnosticSink sink, const char *format, std::va_list args)
    __attribute__((format(printf, 2, 0)));
void ReadRasterMessage(DiagnosticSink sink, const char *format, std::va_list args)
{
    char buffer[kRasterBufferSize];
    const int formatted = server_vsnprintf(buffer, sizeof buffer - 2, format, args);
    // The answer can exceed the buffer: 5000 becomes 4093, and CR, LF and zero land at 4093, 4094
    // and 4095. A negative answer leaves just the line end.
    std::size_t length = formatted < 0 ? 0 : static_cast<std::size_t>(formatted);
    if (length > sizeof buffer - 3)
        length = sizeof buffer - 3;
    buffer[length] = '\r';
    buffer[length + 1] = '\n';
    buffer[length + 2] = '\0';
    attached->read(attached->context, sink, format, buffer);
}

bool Wanted(DiagnosticSink sink, const char *format)
{
    // A true answer also proves that a reader is attached, which the sinks rely on when they
    // dereference it.
    return attached != nullptr && attached->wants(attached->context, sink, format);
}

}  // namespace

// The pointer is kept, not the struct, so the reader must stay alive until it is replaced or
// detached.
const DiagnosticReader *AttachDiagnosticReader(const DiagnosticReader *reader)
{
    const DiagnosticReader *previous = attached;
    attached = reader;
    return previous;
}

void sql_diagnostics::Log(const char *format, ...)
{
    if (!Wanted(DiagnosticSink::kLog, format))
        return;
    char *buffer = static_cast<char *>(std::malloc(kLogBufferSize));
    if (buffer == nullptr)
        return;
    std::va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(buffer, kLogBufferSize, format, args);
    va_end(args);
    // After a failed format the buffer's contents are unspecified, so the reader gets an empty
    // string.
    if (formatted < 0)
        buffer[0] = '\0';
    attached->read(attached->context, DiagnosticSink::kLog, format, buffer);
    std::free(buffer);
}

void SetErrorMessage(const char *format, ...)
{
    if (!Wanted(DiagnosticSink::kErrorMessage, format))
        return;
    std::va_list args;
    va_start(args, format);
    ReadRasterMessage(DiagnosticSink::kErrorMessage, format, args);
    va_end(args);
}

void RASTER_DEBUGF(int /*level*/, const char *format, ...)
{
    if (!Wanted(DiagnosticSink::kTrace, format))
        return;
    std::va_list args;
    va_start(args, format);
    ReadRasterMessage(DiagnosticSink::kTrace, format, args);
    va_end(args);
}
