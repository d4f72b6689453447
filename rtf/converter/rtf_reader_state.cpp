/*
 * Holds the one reader state; the reset fills its fields by position, in declaration order.
 */
#include "rtf/converter/rtf_reader_state.h"

RtfReaderState readerState;

void ResetReaderState() noexcept
{
    readerState = RtfReaderState{destNormal, inputNormal, false, 0, 0, 0, nullptr, 0, 0, 0};
}
