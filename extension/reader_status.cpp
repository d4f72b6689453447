/*
 * Maps the status a reading ended with to a server error or a plain return.
 */
#include "extension/reader_status.h"

#include "extension/cxx_boundary.h"

void RaiseReaderFailure(RtfReaderStatus status, const char *function, const ServedInterrupt &interrupt)
{
    switch (status) {
    case RtfReaderStatus::kOk:
    case RtfReaderStatus::kNoResultRoom:
        return;
    case RtfReaderStatus::kInterrupted:
        // Leaves by longjmp, like the raisers below, so no case falls through.
        ReThrowError(interrupt.error);
    case RtfReaderStatus::kOutOfMemory:
        RaiseOutOfMemory(function);
    case RtfReaderStatus::kInternalError:
        RaiseInternalError(function);
    }
}
