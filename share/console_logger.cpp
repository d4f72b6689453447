/*
 * Builds one line per call from the local time, a level name and the formatted message, and sends
 * it to one of the two standard streams. Log formats straight from its arguments, whereas LogInfo
 * and LogError first expand theirs into a buffer and then call Log with that buffer as a string
 * argument. Both stages use buffers of the same size, so the second one cuts nothing further.
 */
#include "share/console_logger.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace console_logger {

namespace {

constexpr std::size_t kTimestampBufferSize = 32;
constexpr std::size_t kMessageBufferSize = 1024;

const char *LevelName(Level level)
{
    switch (level) {
    case Level::Debug:
        return "DEBUG";
    case Level::Info:
        return "INFO";
    case Level::Warning:
        return "WARNING";
    case Level::Error:
        return "ERROR";
    }
    return "UNKNOWN";
}

void VLog(Level level, const char *format, std::va_list args) __attribute__((format(printf, 2, 0)));
void VLog(Level level, const char *format, std::va_list args)
{
    char timestamp[kTimestampBufferSize] = {};
    const std::time_t now = std::time(nullptr);
    // localtime fails only for times it cannot represent; the line is still
    // written, with an empty timestamp.
    if (const std::tm *local = std::localtime(&now))
        std::strftime(timestamp, sizeof timestamp, "%Y-%m-%d %H:%M:%S", local);

    char message[kMessageBufferSize] = {};
    std::vsnprintf(message, sizeof message, format, args);

    // Level -1 goes to standard output and level 7 to standard error, both under the fallback
    // name.
    std::FILE *stream = static_cast<std::int32_t>(level) < static_cast<std::int32_t>(Level::Warning) ? stdout : stderr;
    std::fprintf(stream, "[%s] [%s] %s\n", timestamp, LevelName(level), message);
}

void LogFinishedText(Level level, const char *format, std::va_list args) __attribute__((format(printf, 2, 0)));
void LogFinishedText(Level level, const char *format, std::va_list args)
{
    char text[kMessageBufferSize] = {};
    std::vsnprintf(text, sizeof text, format, args);
    // With the text itself as the format, a result such as "50%d" would make Log read an argument
    // that was not passed.
    Log(level, "%s", text);
}

}  // namespace

void Log(Level level, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    VLog(level, format, args);
    va_end(args);
}

void LogInfo(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    LogFinishedText(Level::Info, format, args);
    va_end(args);
}

void LogError(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    LogFinishedText(Level::Error, format, args);
    va_end(args);
}

}  // namespace console_logger
