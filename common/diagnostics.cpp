#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "server_seam.h"

namespace {

constexpr std::size_t kLogBufferSize = 4069;
constexpr std::size_t kRasterBufferSize = 4096;

// Formats into a zeroed local buffer, cut so that the text, CR LF and the
// terminating zero byte fit, then lets the buffer go.
void FormatRasterMessage(const char *format, std::va_list args) __attribute__((format(printf, 1, 0)));
void FormatRasterMessage(const char *format, std::va_list args)
{
    char buffer[kRasterBufferSize] = {};
    server_vsnprintf(buffer, sizeof buffer - 2, format, args);
    std::strcat(buffer, "\r\n");
}

}  // namespace

void sql_diagnostics::Log(const char *format, ...)
{
    char *buffer = static_cast<char *>(std::calloc(kLogBufferSize, 1));
    if (buffer == nullptr)
        return;
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kLogBufferSize, format, args);
    va_end(args);
    std::free(buffer);
}

void SetErrorMessage(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    FormatRasterMessage(format, args);
    va_end(args);
}

void RASTER_DEBUGF(int /*level*/, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    FormatRasterMessage(format, args);
    va_end(args);
}
