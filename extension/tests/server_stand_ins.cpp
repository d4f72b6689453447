// Stand-ins for the server's global variables. The library binds data
// references when it is loaded, not lazily like functions, so a test that
// loads it outside the server provides them. Only their addresses matter:
// the test never calls into the library's SQL functions.
#include <csignal>

extern "C" {
__attribute__((visibility("default"))) volatile std::sig_atomic_t InterruptPending = 0;
}
