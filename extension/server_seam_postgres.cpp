// The seam backed by the server: the current memory context and the server's
// own formatter.
#include "seam/server_seam.h"

#include "extension/postgres_headers.h"

void *server_alloc(std::size_t size)
{
    return palloc(size);
}

void server_free(void *pointer)
{
    pfree(pointer);
}

void server_check_for_interrupts()
{
    CHECK_FOR_INTERRUPTS();
}

int server_vsnprintf(char *buffer, std::size_t size, const char *format, std::va_list args)
{
    return pg_vsnprintf(buffer, size, format, args);
}
