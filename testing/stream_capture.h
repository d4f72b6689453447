// Captures what the code under test writes to file descriptors 1 and 2,
// through both C stdio and the C++ streams.
#pragma once

#include <string>

struct CapturedStreams {
    std::string out;
    std::string err;
};

class StreamCapture {
public:
    StreamCapture();
    ~StreamCapture();
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;

    // Stops capturing (once) and answers everything written meanwhile.
    CapturedStreams finish();

private:
    int savedOut = -1;
    int savedErr = -1;
    int outFile = -1;
    int errFile = -1;
    CapturedStreams captured;
};

// Runs `body` with both streams captured.
template <typename Body>
CapturedStreams Capture(Body &&body)
{
    StreamCapture capture;
    body();
    return capture.finish();
}
