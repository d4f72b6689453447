#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtf/converter/tests/conversion_harness.h"
#include "testing/case_name.h"

namespace {

// An interrupt check that is pending on every call. It serves the interrupt
// and lets the conversion go on, except on call `stopOnCall`, where it asks
// the conversion to stop (0: never).
struct Countdown {
    int calls = 0;
    int stopOnCall = 0;
};

bool CountdownFires(void *context)
{
    auto *countdown = static_cast<Countdown *>(context);
    ++countdown->calls;
    return countdown->calls == countdown->stopOnCall;
}

RtfConversionHost HostWith(Countdown &countdown)
{
    return RtfConversionHost{{CountdownFires, &countdown, 0}, {nullptr, nullptr, nullptr}, nullptr, nullptr};
}

constexpr std::size_t documentBytes = 1 << 20;

// Documents of about 1 MiB: one long plain run, one long raw run, many short
// groups and control words, deep nesting, and one control word or parameter
// as long as the document.
std::string PlainRunDocument()
{
    return "{" + std::string(documentBytes, 'a') + "}";
}
std::string RawRunDocument()
{
    return "{\\bin" + std::to_string(documentBytes) + " " + std::string(documentBytes, '}') + "}";
}
std::string GroupsDocument()
{
    std::string document = "{";
    while (document.size() < documentBytes)
        document += "{\\b x\\par}";
    return document + "}";
}
std::string NestedDocument()
{
    std::string document;
    for (std::size_t i = 0; i < documentBytes / 16; ++i)
        document += i % 3 == 0 ? "{\\'4" : i % 3 == 1 ? "{\\fonttbl " : "{x";
    for (std::size_t i = 0; i < documentBytes / 16; ++i)
        document += i % 2 == 0 ? "1}" : "}";
    return document;
}
std::string LongWordDocument()
{
    return "{a\\" + std::string(documentBytes, 'w') + " b}";
}
std::string LongParameterDocument()
{
    return "{a\\fs" + std::string(documentBytes, '7') + " b}";
}

struct DocumentMaker {
    const char *name;
    std::string (*make)();
};

void PrintTo(const DocumentMaker &maker, std::ostream *os)
{
    *os << maker.name;
}

class Interrupt : public testing::TestWithParam<DocumentMaker> {};

TEST_P(Interrupt, PendingInterruptThatStopsEndsTheConversion)
{
    const std::string document = GetParam().make();
    Countdown countdown{0, 3};
    const RtfConversionHost host = HostWith(countdown);
    EXPECT_EQ(RunConversion(document, -1, &host).code, ecInterrupted);
    EXPECT_EQ(countdown.calls, 3);

    // The next conversion is not affected.
    EXPECT_EQ(RunConversion("{\\rtf1 after}", -1).text, "after");
}

// Each check finds an interrupt pending and serves it: the conversion goes
// on from where it was and gives what an unchecked one gives, however the
// input is cut into intervals (inside one control word or parameter too).
TEST_P(Interrupt, ServedInterruptsChangeNothingAndComeAtABoundedInterval)
{
    const std::string document = GetParam().make();
    const ConversionResult unchecked = RunConversion(document, -1);
    ASSERT_EQ(unchecked.code, ecSuccess);
    Countdown countdown;
    const RtfConversionHost host = HostWith(countdown);
    const ConversionResult checked = RunConversion(document, -1, &host);
    EXPECT_EQ(checked.code, unchecked.code);
    EXPECT_EQ(checked.text, unchecked.text);
    const int intervals = static_cast<int>(document.size() / rtfInterruptCheckInterval);
    EXPECT_GE(countdown.calls, intervals - 1);
    EXPECT_LE(countdown.calls, intervals + 2);
}

INSTANTIATE_TEST_SUITE_P(Documents, Interrupt,
                         testing::Values(DocumentMaker{"plain_run", PlainRunDocument},
                                         DocumentMaker{"raw_run", RawRunDocument},
                                         DocumentMaker{"groups", GroupsDocument},
                                         DocumentMaker{"nested", NestedDocument},
                                         DocumentMaker{"long_word", LongWordDocument},
                                         DocumentMaker{"long_parameter", LongParameterDocument}),
                         CaseName());

// Served at every interval from 1 to 9 bytes, so that a check falls between
// every two bytes of a control word, a parameter, a hex escape, accented text
// and raw runs, a conversion gives what an unchecked one gives.
TEST(Interrupt, ServedAtAnyPositionChangesNothing)
{
    const std::string documents[] = {
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\pard This is some {\\b bold} text.\\par}",
        "{\\rtf1 caf\\'e9 \\'80\\'4\n1 {\\*\\generator x}z {\\pict \\bin3 }}}x} y\\bin4 a\rb\\fs-123456789012345678901 "
        "q}",
        "caf\\'e9 caf\\'e9\\'e9\\'e9 na\\'efve \\'93quoted\\'94 {\\'4{x}1} "
        "\\ldblquote\\verylongcontrolwordnotinthetable12 end",
        "{\\rtf1 abcdefghijklmno"};
    for (const std::string &document : documents) {
        for (const std::int32_t limit : {-1, 0, 7}) {
            const ConversionResult unchecked = RunConversion(document, limit);
            for (std::uint64_t interval = 1; interval < 10; ++interval) {
                SCOPED_TRACE(document + " limit " + std::to_string(limit) + " interval " + std::to_string(interval));
                Countdown countdown;
                const RtfConversionHost host{
                    {CountdownFires, &countdown, interval}, {nullptr, nullptr, nullptr}, nullptr, nullptr};
                const ConversionResult checked = RunConversion(document, limit, &host);
                EXPECT_EQ(checked.code, unchecked.code);
                EXPECT_EQ(checked.text, unchecked.text);
            }
        }
    }
}

TEST(Interrupt, LimitStopsBeforeAnyCheck)
{
    Countdown countdown{0, 1};
    const RtfConversionHost host = HostWith(countdown);
    EXPECT_EQ(RunConversion(PlainRunDocument(), 3, &host).text, "aaaaaaaa ...");
    EXPECT_EQ(countdown.calls, 0);
}

// Host memory in the manner of a server memory context: every area is
// recorded, so that whatever the conversion left behind can be released at
// once, and the peak of what was held is known. `failAfter` areas are given,
// the next ones are refused (negative: none refused).
struct Arena {
    std::vector<void *> areas;
    std::size_t held = 0;
    std::size_t peak = 0;
    int failAfter = -1;
    std::vector<std::size_t> sizes;

    static void *Allocate(void *context, std::size_t bytes)
    {
        auto *arena = static_cast<Arena *>(context);
        if (arena->failAfter == 0)
            return nullptr;
        if (arena->failAfter > 0)
            --arena->failAfter;
        void *area = std::malloc(bytes);
        arena->areas.push_back(area);
        arena->sizes.push_back(bytes);
        arena->held += bytes;
        if (arena->held > arena->peak)
            arena->peak = arena->held;
        return area;
    }
    static void Release(void *context, void *area)
    {
        auto *arena = static_cast<Arena *>(context);
        for (std::size_t i = 0; i < arena->areas.size(); ++i) {
            if (arena->areas[i] == area) {
                std::free(area);
                arena->held -= arena->sizes[i];
                arena->areas.erase(arena->areas.begin() + static_cast<std::ptrdiff_t>(i));
                arena->sizes.erase(arena->sizes.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
        ADD_FAILURE() << "released an area the arena never gave";
    }
    ~Arena()
    {
        for (void *area : areas)
            std::free(area);
    }
};

TEST(Memory, DeepNestingHoldsAQuarterByteAGroupAndGivesEverythingBack)
{
    const std::size_t braces = 8 << 20;
    const std::string document = std::string(braces, '{') + "x" + std::string(braces, '}');
    Arena arena;
    const RtfConversionHost host{{nullptr, nullptr, 0}, {Arena::Allocate, Arena::Release, &arena}, nullptr, nullptr};
    EXPECT_EQ(RunConversion(document, -1, &host).text, "x");
    EXPECT_TRUE(arena.areas.empty());
    // The output area (the input's length and 5) and a stack of 2 bits a
    // group, with the old stack and the new one both held while it grows.
    EXPECT_LE(arena.peak, document.size() + 5 + 3 * (braces / 4) / 2 + 64);

    // Unclosed: the same memory, all of it given back on the failure.
    EXPECT_EQ(RunConversion(std::string(braces, '{'), -1, &host).code, ecGroupOpenAtEnd);
    EXPECT_TRUE(arena.areas.empty());
}

TEST(Memory, RefusedMemoryEndsWithItsCodeAndGivesEverythingBack)
{
    const std::string nested = std::string(100000, '{') + std::string(100000, '}');
    Arena arena;
    arena.failAfter = 3;  // the output area and two growths of the stack
    const RtfConversionHost host{{nullptr, nullptr, 0}, {Arena::Allocate, Arena::Release, &arena}, nullptr, nullptr};
    EXPECT_EQ(RunConversion(nested, -1, &host).code, ecNoMemoryForGroup);
    EXPECT_TRUE(arena.areas.empty());
    arena.failAfter = 0;
    EXPECT_EQ(RunConversion("{a}", -1, &host).code, ecNoMemoryForOutput);
    EXPECT_TRUE(arena.areas.empty());
}

// A host whose check raises its error by longjmp, as the server does: the
// conversion leaves at once, holding only areas of the host's memory, and the
// next conversion is not affected.
std::jmp_buf errorExit;

bool RaiseOnSecondCheck(void *context)
{
    if (++*static_cast<int *>(context) == 2)
        std::longjmp(errorExit, 1);
    return false;
}

// Whether the conversion left by the check's longjmp; nothing here lives
// across the jump but what setjmp's caller keeps.
bool LeavesByLongjmp(std::vector<char> &buffer, std::uint64_t length, const RtfConversionHost &host)
{
    if (setjmp(errorExit) != 0)
        return true;
    ConvertRtf(buffer.data(), length, -1, host);
    return false;
}

TEST(Interrupt, ErrorRaisedWhileServingLeavesOnlyHostMemory)
{
    for (const DocumentMaker &maker :
         {DocumentMaker{"nested", NestedDocument}, DocumentMaker{"long_word", LongWordDocument}}) {
        SCOPED_TRACE(maker.name);
        const std::string document = maker.make();
        std::vector<char> buffer(document.begin(), document.end());
        buffer.resize(document.size() + 5);
        Arena arena;
        int checks = 0;
        const RtfConversionHost host{
            {RaiseOnSecondCheck, &checks, 0}, {Arena::Allocate, Arena::Release, &arena}, nullptr, nullptr};
        EXPECT_TRUE(LeavesByLongjmp(buffer, document.size(), host));
        EXPECT_EQ(checks, 2);
        EXPECT_FALSE(arena.areas.empty());  // the output area at least, left to the host's cleanup
        EXPECT_EQ(RunConversion("{\\rtf1 {\\fonttbl x}after}", -1).text, "after");
    }
}

}  // namespace
