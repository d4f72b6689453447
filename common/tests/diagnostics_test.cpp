#include "diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "stream_capture.h"

namespace {

using sql_diagnostics::Log;

// Everything that `body` writes to file descriptors 1 and 2.
template <typename Body>
std::string CaptureStandardStreams(Body body)
{
    const CapturedStreams captured = Capture(body);
    return captured.out + captured.err;
}

TEST(DiagnosticSinks, WriteNothingToTheStandardStreams)
{
    const std::string written = CaptureStandardStreams([] {
        Log("ConvertRtf() failed ret: %d, with input: \"%s\" size: %zu", 3, "{\\rtf1 a", std::size_t{8});
        SetErrorMessage("rt_raster_from_wkb: wkb size (%u)  < min size (%zu)", 12u, std::size_t{61});
        Debug("rt_pixtype_name: Unknown pixeltype %d", 9);
        RASTER_DEBUGF(3, "Pixel type = %s and size = %d bytes", "8BUI", 1);
    });
    EXPECT_EQ(written, "");
}

// Messages around and far beyond each buffer's size: the sinks cut them and
// return normally (the sanitizer build turns any overrun into a failure).
TEST(DiagnosticSinks, MessagesLongerThanTheirBuffersReturnNormally)
{
    for (std::size_t length : {4067u, 4068u, 4069u, 4093u, 4094u, 4095u, 4096u, 4097u, 100000u}) {
        const std::string text(length, 'x');
        const std::string written = CaptureStandardStreams([&] {
            Log("%s", text.c_str());
            SetErrorMessage("%s", text.c_str());
            RASTER_DEBUGF(3, "path %s", text.c_str());
        });
        EXPECT_EQ(written, "") << "length " << length;
    }
}

TEST(DiagnosticSinks, DebugIsSetErrorMessage)
{
    EXPECT_EQ(&Debug, &SetErrorMessage);
}

}  // namespace
