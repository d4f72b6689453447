/*
 * Captures the process's standard streams around calls of the console logger and checks the text
 * that arrives. MessageOf checks the frame of a line against one pattern and returns the message
 * inside, which the tests compare exactly. Between them the tests cover the choice of stream and
 * level name, single formatting, the cut at 1023 bytes and line feeds inside a message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <regex>
#include <string>

#include "share/console_logger.h"
#include "testing/stream_capture.h"

namespace {

using console_logger::Level;
using console_logger::Log;
using console_logger::LogError;
using console_logger::LogInfo;

// The groups are timestamp, level name and message. [^] also matches a line feed, which a dot
// would not, so a message may span lines.
const std::regex kLinePattern(R"(\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\] \[([A-Z]+)\] ([^]*)\n)");

std::string LocalTimestamp(std::time_t when)
{
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
    return text;
}

// The message of a single captured line, after checking its frame.
std::string MessageOf(const std::string &line, const std::string &levelName)
{
    std::smatch match;
    // The whole text must match, including the final line feed. Two log lines passed together
    // would match as one, the second being swallowed by the message group, so callers must pass
    // them singly.
    if (!std::regex_match(line, match, kLinePattern)) {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // string.
        ADD_FAILURE() << "not a log line: " << line;
        return {};
    }
    EXPECT_EQ(match[2].str(), levelName);
    return match[3].str();
}

// The level is a plain integer so that values without an enumerator can be listed.
struct LevelCase {
    std::int32_t value;
    const char *name;
    bool toStandardError;
};

class LogLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelTest, NameAndStreamFollowTheValue)
{
    const LevelCase &level = GetParam();
    const std::time_t before = std::time(nullptr);
    // Level has a fixed underlying type, so casting any 32-bit value to it is well defined.
    const CapturedStreams captured = Capture([&] { Log(static_cast<Level>(level.value), "code %d", 42); });
    const std::time_t after = std::time(nullptr);

    const std::string &written = level.toStandardError ? captured.err : captured.out;
    const std::string &silent = level.toStandardError ? captured.out : captured.err;
    EXPECT_EQ(silent, "");
    EXPECT_EQ(MessageOf(written, level.name), "code 42");

    std::smatch match;
    ASSERT_TRUE(std::regex_match(written, match, kLinePattern));
    const std::string stamp = match[1].str();
    // The second may change during the call: one begun at 12:00:00 and ended at 12:00:01 can carry
    // either stamp.
    EXPECT_TRUE(stamp == LocalTimestamp(before) || stamp == LocalTimestamp(after)) << stamp;
}

// The rows lie on both sides of Warning: 4 is unknown and goes to standard error, -1 is unknown
// and goes to standard output.
INSTANTIATE_TEST_SUITE_P(EveryRange, LogLevelTest,
                         testing::Values(LevelCase{0, "DEBUG", false}, LevelCase{1, "INFO", false},
                                         LevelCase{2, "WARNING", true}, LevelCase{3, "ERROR", true},
                                         LevelCase{4, "UNKNOWN", true}, LevelCase{7, "UNKNOWN", true},
                                         LevelCase{INT32_MAX, "UNKNOWN", true}, LevelCase{-1, "UNKNOWN", false},
                                         LevelCase{INT32_MIN, "UNKNOWN", false}),
                         [](const testing::TestParamInfo<LevelCase> &level) {
                             // Several values share a name: the value tells them apart.
                             const std::string value = std::to_string(level.param.value);
                             // Test names may not contain a minus sign, so -1 becomes
                             // "UNKNOWN_minus_1". Working on the text avoids negating INT32_MIN,
                             // which would overflow.
                             return std::string(level.param.name) + "_" +
                                    (value[0] == '-' ? "minus_" + value.substr(1) : value);
                         });

TEST(LogInfoAndLogError, WriteTheirLevelToTheirStream)
{
    const CapturedStreams captured = Capture([] {
        LogInfo("HostName: %s", "srv01");
        LogError("Share not found: %s", "x");
    });
    EXPECT_EQ(MessageOf(captured.out, "INFO"), "HostName: srv01");
    EXPECT_EQ(MessageOf(captured.err, "ERROR"), "Share not found: x");
}

TEST(LogInfoAndLogError, FormatTheTextOnlyOnce)
{
    // A second formatting would look for arguments that were never passed, and would shrink "%%"
    // to "%".
    const CapturedStreams captured = Capture([] {
        LogInfo("path: %s", "%s %d %n 100%");
        LogError("%s", "%%");
    });
    EXPECT_EQ(MessageOf(captured.out, "INFO"), "path: %s %d %n 100%");
    EXPECT_EQ(MessageOf(captured.err, "ERROR"), "%%");
}

TEST(LogMessages, AreCutAfter1023Bytes)
{
    const std::string exact(1023, 'a');
    // One text fits exactly and the other is three bytes too long; both must come out as the same
    // 1023 bytes.
    for (const std::string &text : {exact, exact + "bcd"}) {
        const CapturedStreams captured = Capture([&] {
            Log(Level::Debug, "%s", text.c_str());
            LogInfo("%s", text.c_str());
            LogError("%s", text.c_str());
        });
        // Debug and Info share standard output, so their two lines are split at the first line
        // feed, which the text itself does not contain. The line feed stays with the first part
        // because the pattern requires it.
        const std::size_t firstLineEnd = captured.out.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos);
        EXPECT_EQ(MessageOf(captured.out.substr(0, firstLineEnd + 1), "DEBUG"), exact);
        EXPECT_EQ(MessageOf(captured.out.substr(firstLineEnd + 1), "INFO"), exact);
        EXPECT_EQ(MessageOf(captured.err, "ERROR"), exact);
    }
}

TEST(LogMessages, KeepEmbeddedLineFeeds)
{
    const CapturedStreams captured = Capture([] { LogInfo("first\nsecond"); });
    EXPECT_EQ(MessageOf(captured.out, "INFO"), "first\nsecond");
}

}  // namespace
