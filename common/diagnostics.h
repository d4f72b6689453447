// Silent diagnostic sinks of the SQL-facing code and the raster code. Each
// formats its message into a bounded buffer of its own and drops it: nothing
// reaches the client, the server log, the standard streams or a file. Call
// sites keep their message texts so that a sink that does report can be put
// in place without touching them.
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
