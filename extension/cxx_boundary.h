// The boundary between a SQL function and the C++ code it runs. No C++
// exception may reach the server: it would end in std::terminate, which ends
// the backend and makes the server restart every session. CallCxx runs the
// work, catches whatever it throws, and raises the matching SQL error only
// after the catch handler has ended, so that no exception object or other
// object with a destructor is alive when ereport leaves by longjmp.
#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <type_traits>

enum class CxxFailure { kOutOfMemory, kException, kUnknown };

// Raises the server's out-of-memory error, saying that `function` could not
// obtain its working memory: also for C++ work that reports running out
// rather than throwing.
[[noreturn]] void RaiseOutOfMemory(const char *function);

// Raises ERRCODE_INTERNAL_ERROR, saying that `function` failed on something
// it cannot account for.
[[noreturn]] void RaiseInternalError(const char *function);

// Raises ERRCODE_OUT_OF_MEMORY for kOutOfMemory and ERRCODE_INTERNAL_ERROR
// naming `function` (and the exception's text, when it had one) otherwise.
[[noreturn]] void RaiseCxxFailure(const char *function, CxxFailure failure, const char *what);

template <typename Work>
auto CallCxx(const char *function, Work &&work) -> decltype(work())
{
    // Copied out of the exception, which is destroyed when its handler ends.
    char what[256];
    what[0] = '\0';
    CxxFailure failure = CxxFailure::kUnknown;
    try {
        return work();
    } catch (const std::bad_alloc &) {
        failure = CxxFailure::kOutOfMemory;
    } catch (const std::exception &exception) {
        failure = CxxFailure::kException;
        const char *message = exception.what();
        std::size_t i = 0;
        for (; message != nullptr && message[i] != '\0' && i + 1 < sizeof what; ++i)
            what[i] = message[i];
        what[i] = '\0';
    } catch (...) {
        failure = CxxFailure::kUnknown;
    }
    RaiseCxxFailure(function, failure, what);
}
