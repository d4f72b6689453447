// The one seam between the server-free code (raster records, diagnostic
// sinks) and the PostgreSQL server. Inside the extension these are backed by
// the server's memory contexts and formatter (server_seam_postgres.cpp); in unit
// tests, fuzz targets and benchmarks by the C library (server_seam_system.cpp).
//
// server_alloc never returns null inside the server: on failure the server
// raises its own out-of-memory error, which leaves by longjmp, so callers keep
// no object with a destructor alive across a call.
#pragma once

#include <cstdarg>
#include <cstddef>

void *server_alloc(std::size_t size);
void server_free(void *pointer);
// Lets the host act on a pending interrupt (a cancel, a statement timeout).
// Returns when none is pending or the host served it without an error, and
// the caller then carries on where it was; an interrupt that ends the call
// leaves by the server's longjmp, like its out-of-memory error. Loops whose
// length grows with the input call it every few megabytes.
void server_check_for_interrupts();

int server_vsnprintf(char *buffer, std::size_t size, const char *format, std::va_list args)
    __attribute__((format(printf, 3, 0)));
