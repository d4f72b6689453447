// Stand-ins for the server's global variables. The library binds data
// references when it is loaded, not lazily like functions, so a test that
// loads it outside the server provides them. Only their addresses matter:
// the test never calls into the library's SQL functions.
#include <csignal>
#include <cstdint>

#define SERVER_VARIABLE __attribute__((visibility("default")))

extern "C" {
SERVER_VARIABLE void *CurrentMemoryContext = nullptr;
SERVER_VARIABLE volatile std::sig_atomic_t InterruptPending = 0;
SERVER_VARIABLE volatile std::uint32_t InterruptHoldoffCount = 0;
SERVER_VARIABLE volatile std::uint32_t QueryCancelHoldoffCount = 0;
SERVER_VARIABLE volatile std::uint32_t CritSectionCount = 0;
SERVER_VARIABLE void *PG_exception_stack = nullptr;
SERVER_VARIABLE void *error_context_stack = nullptr;
SERVER_VARIABLE int work_mem = 0;
}
