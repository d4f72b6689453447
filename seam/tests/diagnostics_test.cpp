/*
 * Checks the sinks in two states: with no reader attached they must leave both standard streams
 * empty, and with a recorder attached they must deliver exactly the text their buffers allow.
 * Recorder turns itself into a pair of callbacks and keeps copies of what it receives for later
 * comparison. The attached reader is process-wide state, so the tests that attach one detach it
 * again before their local recorder goes out of scope.
 */
#include "seam/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/stream_capture.h"

namespace {

using sql_diagnostics::Log;

// Everything that `body` writes to file descriptors 1 and 2.
template <typename Body>
std::string CaptureStandardStreams(Body body)
{
    const CapturedStreams captured = Capture(body);
    // Joining both streams lets one comparison with an empty string cover them.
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
    // The lengths straddle the limits: 4068 characters and a zero byte fill Log's buffer, and 4093
    // with CR, LF and zero fill a raster buffer.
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

// Records every message it is handed, optionally only those of one sink.
struct Recorder {
    bool only_raster_reports = false;
    std::vector<std::pair<DiagnosticSink, std::string>> messages;
    int asked = 0;

    // Both lambdas capture nothing, as a conversion to function pointers requires, and get the
    // recorder back through the context. The recorder must therefore stay at the same address
    // while its reader is attached.
    DiagnosticReader reader()
    {
        return DiagnosticReader{[](void *self, DiagnosticSink sink, const char *) {
                                    auto *recorder = static_cast<Recorder *>(self);
                                    // Counted before the filter is applied, so refused messages
                                    // count too.
                                    ++recorder->asked;
                                    return !recorder->only_raster_reports || sink == DiagnosticSink::kErrorMessage;
                                },
                                [](void *self, DiagnosticSink sink, const char *, const char *message) {
                                    // The pair builds its own string, since the sink's buffer is
                                    // gone once the sink returns.
                                    static_cast<Recorder *>(self)->messages.emplace_back(sink, message);
                                },
                                this};
    }
};

TEST(DiagnosticSinks, AnAttachedReaderGetsEachMessageAsItsSinkFormatsIt)
{
    Recorder recorder;
    const DiagnosticReader reader = recorder.reader();
    // Null here shows that no earlier reader was still attached.
    EXPECT_EQ(AttachDiagnosticReader(&reader), nullptr);
    Log("make_raster() %s", "returned NULL!");
    Debug("rt_pixtype_name: Unknown pixeltype %d", 9);
    RASTER_DEBUGF(3, "Pixel type = %s and size = %d bytes", "8BUI", 1);
    EXPECT_EQ(AttachDiagnosticReader(nullptr), &reader);
    // Sent with no reader attached, so it must be absent from the expected list below.
    SetErrorMessage("after detaching %d", 1);

    const std::vector<std::pair<DiagnosticSink, std::string>> expected = {
        {DiagnosticSink::kLog, "make_raster() returned NULL!"},
        {DiagnosticSink::kErrorMessage, "rt_pixtype_name: Unknown pixeltype 9\r\n"},
        {DiagnosticSink::kTrace, "Pixel type = 8BUI and size = 1 bytes\r\n"},
    };
    EXPECT_EQ(recorder.messages, expected);
}

TEST(DiagnosticSinks, OnlyWantedMessagesAreFormatted)
{
    Recorder recorder;
    recorder.only_raster_reports = true;
    const DiagnosticReader reader = recorder.reader();
    AttachDiagnosticReader(&reader);
    RASTER_DEBUGF(3, "trace %d", 1);
    Log("note %d", 2);
    SetErrorMessage("report %d", 3);
    AttachDiagnosticReader(nullptr);
    // Each of the three sinks asks once, but only the report passes the filter.
    EXPECT_EQ(recorder.asked, 3);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].second, "report 3\r\n");
}

// The cut: text, line end and zero byte fill at most 4096 bytes for the
// raster sinks and 4069 for Log.
TEST(DiagnosticSinks, AReaderGetsLongMessagesCutToTheBuffer)
{
    for (std::size_t length : {4068u, 4069u, 4093u, 4094u, 100000u}) {
        const std::string text(length, 'x');
        Recorder recorder;
        const DiagnosticReader reader = recorder.reader();
        AttachDiagnosticReader(&reader);
        Log("%s", text.c_str());
        SetErrorMessage("%s", text.c_str());
        RASTER_DEBUGF(3, "%s", text.c_str());
        AttachDiagnosticReader(nullptr);
        ASSERT_EQ(recorder.messages.size(), 3u);
        // At 4068 characters Log delivers the whole text; from 4069 on the end is dropped.
        EXPECT_EQ(recorder.messages[0].second, text.substr(0, 4068)) << length;
        // At 4093 characters the text is still whole before CR LF, while 4094 loses one character.
        EXPECT_EQ(recorder.messages[1].second, text.substr(0, 4093) + "\r\n") << length;
        EXPECT_EQ(recorder.messages[2].second, recorder.messages[1].second) << length;
    }
}

TEST(DiagnosticSinks, DebugIsSetErrorMessage)
{
    // Debug is a reference to a function, so taking its address yields that of SetErrorMessage
    // itself.
    EXPECT_EQ(&Debug, &SetErrorMessage);
}

}  // namespace
