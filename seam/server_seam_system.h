// What the C library side of the seam lets tests and benchmarks set.
#pragma once

// Called by every server_check_for_interrupts; null (the default) does
// nothing, as when no interrupt is ever pending.
extern void (*system_interrupt_hook)();
