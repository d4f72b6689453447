/*
 * Exercises the UNC path resolution from its helpers up to the exported function, comparing
 * result, status and log lines together. The fixture writes a small configuration into a temporary
 * directory, and expectResolution runs one path through ShareToPathUsing while the streams are
 * captured. Because the log lines are compared in full, the tests also pin how far a path got
 * before it was refused. Expectations that depend on the machine are built from its own host name
 * and addresses.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "share/share_searcher.h"
#include "share/tests/temp_directory.h"
#include "testing/stream_capture.h"

namespace {

// Lies outside the statuses -1 to 3, so a status the call left alone can be told from one it set.
constexpr int kPreset = -77;

std::string ThisHostName()
{
    char name[256] = {};
    // One byte is held back and the array starts zeroed, so the name is terminated even if
    // gethostname fills the space it was given.
    EXPECT_EQ(gethostname(name, sizeof name - 1), 0);
    return name;
}

// An IPv4 interface address other than the loopback one, if the machine has one.
std::optional<std::string> NonLoopbackIpv4Address()
{
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return std::nullopt;
    std::optional<std::string> found;
    for (const ifaddrs *entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
        // An interface may have no address at all, and the family must be known before the cast to
        // sockaddr_in below.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[16] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text) != "127.0.0.1")
            found = text;
    }
    // The address was copied into a string, so nothing refers to the list when it is released.
    freeifaddrs(interfaces);
    return found;
}

// The lines of a captured stream without their "[timestamp] " prefix.
std::vector<std::string> LinesWithoutTimestamps(const std::string &stream)
{
    std::vector<std::string> lines;
    std::istringstream input(stream);
    // The prefix is 22 characters: two brackets, a 19-character timestamp and a space. A line that
    // does not start with a bracket, such as the parser's own error line, is kept whole.
    for (std::string line; std::getline(input, line);)
        lines.push_back(line.size() > 22 && line.front() == '[' ? line.substr(22) : line);
    return lines;
}

TEST(Split, DropsEmptyPiecesAndMatchesTheWholeSeparator)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Split("a\\b\\c", "\\"), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(Split("\\\\a\\\\\\b\\", "\\"), (Pieces{"a", "b"}));
    EXPECT_EQ(Split("", "\\"), Pieces{});
    EXPECT_EQ(Split("\\\\\\", "\\"), Pieces{});
    EXPECT_EQ(Split("abc", "\\"), Pieces{"abc"});
    // Matching runs from left to right, so of the three colons after b the first two form the
    // separator and the third stays with c. The empty piece after the last separator is dropped.
    EXPECT_EQ(Split("a::b:::c::", "::"), (Pieces{"a", "b", ":c"}));
}

TEST(IsLocalHost, KnowsOnlyTheExactNamesAndIpv4AddressesOfThisMachine)
{
    const std::string hostName = ThisHostName();
    // With an empty host name the checks below would contradict each other, as the empty string
    // must not count as local.
    ASSERT_FALSE(hostName.empty());
    EXPECT_TRUE(isLocalHost("localhost"));
    EXPECT_TRUE(isLocalHost("127.0.0.1"));
    EXPECT_TRUE(isLocalHost(hostName));
    EXPECT_FALSE(isLocalHost(hostName + ".invalid"));
    EXPECT_FALSE(isLocalHost(hostName + " "));
    EXPECT_FALSE(isLocalHost(""));
    // The IPv6 loopback is refused in both spellings, since only IPv4 addresses are compared.
    EXPECT_FALSE(isLocalHost("::1"));
    EXPECT_FALSE(isLocalHost("0:0:0:0:0:0:0:1"));
    EXPECT_FALSE(isLocalHost("nothere.invalid"));
    // On a machine that bears this very name the upper-case form would rightly be accepted.
    if (hostName != "LOCALHOST") {
        EXPECT_FALSE(isLocalHost("LOCALHOST"));
    }
    // A machine with only a loopback address skips this part. The lengthened address shows that
    // matching the beginning is not enough.
    if (const std::optional<std::string> address = NonLoopbackIpv4Address()) {
        EXPECT_TRUE(isLocalHost(*address)) << *address;
        EXPECT_FALSE(isLocalHost(*address + ".0")) << *address;
    }
}

// An absent result stands for NULL. It differs from an empty string, which a share without a path
// resolves to with status 0.
struct ResolutionCase {
    std::string unc;
    std::optional<std::string> result;
    int status;
    std::vector<std::string> outLines;
    std::vector<std::string> errLines;
};

class ResolutionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Written anew for each test, so a test may point `config` elsewhere without affecting the
        // others. The shares differ in their path: a plain one, one ending in a slash and none at
        // all.
        config = files.write("smb.conf", "[public]\npath = /srv/public\n"
                                         "[slashed]\npath = /srv/public/\n"
                                         "[nopath]\ncomment = no path here\n");
    }

    // Resolves one UNC path and checks status, result and log lines; a
    // heap result is released here, as a caller would.
    void expectResolution(const ResolutionCase &expected)
    {
        // Names the path in any failure below, since many cases run through this helper within one
        // test.
        SCOPED_TRACE(expected.unc);
        int status = kPreset;
        const char *result = nullptr;
        const CapturedStreams captured =
            Capture([&] { result = ShareToPathUsing(expected.unc.c_str(), &status, config.c_str()); });
        EXPECT_EQ(status, expected.status);
        if (expected.result) {
            // Leaves only this helper, not the test that called it, so the remaining cases still
            // run.
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(std::string(result), *expected.result);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        // Status 0 is the only one in these cases that comes with a heap copy; status 1 would
        // bring a static text that must not be freed.
        if (status == 0)
            std::free(const_cast<char *>(result));
        EXPECT_EQ(LinesWithoutTimestamps(captured.out), expected.outLines);
        EXPECT_EQ(LinesWithoutTimestamps(captured.err), expected.errLines);
    }

    TempDirectory files;
    std::string config;
};

// The count covers host, share and what follows, split at backslashes with empty pieces dropped:
// \\localhost\public\docs\a.txt gives 4. The log's own spelling of the label is repeated here and
// must change together with it.
std::vector<std::string> ResolvedLines(std::size_t count, const std::string &host, const std::string &share,
                                       const std::string &path)
{
    return {"[INFO] uncParts.Cout: " + std::to_string(count), "[INFO] HostName: " + host,
            "[INFO] Found share: " + share + " with path: " + path};
}

TEST_F(ResolutionTest, SharesOfThisMachineResolve)
{
    const std::string host = ThisHostName();
    // A forward slash does not separate components, so docs/a.txt counts as one and the total is
    // 3. Paths are joined with a slash without tidying, hence "/srv/public//docs" for the share
    // that ends in one. A share without a path answers an empty string whatever follows it. Names
    // such as "...", "..b" and "c.." merely contain dots and pass.
    const std::vector<ResolutionCase> cases = {
        {R"(\\localhost\public\docs\a.txt)",
         "/srv/public/docs/a.txt",
         0,
         ResolvedLines(4, "localhost", "public", "/srv/public"),
         {}},
        {"\\\\" + host + "\\public", "/srv/public", 0, ResolvedLines(2, host, "public", "/srv/public"), {}},
        {"\\\\" + host + "\\public\\", "/srv/public", 0, ResolvedLines(2, host, "public", "/srv/public"), {}},
        {R"(\\localhost\\public\\\docs)",
         "/srv/public/docs",
         0,
         ResolvedLines(3, "localhost", "public", "/srv/public"),
         {}},
        {R"(\\\localhost\public)", "/srv/public", 0, ResolvedLines(2, "localhost", "public", "/srv/public"), {}},
        {R"(\\127.0.0.1\public)", "/srv/public", 0, ResolvedLines(2, "127.0.0.1", "public", "/srv/public"), {}},
        {R"(\\localhost\public\docs/a.txt)",
         "/srv/public/docs/a.txt",
         0,
         ResolvedLines(3, "localhost", "public", "/srv/public"),
         {}},
        {R"(\\localhost\slashed\docs)",
         "/srv/public//docs",
         0,
         ResolvedLines(3, "localhost", "slashed", "/srv/public/"),
         {}},
        {R"(\\localhost\nopath\docs\more)", "", 0, ResolvedLines(4, "localhost", "nopath", ""), {}},
        {R"(\\localhost\public\.\a\...\..b\c..)",
         "/srv/public/./a/.../..b/c..",
         0,
         ResolvedLines(7, "localhost", "public", "/srv/public"),
         {}},
        {R"(\\localhost\public\docs/./x/..y)",
         "/srv/public/docs/./x/..y",
         0,
         ResolvedLines(3, "localhost", "public", "/srv/public"),
         {}},
    };
    for (const ResolutionCase &resolution : cases)
        expectResolution(resolution);

    if (const std::optional<std::string> address = NonLoopbackIpv4Address())
        expectResolution({"\\\\" + *address + "\\public\\x",
                          "/srv/public/x",
                          0,
                          ResolvedLines(3, *address, "public", "/srv/public"),
                          {}});
}

TEST_F(ResolutionTest, FailuresHaveTheirStatusAndLines)
{
    const std::string host = ThisHostName();
    // The cases follow the order of the checks. Without exactly the two leading backslashes the
    // path is reported as invalid; with fewer than two components only the count is logged and the
    // status stays preset. A foreign host gives 3 before any share is looked up. Share names are
    // case-sensitive, and "public/docs" is one component, so neither it nor "Public" is found.
    const std::vector<ResolutionCase> cases = {
        {R"(//localhost/public)", std::nullopt, kPreset, {}, {"[ERROR] Invalid UNC path: //localhost/public"}},
        {R"(x\\localhost\public)", std::nullopt, kPreset, {}, {"[ERROR] Invalid UNC path: x\\\\localhost\\public"}},
        {R"(\localhost\public)", std::nullopt, kPreset, {}, {"[ERROR] Invalid UNC path: \\localhost\\public"}},
        {R"(\\localhost)", std::nullopt, kPreset, {"[INFO] uncParts.Cout: 1"}, {}},
        {R"(\\)", std::nullopt, kPreset, {"[INFO] uncParts.Cout: 0"}, {}},
        {R"(\\\\\)", std::nullopt, kPreset, {"[INFO] uncParts.Cout: 0"}, {}},
        {R"(\\::1\public)",
         std::nullopt,
         3,
         {"[INFO] uncParts.Cout: 2", "[INFO] HostName: ::1"},
         {"[ERROR] Host ::1 is not this machine"}},
        {"\\\\" + host + ".invalid\\public",
         std::nullopt,
         3,
         {"[INFO] uncParts.Cout: 2", "[INFO] HostName: " + host + ".invalid"},
         {"[ERROR] Host " + host + ".invalid is not this machine"}},
        {R"(\\localhost\Public)",
         std::nullopt,
         2,
         {"[INFO] uncParts.Cout: 2", "[INFO] HostName: localhost"},
         {"[ERROR] Share not found: Public"}},
        {R"(\\localhost\public/docs)",
         std::nullopt,
         2,
         {"[INFO] uncParts.Cout: 2", "[INFO] HostName: localhost"},
         {"[ERROR] Share not found: public/docs"}},
    };
    for (const ResolutionCase &resolution : cases)
        expectResolution(resolution);
    // Host names are compared exactly, so this holds only where the machine is not itself called
    // LOCALHOST.
    if (host != "LOCALHOST") {
        expectResolution({R"(\\LOCALHOST\public)",
                          std::nullopt,
                          3,
                          {"[INFO] uncParts.Cout: 2", "[INFO] HostName: LOCALHOST"},
                          {"[ERROR] Host LOCALHOST is not this machine"}});
    }
}

TEST_F(ResolutionTest, PathsClimbingOutOfTheShareAreRefused)
{
    // The path a\..\b would stay inside the share, yet it is refused: a ".." segment is rejected,
    // not worked out. No count is logged, and the foreign host gets this error rather than status
    // 3, so the check comes before both the count and the host test.
    for (const std::string unc :
         {R"(\\localhost\public\..\..\etc\shadow)", R"(\\localhost\public\docs/../..)", R"(\\localhost\public\..)",
          R"(\\localhost\public\a\..\b)", R"(\\localhost\nopath\..)", R"(\\nothere.invalid\public\..)"})
        expectResolution({unc, std::nullopt, kPreset, {}, {"[ERROR] Invalid UNC path: " + unc}});
}

TEST_F(ResolutionTest, AConfigurationThatCannotBeOpenedGivesStatus1)
{
    int status = kPreset;
    const char *result = nullptr;
    const std::string missing = files.pathOf("missing.conf");
    const CapturedStreams captured =
        Capture([&] { result = ShareToPathUsing(R"(\\localhost\public)", &status, missing.c_str()); });
    EXPECT_EQ(status, 1);
    ASSERT_NE(result, nullptr);
    // This result is static text, so unlike a resolved path it is not freed.
    EXPECT_STREQ(result, "Error parsing smb.conf");
    // The host line is already there, which shows that the file is opened only after the host was
    // accepted.
    EXPECT_EQ(LinesWithoutTimestamps(captured.out),
              (std::vector<std::string>{"[INFO] uncParts.Cout: 2", "[INFO] HostName: localhost"}));
    // Compared without stripping, because the parser writes this line itself, with no timestamp or
    // level.
    EXPECT_EQ(captured.err, "Error: Cannot open file: " + missing + "\n");
}

TEST_F(ResolutionTest, AConfigurationWithoutSharesGivesStatus2)
{
    // The [global] section is not a share even with a path in it, so asking for it by name fails
    // just as an undefined share does.
    config = files.write("empty.conf", "[global]\npath = /g\n");
    for (const std::string share : {"public", "global"})
        expectResolution({"\\\\localhost\\" + share,
                          std::nullopt,
                          2,
                          {"[INFO] uncParts.Cout: 2", "[INFO] HostName: localhost"},
                          {"[ERROR] Share not found: " + share}});
}

TEST(ShareToPath, EmptyOrNullInputAnswersNullSilently)
{
    int status = kPreset;
    const CapturedStreams captured = Capture([&] {
        EXPECT_EQ(ShareToPath(nullptr, &status), nullptr);
        EXPECT_EQ(ShareToPath("", &status), nullptr);
        EXPECT_EQ(ShareToPathUsing(nullptr, &status, "unused"), nullptr);
    });
    EXPECT_EQ(status, kPreset);
    // Silence also shows that the input was turned away before the first log line, and the preset
    // status that the caller's value was not touched.
    EXPECT_EQ(captured.out + captured.err, "");
}

// Fails before the configuration is read, so the machine's file is never opened.
TEST(ShareToPath, RefusesAForeignHostWithoutReadingTheConfiguration)
{
    int status = kPreset;
    // A pointer that is not null and is never followed, so the null check proves that the call
    // answered null.
    const char *result = reinterpret_cast<const char *>(1);
    const CapturedStreams captured = Capture([&] { result = ShareToPath(R"(\\nothere.invalid\public)", &status); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(LinesWithoutTimestamps(captured.err),
              std::vector<std::string>{"[ERROR] Host nothere.invalid is not this machine"});
}

TEST(ResolveCatchingExceptions, TurnsExceptionsIntoStatusMinusOne)
{
    int status = kPreset;
    // The lambda states its return type because a body that only throws would be deduced as void.
    const char *fromStandard =
        ResolveCatchingExceptions(&status, []() -> const char * { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(status, -1);
    ASSERT_NE(fromStandard, nullptr);
    EXPECT_STREQ(fromStandard, "disk on fire");
    // The message had to be copied, since the exception's own text ends with the exception; the
    // copy belongs to the caller.
    std::free(const_cast<char *>(fromStandard));

    status = kPreset;
    // An int is not a standard exception, so the static text comes back, and freeing it would be
    // an error.
    const char *fromOther = ResolveCatchingExceptions(&status, []() -> const char * { throw 42; });
    EXPECT_EQ(status, -1);
    EXPECT_STREQ(fromOther, "Unknown C++ exception");

    status = kPreset;
    static const char kPlain[] = "plain";
    // Both sides are pointers, so this compares addresses: without an exception the result is
    // handed on as it is, not copied, and the status keeps its preset value.
    EXPECT_EQ(ResolveCatchingExceptions(&status, [] { return kPlain; }), kPlain);
    EXPECT_EQ(status, kPreset);
}

}  // namespace
