// Timestamped diagnostic lines of the share path resolution, written to the
// process's standard output (levels below Warning) or standard error.
#pragma once

#include <cstdint>

namespace console_logger {

// Any integer value is accepted: values without an enumerator are printed as
// "UNKNOWN", and the stream still follows the signed comparison with Warning.
enum class Level : std::int32_t {
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

// Writes "[timestamp] [LEVEL] message\n"; the message is cut to 1023 bytes.
void Log(Level level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Format the message once and hand it on as finished text, so that a '%'
// brought in by an argument is written unchanged.
void LogInfo(const char *format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace console_logger
