// What the host sees: the interrupt check, the output capacity, exceptions,
// and documents stored as bytes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "rtf/text/tests/rtf_to_text_test_support.h"

namespace {

// An interrupt check that counts its calls. Options() stores this object's address as the context,
// so the object must stay in place and alive while the options are in use.
struct CountingCheck {
    std::size_t calls = 0;
    std::size_t stop_after = SIZE_MAX;  // answers true from this call on
    static bool IsPending(void *context)
    {
        auto *check = static_cast<CountingCheck *>(context);
        // The call is counted before it is compared: with stop_after = 3, calls 1 to 3 answer
        // false and the fourth answers true. The default, SIZE_MAX, lets a reading run to its end.
        return ++check->calls > check->stop_after;
    }
    RtfReaderOptions Options()
    {
        RtfReaderOptions options;
        options.interrupt = {IsPending, this};
        return options;
    }
};

// Gives the status alone, for runs expected to fail. The buffer has the full bound and the
// capacity is left at 0, so kNoResultRoom cannot get in the way of the status under test.
RtfReaderStatus StatusOf(const std::string &document, const RtfReaderOptions &options)
{
    static std::vector<char> buffer;
    buffer.assign(RtfToTextBound(document.size()), '\0');
    return RtfToText(document.data(), document.size(), 0, buffer.data(), options).status;
}

// Inputs whose reading is one long stretch of a single kind.
std::vector<std::pair<const char *, std::string>> LongInputs()
{
    // A mebibyte is sixteen slices of 64 KiB, enough for a check that stops at its fourth call to
    // act well before the end.
    constexpr std::size_t kMegabyte = 1 << 20;
    return {
        {"prose", "{\\rtf1 " + std::string(kMegabyte, 'a') + "}"},
        {"one control word", "{\\rtf1 \\" + std::string(kMegabyte, 'x') + " b}"},
        {"one parameter", "{\\rtf1 \\li" + std::string(kMegabyte, '7') + " b}"},
        {"hidden text", "{\\rtf1 {\\v " + std::string(kMegabyte, 'h') + "}b}"},
        {"raw high bytes", "{\\rtf1 " + std::string(kMegabyte, '\x80') + "}"},
        {"not RTF", std::string(kMegabyte, 'p')},
        {"not RTF, high bytes", std::string(kMegabyte, '\x80')},
    };
}

TEST(RtfToTextInterrupt, ChecksEverySliceAndAnUnansweredCheckChangesNothing)
{
    for (const auto &[name, document] : LongInputs()) {
        CountingCheck check;
        EXPECT_EQ(Extract(document, 0, check.Options()), Extract(document)) << name;
        // The slices need not line up with the document's ends, so one call fewer than the whole
        // slices is accepted: 1048576 / 65536 - 1 = 15.
        EXPECT_GE(check.calls, document.size() / (64 * 1024) - 1) << name;
    }
}

TEST(RtfToTextInterrupt, StopsWhenTheHostAsks)
{
    for (const auto &[name, document] : LongInputs()) {
        CountingCheck check;
        check.stop_after = 3;
        EXPECT_EQ(StatusOf(document, check.Options()), RtfReaderStatus::kInterrupted) << name;
        // Exactly four: the reading must not ask again once it has been told to stop.
        EXPECT_EQ(check.calls, 4u) << name;
    }
}

TEST(RtfToTextBoundary, AnExceptionBecomesAnInternalError)
{
    // The check breaks its no-throw contract on purpose, to show that the exception stops at
    // RtfToText. The document is long so that the check is reached at all.
    RtfReaderOptions options;
    options.interrupt = {[](void *) -> bool { throw std::runtime_error("check failed"); }, nullptr};
    EXPECT_EQ(StatusOf("{\\rtf1 " + std::string(1 << 20, 'a') + "}", options), RtfReaderStatus::kInternalError);
}

TEST(RtfToTextCapacity, ATextThatDoesNotFitIsTooLong)
{
    // Four bytes stay reserved for the cut suffix even when nothing is cut. So "abcdef" needs 6 +
    // 4 = 10, and cut to three characters 3 + 4 = 7. Three two-byte characters also need 10, and
    // 100 replacement characters need 300 + 4 = 304.
    const struct {
        std::string document;
        std::int32_t max_chars;
        std::size_t capacity;
        RtfReaderStatus status;
    } cases[] = {
        {"{\\rtf1 abcdef}", 0, 10, RtfReaderStatus::kOk},
        {"{\\rtf1 abcdef}", 0, 9, RtfReaderStatus::kNoResultRoom},
        {"{\\rtf1 abcdef}", 3, 7, RtfReaderStatus::kOk},
        {"{\\rtf1 \\'e9\\'e9\\'e9}", 0, 9, RtfReaderStatus::kNoResultRoom},
        {"{\\rtf1 \\'e9\\'e9\\'e9}", 0, 10, RtfReaderStatus::kOk},
        {"{\\rtf1\\ansicpg932 \\'82\\'a0\\'82\\'a0}", 0, 9, RtfReaderStatus::kNoResultRoom},
        {std::string(100, '\xff'), 0, 299, RtfReaderStatus::kNoResultRoom},
        {std::string(100, '\xff'), 0, 304, RtfReaderStatus::kOk},
    };
    for (const auto &c : cases) {
        std::vector<char> buffer(c.capacity);
        const RtfToTextResult result =
            RtfToText(c.document.data(), c.document.size(), c.max_chars, buffer.data(), {}, c.capacity);
        EXPECT_EQ(result.status, c.status) << c.document << " capacity " << c.capacity;
        if (result.status == RtfReaderStatus::kOk) {
            // No terminating zero is written, so the string is built from the returned length. A
            // tight capacity must give the same text as the default one.
            EXPECT_EQ(std::string(buffer.data(), result.length), Extract(c.document, c.max_chars));
        }
    }
}

TEST(RtfToTextBytes, RawBytesFollowTheNamedCodePage)
{
    // Each document is read both ways, and the two results differ where raw bytes are well-formed
    // UTF-8 and a page is named. Under 1251, C3 A9 is two characters as bytes but one as text.
    // Under 932, E3 81 82 A0 is two pairs as bytes; as text the first three form U+3042 and A0 is
    // left without a partner.
    const struct {
        const char *name;
        std::string document;
        std::string bytes;  // the result read as bytes
        std::string text;   // the result read as text
    } cases[] = {
        {"named page", "{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8}", "\u041f\u0440\u0438", "\u041f\u0440\u0438"},
        {"named page over UTF-8", "{\\rtf1\\ansi\\ansicpg1251 caf\xc3\xa9}", "caf\u0413\u00a9", "caf\u00e9"},
        {"1252 named", "{\\rtf1\\ansi\\ansicpg1252 \xc3\xa9}", "\u00c3\u00a9", "\u00e9"},
        {"no page named: UTF-8", "{\\rtf1\\ansi caf\xc3\xa9}", "caf\u00e9", "caf\u00e9"},
        {"no page named: not UTF-8", "{\\rtf1 caf\xe9}", "caf\u00e9", "caf\u00e9"},
        {"font charset", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 T;}}\\f0 \xc3\xa9}", "\u0413\u00a9", "\u00e9"},
        {"charset 0 names nothing", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 T;}}\\f0 \xc3\xa9}", "\u00e9", "\u00e9"},
        {"mac", "{\\rtf1\\mac \x8e}", "\u00e9", "\u00e9"},
        {"double-byte raw", "{\\rtf1\\ansi\\ansicpg932 \x82\xa0\x93\xfa}", "\u3042\u65e5", "\u3042\u65e5"},
        {"double-byte raw that is UTF-8 too", "{\\rtf1\\ansi\\ansicpg932 \xe3\x81\x82\xa0}", "\u7e3a\u3042",
         "\u3042\ufffd"},
        {"escapes are the same", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\u1046?}", "\u041f\u0416", "\u041f\u0416"},
        {"not RTF", "caf\xc3\xa9 \xff", "caf\u00e9 \ufffd", "caf\u00e9 \ufffd"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExtractBytes(c.document), c.bytes) << c.name;
        EXPECT_EQ(Extract(c.document), c.text) << c.name;
    }
}

}  // namespace
