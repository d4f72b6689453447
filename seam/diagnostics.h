// Silent diagnostic sinks of the SQL-facing code and the raster code. Nothing
// they are given reaches the client, the server log, the standard streams or
// a file. Call sites keep their message texts so that a reader of them can be
// attached without touching them.
//
// A message is formatted only when a reader attached for the current call
// asks for it; with none attached (every call of make_raster, convert_rtf1,
// ...) a sink returns at once, so that the forty-odd traces of a small raster
// cost a call each rather than forty formatted 4 KB buffers.
#pragma once

namespace sql_diagnostics {

// Progress and failure notes of the SQL functions. Formats with the C
// library into a 4069-byte heap buffer; if that buffer cannot be had, the
// message is dropped.
void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sql_diagnostics

// Failure reports of the raster code. Formats with the server's formatter
// into a 4096-byte local buffer and appends CR LF.
void SetErrorMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The raster code's other name for SetErrorMessage: the same routine.
inline constexpr void (&Debug)(const char *format, ...) = SetErrorMessage;

// Traces of the raster code. The level is accepted and not used.
void RASTER_DEBUGF(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

enum class DiagnosticSink { kLog, kErrorMessage, kTrace };

// One reader of the sinks' messages, attached for the length of one call.
// `wants` is asked with the format before anything is formatted; a message
// it wants is formatted by its sink's rules (buffer, cut, line end) and
// handed to `read`, which must copy what it keeps. Neither may fail.
struct DiagnosticReader {
    bool (*wants)(void *context, DiagnosticSink sink, const char *format);
    void (*read)(void *context, DiagnosticSink sink, const char *format, const char *message);
    void *context;
};

// Attaches `reader` (null detaches) and answers the one it replaces. A
// caller that can be left by longjmp detaches on that way out too.
const DiagnosticReader *AttachDiagnosticReader(const DiagnosticReader *reader);
