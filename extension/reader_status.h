// The SQL errors for how a reading by the RTF reader ended.
#pragma once

#include "extension/postgres_headers.h"

#include "extension/served_interrupt.h"
#include "rtf/text/reader_types.h"

// Raises the error of a reading by `function` that ended with `status`:
// the error that serving an interrupt kept, the out-of-memory error, or an
// internal error. Returns for kOk, and for kNoResultRoom, which each
// function words itself before calling this.
void RaiseReaderFailure(RtfReaderStatus status, const char *function, const ServedInterrupt &interrupt);
