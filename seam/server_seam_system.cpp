// The seam backed by the C library, for code that runs without a server.
#include "seam/server_seam.h"

#include "seam/server_seam_system.h"

#include <cstdio>
#include <cstdlib>

void *server_alloc(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void server_free(void *pointer)
{
    std::free(pointer);
}

void (*system_interrupt_hook)() = nullptr;

void server_check_for_interrupts()
{
    if (system_interrupt_hook != nullptr)
        system_interrupt_hook();
}

int server_vsnprintf(char *buffer, std::size_t size, const char *format, std::va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}
