// Interrupts served from inside C++ work that holds objects with destructors
// (strings, vectors), so that no server error may leave through it by
// longjmp. The work's interrupt check calls ServeInterruptKeepingError: a
// pending interrupt is served right there, inside PG_TRY; one served without
// an error costs only that service and the work goes on where it was; one
// that raises an error (a cancel, a statement timeout) is caught and kept,
// the check answers stop, and the caller raises the error again with
// ReThrowError once the work has unwound and no C++ object is left.
#pragma once

#include "extension/postgres_headers.h"

struct ServedInterrupt {
    MemoryContext memory;  // where the kept error is copied: the call's context
    ErrorData *error;      // the error serving raised, or null
};

// The interrupt check's callback; `served` is a ServedInterrupt. Once an
// error was kept, every later call answers stop without serving anything.
bool ServeInterruptKeepingError(void *served);
