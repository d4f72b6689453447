/*
 * Feeds small documents to ConvertRtf and compares the result code and the text with the expected
 * ones. Rows of parameters drive one test body per suite: keywords, syntax and limits run without
 * a host, while the later suites pass a host that sets the text encoding or the forms of hex
 * escapes. Conversions go through RunConversion, which also checks that a failure leaves the
 * buffer alone; the oversized length is the exception and calls ConvertRtf directly. The reader
 * state is shared by the whole process, so one suite runs two conversions in a row, and another
 * reads the state right after a failure, before a further conversion resets it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rtf/converter/rtf_reader_state.h"
#include "rtf/converter/tests/conversion_harness.h"
#include "testing/case_name.h"

namespace {

using namespace std::string_literals;

// One row: a document and a limit going in, a code and a text coming out.
struct Case {
    const char *name;
    std::string document;
    // Counted in emissions, not bytes: a hex escape is one, even when it writes three bytes of
    // UTF-8. -1 means no limit.
    std::int32_t limit;
    // Written as a plain number in these tables, so renumbering the result codes makes the rows
    // fail.
    std::int32_t code;
    // Must be empty in rows that fail, because RunConversion returns no text with an error code.
    std::string text;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the same namespace
// as Case. Without it a failure would print the row as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class Conversion : public testing::TestWithParam<Case> {};

TEST_P(Conversion, GivesCodeAndText)
{
    const Case &c = GetParam();
    // No host is passed, so these rows cover the default behaviour of the three-argument call.
    const ConversionResult result = RunConversion(c.document, c.limit);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
}

// Exactly fifteen emissions: `\rtf1` and the space that ends it write nothing. Limits of 14, 15
// and 16 therefore fall just below, on and above the length.
const std::string fifteen = "{\\rtf1 abcdefghijklmno}";
// The same text without its closing brace. A group open at the end is an error only while the
// emissions are below the limit: limit 15 succeeds, limit 16 gives code 3.
const std::string fifteenUnclosed = "{\\rtf1 abcdefghijklmno";
// Longer than the 39 letters a control word has room for, to show that the excess is not read as
// text.
const std::string longLetters(50, 'q');

INSTANTIATE_TEST_SUITE_P(
    Keywords, Conversion,
    testing::Values(Case{"unknown_after_star_skips_group", "{\\*\\generator x}z", -1, 0, "z"},
                    Case{"known_after_star_acts", "{\\*\\b y}z", -1, 0, "yz"},
                    Case{"nested_group_in_destination_skipped", "{\\fonttbl {\\f0 Arial;}}x", -1, 0, "x"},
                    Case{"matching_is_case_sensitive", "a\\B b\\Par c", -1, 0, "abc"},
                    Case{"par_and_tab", "a\\par b\\tab c", -1, 0, "a b\tc"},
                    Case{"double_quotes", "\\ldblquote x\\rdblquote", -1, 0, "\"x\""},
                    Case{"escaped_line_breaks", "a\\\nb\\\rc", -1, 0, "a b c"},
                    Case{"escaped_braces_and_backslash", "\\{\\}\\\\", -1, 0, "{}\\"},
                    Case{"keywords_outside_the_table", "a\\line\\lquote\\rquote\\emdash\\bullet\\~b", -1, 0, "ab"},
                    Case{"space_after_control_symbol_is_text", "a\\~ b", -1, 0, "a b"},
                    Case{"unicode_escape_keeps_fallback", "a\\u8364?b", -1, 0, "a?b"},
                    Case{"unknown_word_does_not_skip", "{\\private1 p}", -1, 0, "p"},
                    Case{"star_flag_survives_text", "{\\* abc \\foo def} g", -1, 0, " abc  g"},
                    Case{"raw_run_in_skipped_picture", "{\\pict \\bin3 }{x} y", -1, 0, " y"},
                    Case{"bin_without_count_starts_no_run", "\\bin0 {x}", -1, 0, "x"},
                    Case{"hex_escape_ignored_while_skipping", "{\\fonttbl \\'zz}x", -1, 0, "x"},
                    Case{"zero_byte_control_symbol_is_unknown", "a\\\0b"s, -1, 0, "ab"}),
    CaseName());

// A started hex escape survives what comes between its digits: in `\'4{x}1` the group reads `x` as
// ordinary text, and its closing brace returns to the escape, where `1` completes 0x41, an `A`.
// Raw runs go by count: `{\bin-2 }}}` drops the sign, emits two braces and closes with the third.
// A zero byte is counted but ends the returned text: `ab\0cd` makes five emissions, over the limit
// of 2, so the suffix comes right after `ab`. `\'81` writes nothing yet counts, which brings
// `x\'81yz` to four emissions against a limit of 3.
INSTANTIATE_TEST_SUITE_P(
    Syntax, Conversion,
    testing::Values(
        Case{"empty_no_limit", "", -1, 0, ""}, Case{"empty_limit_zero", "", 0, 0, ""},
        Case{"empty_limit_five", "", 5, 0, ""}, Case{"close_without_open", "{\\rtf1 a}}", -1, 1, ""},
        Case{"group_open_at_end", "{\\rtf1 a", -1, 3, ""}, Case{"bad_hex_digit_lower", "{\\rtf1 \\'4g}", -1, 4, ""},
        Case{"bad_hex_digit_upper", "{\\rtf1 \\'4G}", -1, 4, ""}, Case{"lone_backslash_at_end", "abc\\", -1, 7, ""},
        Case{"minus_sign_at_end", "abc\\foo-", -1, 7, ""},
        Case{"hex_latin1", "{\\rtf1 caf\\'e9}", -1, 0, "caf\xC3\xA9"}, Case{"hex_euro", "\\'80", -1, 0, "\xE2\x82\xAC"},
        Case{"hex_ascii", "\\'41", -1, 0, "A"},
        Case{"hex_undefined_writes_nothing_but_counts", "x\\'81yz", 3, 0, "xyz ..."},
        Case{"hex_split_by_line_feed", "\\'4\n1", -1, 0, "A"}, Case{"hex_split_by_group", "\\'4{x}1", -1, 0, "xA"},
        Case{"hex_escape_inside_hex_escape", "\\'\\'41x", -1, 0, "Ax"},
        Case{"line_feed_keyword_inside_hex_is_raw", "\\'4\\par 1", -1, 0, "\nA"},
        Case{"par_at_end", "abc\\par", -1, 0, "abc "}, Case{"word_with_digits_at_end", "abc\\fs24", -1, 0, "abc"},
        Case{"minus_then_letter", "abc\\foo-x", -1, 0, "abcx"}, Case{"minus_then_space", "abc\\foo- x", -1, 0, "abcx"},
        Case{"minus_then_digit", "abc\\foo-5x", -1, 0, "abcx"},
        Case{"sign_not_applied_to_bin", "{\\bin-2 }}}", -1, 0, "}}"},
        Case{"raw_run", "{\\rtf1 \\bin3 {}\\ x}", -1, 0, "{}\\ x"},
        Case{"raw_line_breaks_become_spaces", "\\bin2 \r\nz", -1, 0, "  z"},
        Case{"unfinished_raw_run", "\\bin100 ab", -1, 0, "ab"},
        Case{"byte_ff_copied",
             "a\xFF"
             "b",
             -1, 0,
             "a\xFF"
             "b"},
        Case{"line_breaks_in_text_ignored", "a\r\nb", -1, 0, "ab"}, Case{"zero_byte_ends_text", "ab\0cd"s, -1, 0, "ab"},
        Case{"zero_byte_then_suffix", "ab\0cd"s, 2, 0, "ab ..."},
        // Letters past the room of 39 are consumed with the word, which stays
        // unknown; every digit counts in the parameter.
        Case{"long_word_is_one_unknown_word", "a\\par" + longLetters + " b", -1, 0, "ab"},
        Case{"long_unknown_word_after_star", "{\\*\\" + longLetters + " x}y", -1, 0, "y"},
        Case{"long_parameter_keeps_its_value", "{\\bin" + std::string(40, '0') + "2 }}z}", -1, 0, "}}z"},
        Case{"huge_parameter_saturates", "\\bin99999999999999999999999999 ab", -1, 0, "ab"}),
    CaseName());

// With a limit of N the conversion stops at N + 5 emissions, and the suffix is added when more
// than N were made. For the fifteen letters, limit 5 stops at ten; limit 12 would stop at
// seventeen, so the text stays whole but still gets the suffix; limit 15 adds none. What follows
// the stop is not read, so a missing brace there is no error. An incomplete character at the cut
// is dropped: `abcde` and a two-byte character with limit 1 stop after six bytes, and the lone
// lead byte goes.
INSTANTIATE_TEST_SUITE_P(
    Limit, Conversion,
    testing::Values(Case{"cut_after_limit_plus_five", fifteen, 5, 0, "abcdefghij ..."},
                    Case{"limit_zero_counts", fifteen, 0, 0, "abcde ..."},
                    Case{"within_four_stays_whole_with_suffix", fifteen, 12, 0, "abcdefghijklmno ..."},
                    Case{"one_over_limit_gets_suffix", fifteen, 14, 0, "abcdefghijklmno ..."},
                    Case{"exactly_limit_no_suffix", fifteen, 15, 0, "abcdefghijklmno"},
                    Case{"under_limit_no_suffix", fifteen, 16, 0, "abcdefghijklmno"},
                    Case{"no_limit", fifteen, -1, 0, "abcdefghijklmno"},
                    Case{"unclosed_but_cut", fifteenUnclosed, 5, 0, "abcdefghij ..."},
                    Case{"unclosed_reaching_limit", fifteenUnclosed, 15, 0, "abcdefghijklmno"},
                    Case{"unclosed_under_limit", fifteenUnclosed, 16, 3, ""},
                    Case{"unclosed_no_limit", fifteenUnclosed, -1, 3, ""},
                    Case{"unclosed_empty_limit_zero", "{", 0, 0, ""},
                    Case{"utf8_bytes_count_one_each", "caf\xC3\xA9", 3, 0, "caf\xC3\xA9 ..."},
                    Case{"hex_escape_counts_one", "abcd\\'80efg", 0, 0, "abcd\xE2\x82\xAC ..."},
                    Case{"raw_run_cut", "\\bin10 abcdefghij", 2, 0, "abcdefg ..."},
                    Case{"skipped_raw_run_not_counted", "{\\pict\\bin5 abcde}xy", 1, 0, "xy ..."},
                    // A cut inside a multi-byte sequence drops its incomplete start.
                    Case{"cut_inside_two_byte_sequence", "abcde\xC3\xA9", 1, 0, "abcde ..."},
                    Case{"cut_inside_three_byte_sequence",
                         "abcd\xE2\x82\xAC"
                         "xyz",
                         1, 0, "abcd ..."},
                    Case{"cut_after_lead_byte",
                         "abcd\xE2\x82\xAC"
                         "xyz",
                         0, 0, "abcd ..."},
                    Case{"cut_inside_four_byte_sequence", "ab\xF0\x9F\x98\x80", 0, 0, "ab ..."},
                    Case{"cut_after_whole_sequence", "abc\xC3\xA9xyz", 0, 0, "abc\xC3\xA9 ..."},
                    Case{"cut_before_zero_byte_inside_sequence", "ab\xC3\0cdefg"s, 0, 0, "ab ..."},
                    // 64-bit limit arithmetic: limits near INT32_MAX keep the whole text.
                    Case{"limit_int32_max", fifteen, INT32_MAX, 0, "abcdefghijklmno"},
                    Case{"limit_int32_max_minus_four", fifteen, INT32_MAX - 4, 0, "abcdefghijklmno"},
                    Case{"limit_int32_max_minus_three", fifteen, INT32_MAX - 3, 0, "abcdefghijklmno"},
                    Case{"huge_limit_unclosed", fifteenUnclosed, INT32_MAX, 3, ""},
                    // Every negative limit means no limit.
                    Case{"limit_minus_two", fifteen, -2, 0, "abcdefghijklmno"},
                    Case{"limit_int32_min", fifteen, INT32_MIN, 0, "abcdefghijklmno"},
                    Case{"negative_limit_unclosed", fifteenUnclosed, -7, 3, ""}),
    CaseName());

// Nothing of a conversion, failed or not, may change the next one.
struct ResetCase {
    const char *name;
    // Meant to leave something behind: an open group, a pending star, a half-read escape or an
    // unfinished run. Some of these documents fail.
    std::string first;
    // Chosen so that a leftover from `first` would change its text.
    std::string second;
    std::string secondText;
};

// Needed beside the overload for Case, since GoogleTest picks the printer by the row's type.
void PrintTo(const ResetCase &c, std::ostream *os)
{
    *os << c.name;
}

class StateReset : public testing::TestWithParam<ResetCase> {};

TEST_P(StateReset, NextConversionStartsAfresh)
{
    const ResetCase &c = GetParam();
    // The result is dropped on purpose, as only the state left behind matters; RunConversion still
    // checks the buffer if this conversion fails.
    RunConversion(c.first, -1);
    const ConversionResult result = RunConversion(c.second, -1);
    EXPECT_EQ(result.code, ecSuccess);
    EXPECT_EQ(result.text, c.secondText);
}

// Each second document reacts to one leftover. After `\fs20`, a kept parameter would make `\bin `
// start a raw run and give `{x}` instead of `x`. After `\'4`, a kept hex state would take the
// leading `4` of `41\'42` as the second digit. After `{\*`, a kept star would skip the group of
// the unknown `\foo`. After `}`, a kept group count would upset the balance of `{a}`.
INSTANTIATE_TEST_SUITE_P(Carryover, StateReset,
                         testing::Values(ResetCase{"failed_inside_destination", "{\\rtf1 {\\fonttbl x",
                                                   "{\\rtf1 hello}", "hello"},
                                         ResetCase{"pending_star", "{\\*", "{\\foo x}", "x"},
                                         ResetCase{"unfinished_raw_run", "\\bin100 ab", "{x}", "x"},
                                         ResetCase{"stale_parameter", "\\fs20 a", "\\bin {x}", "x"},
                                         ResetCase{"unfinished_hex_escape", "\\'4", "41\\'42", "41B"},
                                         ResetCase{"failed_hex_escape", "\\'4z", "\\'41", "A"},
                                         ResetCase{"close_without_open", "}", "{a}", "a"}),
                         CaseName());

}  // namespace

namespace {

// The output area needs the input's length and five bytes more. The length here is far beyond the
// real array, so the call has to fail before it reads or writes by that length.
TEST(OutputArea, LengthWithoutRoomForTheAreaFailsUntouched)
{
    char buffer[] = "{\\rtf1 a}";
    // Built with an explicit size so that the comparison includes the terminating zero.
    const std::string before(buffer, sizeof buffer);
    // Adding 5 wraps around in 64 bits and gives 2, so an unchecked sum would ask for a tiny area
    // and get it.
    const std::uint64_t length = UINT64_MAX - 2;
    EXPECT_EQ(ConvertRtf(buffer, length, -1), ecNoMemoryForOutput);
    EXPECT_EQ(std::string(buffer, sizeof buffer), before);
}

}  // namespace

namespace {

// What a host says about its text: the encoding of control symbols and cuts,
// and the forms of hex escapes.
struct EncodingCase {
    const char *name;
    std::string document;
    std::int32_t limit;
    std::int32_t code;
    std::string text;
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

// A multibyte encoding of the EUC kind: a byte from 0xA1 up starts a
// two-byte character, 0x8E a two-byte and 0x8F a three-byte one.
RtfTextEncoding EucLikeEncoding()
{
    RtfTextEncoding encoding{false, {}};
    // The table is indexed by the first byte of a character and gives its whole length, so 0xA4
    // gives 2 and ASCII gives 1.
    for (int byte = 0; byte < 256; ++byte)
        encoding.characterBytes[byte] = byte == 0x8F ? 3 : byte == 0x8E || byte >= 0xA1 ? 2 : 1;
    return encoding;
}
// Hosts hold a pointer to this table, so it lives at namespace scope and outlasts each conversion.
const RtfTextEncoding eucLike = EucLikeEncoding();

// Windows-1252 in a single-byte encoding that has é but not the euro sign.
RtfEscapeForms LatinLikeForms()
{
    // Starts from the UTF-8 forms and replaces two of them; the other codes still write UTF-8, as
    // the row with the curly quotes shows.
    RtfEscapeForms forms = rtfWindows1252InUtf8;
    // The second member is the number of bytes to write: one here, where the UTF-8 form has two.
    forms.of[0xE9] = {{'\xE9', 0, 0, 0}, 1};
    // Having no form is different from writing nothing: the escape ends the conversion with
    // ecUnrepresentable, unless it lies in a skipped group or past the cut.
    forms.of[0x80] = {{}, rtfNoForm};
    return forms;
}
const RtfEscapeForms latinLike = LatinLikeForms();

class Utf8Text : public testing::TestWithParam<EncodingCase> {};

TEST_P(Utf8Text, ControlSymbolTakesTheWholeCharacter)
{
    const EncodingCase &c = GetParam();
    // Sets the encoding alone; interrupt check, memory functions and escape forms stay null.
    const RtfConversionHost host{{nullptr, nullptr, 0}, {nullptr, nullptr, nullptr}, &rtfUtf8Encoding, nullptr};
    const ConversionResult result = RunConversion(c.document, c.limit, &host);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
}

// The character after a backslash is consumed whole, but no further than its valid bytes go: `\`
// before C3 and `b` takes C3 alone and keeps `b`, and of two stray 0x80 bytes the second stays as
// text. In the last row limit 0 stops after five bytes, two whole characters and a lead byte, and
// the lead byte is dropped.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf8Text,
    testing::Values(EncodingCase{"two_bytes", "{\\rtf1 caf\\\xC3\xA9 au lait}", -1, 0, "caf au lait"},
                    EncodingCase{"three_bytes",
                                 "a\\\xE2\x82\xAC"
                                 "b",
                                 -1, 0, "ab"},
                    EncodingCase{"four_bytes",
                                 "a\\\xF0\x9F\x98\x80"
                                 "b",
                                 -1, 0, "ab"},
                    EncodingCase{"cut_short_by_the_end", "a\\\xE2\x82", -1, 0, "a"},
                    EncodingCase{"cut_short_by_ascii",
                                 "a\\\xC3"
                                 "b",
                                 -1, 0, "ab"},
                    EncodingCase{"cut_short_by_another_lead", "a\\\xC3\xC3\xA9", -1, 0, "a\xC3\xA9"},
                    EncodingCase{"stray_continuation_alone",
                                 "a\\\x80\x80"
                                 "b",
                                 -1, 0,
                                 "a\x80"
                                 "b"},
                    EncodingCase{"after_star_skips_group", "{\\*\\\xC3\xA9 x}y", -1, 0, "y"},
                    EncodingCase{"cut_keeps_whole_characters", "{\xC3\xA9\xC3\xA9\xC3\xA9}", 0, 0,
                                 "\xC3\xA9\xC3\xA9 ..."}),
    CaseName());

// The counterpart of the suite above: with no host the symbol is the lead byte C3 alone, so the
// continuation byte A9 comes out as text.
TEST(Utf8Text, WithoutAnEncodingAControlSymbolIsOneByte)
{
    EXPECT_EQ(RunConversion("caf\\\xC3\xA9", -1).text, "caf\xA9");
}

class EucText : public testing::TestWithParam<EncodingCase> {};

TEST_P(EucText, ControlSymbolsAndCutsKeepWholeCharacters)
{
    const EncodingCase &c = GetParam();
    const RtfConversionHost host{{nullptr, nullptr, 0}, {nullptr, nullptr, nullptr}, &eucLike, nullptr};
    const ConversionResult result = RunConversion(c.document, c.limit, &host);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
}

// In the third row limit 0 stops after A4 A2 A4 A4 A4. The last A4 starts a character that is not
// complete, but looking back from the end cannot tell this, as the bytes before it have the same
// form. Limit 1 in the last row stops after six bytes, on a boundary, and nothing is dropped.
INSTANTIATE_TEST_SUITE_P(Encodings, EucText,
                         testing::Values(EncodingCase{"two_bytes",
                                                      "a\\\xA4\xA2"
                                                      "b",
                                                      -1, 0, "ab"},
                                         EncodingCase{"three_bytes",
                                                      "a\\\x8F\xA2\xB7"
                                                      "b",
                                                      -1, 0, "ab"},
                                         // Bytes that continue a character may start one too: the cut finds the
                                         // characters from the start of the text.
                                         EncodingCase{"cut_drops_an_incomplete_character", "{\xA4\xA2\xA4\xA4\xA4\xA6}",
                                                      0, 0, "\xA4\xA2\xA4\xA4 ..."},
                                         EncodingCase{"cut_on_a_boundary", "{ab\xA4\xA2\xA4\xA4}", 1, 0,
                                                      "ab\xA4\xA2\xA4\xA4 ..."}),
                         CaseName());

class EscapeForms : public testing::TestWithParam<EncodingCase> {};

TEST_P(EscapeForms, EscapesWriteTheHostsFormsOrFail)
{
    const EncodingCase &c = GetParam();
    // The forms are set without an encoding, which shows that the two host settings work
    // independently.
    const RtfConversionHost host{{nullptr, nullptr, 0}, {nullptr, nullptr, nullptr}, nullptr, &latinLike};
    const ConversionResult result = RunConversion(c.document, c.limit, &host);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
    if (c.code == ecUnrepresentable) {
        // The failing code stays in the shared state until the next conversion resets it, so it
        // has to be read before another one runs.
        EXPECT_EQ(readerState.unrepresentableCode, 0x80);
    }
}

// A split escape must end like a whole one: `\'8`, a line feed and `0` fail with the same code as
// `\'80`. With limit 2 the conversion stops at the seventh letter and never reaches the escape.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EscapeForms,
    testing::Values(EncodingCase{"whole_escape", "{\\rtf1 caf\\'e9}", -1, 0, "caf\xE9"},
                    EncodingCase{"accented_text", "caf\\'e9 caf\\'e9 caf\\'e9 caf\\'e9 \\'41", -1, 0,
                                 "caf\xE9 caf\xE9 caf\xE9 caf\xE9 A"},
                    EncodingCase{"split_by_a_line_feed", "\\'e\n9", -1, 0, "\xE9"},
                    EncodingCase{"other_codes_as_before", "\\'93x\\'94", -1, 0, "\xE2\x80\x9Cx\xE2\x80\x9D"},
                    EncodingCase{"unrepresentable_whole", "{\\rtf1 price 5 \\'80}", -1, ecUnrepresentable, ""},
                    EncodingCase{"unrepresentable_in_accented_text", "caf\\'e9 caf\\'e9\\'80 caf\\'e9 caf\\'e9", -1,
                                 ecUnrepresentable, ""},
                    EncodingCase{"unrepresentable_split", "\\'8\n0", -1, ecUnrepresentable, ""},
                    EncodingCase{"unrepresentable_but_skipped", "{\\fonttbl \\'80}x", -1, 0, "x"},
                    EncodingCase{"unrepresentable_past_the_limit", "{abcdefghij\\'80}", 2, 0, "abcdefg ..."}),
    CaseName());

}  // namespace
