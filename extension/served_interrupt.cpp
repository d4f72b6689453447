/*
 * Serves a pending server interrupt under PG_TRY and turns an error it raises into a kept copy and
 * a stop answer.
 */
#include "extension/served_interrupt.h"

bool ServeInterruptKeepingError(void *served)
{
    auto *interrupt = static_cast<ServedInterrupt *>(served);
    if (interrupt->error != nullptr)
        return true;
    if (!INTERRUPTS_PENDING_CONDITION())
        return false;
    PG_TRY();
    {
        CHECK_FOR_INTERRUPTS();
    }
    PG_CATCH();
    {
        // The catch block runs in ErrorContext, which FlushErrorState resets, so the copy must be
        // made in the caller's context first.
        MemoryContextSwitchTo(interrupt->memory);
        interrupt->error = CopyErrorData();
        FlushErrorState();
    }
    PG_END_TRY();
    return interrupt->error != nullptr;
}
