/*
 * Points descriptors 1 and 2 at temporary files and reads those back when the capture ends. The
 * constructor keeps duplicates of the original descriptors, which finish() restores. A negative
 * savedOut marks the capture as over, so the destructor's call after an explicit finish() does
 * nothing more.
 */
#include "testing/stream_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace {

int TemporaryFile()
{
    char name[] = "/tmp/quorvale-capture-XXXXXX";
    const int descriptor = mkstemp(name);
    if (descriptor < 0)
        throw std::runtime_error("mkstemp failed");
    // The open descriptor keeps the nameless file alive until it is closed.
    unlink(name);
    return descriptor;
}

void FlushAll()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

std::string ReadAll(int descriptor)
{
    std::string text;
    // Writes through the duplicated descriptor moved the shared offset to the end.
    lseek(descriptor, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got = read(descriptor, buffer, sizeof buffer); got > 0; got = read(descriptor, buffer, sizeof buffer))
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace

StreamCapture::StreamCapture()
{
    // Text still buffered from before would otherwise land in the capture.
    FlushAll();
    outFile = TemporaryFile();
    errFile = TemporaryFile();
    savedOut = dup(STDOUT_FILENO);
    savedErr = dup(STDERR_FILENO);
    dup2(outFile, STDOUT_FILENO);
    dup2(errFile, STDERR_FILENO);
}

StreamCapture::~StreamCapture()
{
    finish();
}

CapturedStreams StreamCapture::finish()
{
    if (savedOut < 0)
        return captured;
    // Must precede the restoring, or buffered text would miss the files.
    FlushAll();
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    savedOut = savedErr = -1;
    captured.out = ReadAll(outFile);
    captured.err = ReadAll(errFile);
    close(outFile);
    close(errFile);
    return captured;
}
