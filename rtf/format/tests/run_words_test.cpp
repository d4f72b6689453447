// The words of a run's properties: how each reads its parameter, what it
// sets and which property a style takes from it; and a style's overlay of
// the properties it set.
#include "rtf/format/run_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "rtf/format/run_properties.h"

namespace rtf_format {
namespace {

// Gives a pointer into kRunWords itself, so it stays valid for the whole run, and null for a name
// that has no row.
const RunWordRow *Find(std::string_view name)
{
    for (const RunWordRow &row : kRunWords) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// One call of SetRunProperty: the word and its parameter go in, and both the changed run and the
// returned bits are compared.
struct Case {
    std::string_view word;
    std::int64_t parameter;
    // Kept apart from the parameter because 0 is a value of its own: \caps without a number turns
    // capitals on, \caps0 turns them off.
    bool has_parameter;
    CharacterSet character_set;  // of the run before the word
    RunLook expected;            // from a default run of that character set
    std::uint32_t set;
};

// Builds an expected run. The character set is put in before `change` runs, so a change can
// replace it, as the \hich case does when it goes from kDouble to kHigh. `change` is a plain
// function pointer, so the lambdas given to it cannot capture anything.
RunLook With(void (*change)(RunLook &), CharacterSet character_set = CharacterSet::kLow)
{
    RunLook run;
    run.character_set = character_set;
    change(run);
    return run;
}

TEST(RunWords, EachWordReadsItsParameterAndSetsItsProperty)
{
    using enum RunProperty;
    constexpr CharacterSet kLow = CharacterSet::kLow;
    // Numbers out of range are treated in two ways: \cf99999 and \fs100000 are cut to 32767 and
    // 3276 and still count as set, while \f32768 leaves the run as it was and gives 0. \af sets
    // the complex font or the East Asian font, depending on the character set already in force.
    // The direction and character set words change the run but give 0, since a style takes
    // neither.
    const Case cases[] = {
        {"f", 3, true, kLow, With([](RunLook &r) { r.font = 3; }), RunBit(kFont)},
        {"f", 32768, true, kLow, RunLook{}, 0},  // no such font number
        {"f", 0, false, kLow, RunLook{}, 0},
        {"cf", 5, true, kLow, With([](RunLook &r) { r.color = 5; }), RunBit(kColor)},
        {"cf", -4, true, kLow, RunLook{}, RunBit(kColor)},  // the automatic colour
        {"cf", 99999, true, kLow, With([](RunLook &r) { r.color = 32767; }), RunBit(kColor)},
        {"highlight", 2, true, kLow, With([](RunLook &r) { r.background = 2; }), RunBit(kBackground)},
        {"chcbpat", 7, true, kLow, With([](RunLook &r) { r.background = 7; }), RunBit(kBackground)},
        {"fs", 28, true, kLow, With([](RunLook &r) { r.half_points = 28; }), RunBit(kSize)},
        {"fs", 0, true, kLow, RunLook{}, 0},
        {"fs", 100000, true, kLow, With([](RunLook &r) { r.half_points = 3276; }), RunBit(kSize)},
        {"afs", 20, true, kLow, With([](RunLook &r) { r.complex_half_points = 20; }), RunBit(kComplexSize)},
        {"caps", 0, false, kLow, With([](RunLook &r) { r.capitals = Capitals::kAll; }), RunBit(kCapitals)},
        {"caps", 0, true, kLow, RunLook{}, RunBit(kCapitals)},  // \caps0 sets them off
        {"scaps", 1, true, kLow, With([](RunLook &r) { r.capitals = Capitals::kSmall; }), RunBit(kCapitals)},
        {"ab", 0, false, kLow, With([](RunLook &r) { r.complex_bold = 1; }), RunBit(kComplexBold)},
        {"ai", 0, true, kLow, With([](RunLook &r) { r.complex_italic = 0; }), RunBit(kComplexItalic)},
        {"af", 4, true, kLow, With([](RunLook &r) { r.complex_font = 4; }), RunBit(kComplexFont)},
        {"af", 4, true, CharacterSet::kDouble, With([](RunLook &r) { r.east_asian_font = 4; }, CharacterSet::kDouble),
         RunBit(kEastAsianFont)},
        {"rtlch", 0, false, kLow, With([](RunLook &r) { r.right_to_left = true; }), 0},
        {"dbch", 0, false, kLow, With([](RunLook &r) { r.character_set = CharacterSet::kDouble; }), 0},
        {"hich", 0, false, CharacterSet::kDouble, With([](RunLook &r) { r.character_set = CharacterSet::kHigh; }), 0},
        {"loch", 0, false, CharacterSet::kHigh, RunLook{}, 0},
    };
    for (const Case &c : cases) {
        const RunWordRow *row = Find(c.word);
        // Ends the test here for a word without a row, before the null pointer is dereferenced
        // below.
        ASSERT_NE(row, nullptr) << c.word;
        RunLook run;
        run.character_set = c.character_set;
        EXPECT_EQ(SetRunProperty(run, *row, c.parameter, c.has_parameter), c.set) << c.word << c.parameter;
        // Compares the whole run, so a word that also touches some other property fails too.
        EXPECT_EQ(run, c.expected) << c.word << c.parameter;
    }
}

TEST(RunOverlay, CopiesEachPropertyOfTheSetAndNoOther)
{
    RunLook source;
    // The numbers from here to complex_half_points all differ, so that a value copied into the
    // wrong member shows up.
    source.color = 1;
    source.background = 2;
    source.font = 3;
    source.complex_font = 4;
    source.east_asian_font = 5;
    source.half_points = 6;
    source.complex_half_points = 7;
    source.complex_bold = 1;
    // The loop at the end needs 0 to differ from the default here, or the italic property alone
    // would seem to copy nothing.
    source.complex_italic = 0;
    source.capitals = Capitals::kSmall;
    source.underline = UnderlineStyle::kWavy;
    source.right_to_left = true;  // no style sets these two
    source.character_set = CharacterSet::kDouble;

    RunLook all;
    // Every bit is set, even those that belong to no property, and direction and character set
    // must still keep their defaults.
    Overlay(all, source, ~std::uint32_t{0});
    RunLook expected = source;
    expected.right_to_left = false;
    expected.character_set = CharacterSet::kLow;
    EXPECT_EQ(all, expected);

    // Each property alone copies something, and no two copy the same.
    RunLook alone[static_cast<int>(RunProperty::kEnd)];
    for (int p = 0; p < static_cast<int>(RunProperty::kEnd); ++p) {
        Overlay(alone[p], source, RunBit(static_cast<RunProperty>(p)));
        EXPECT_NE(alone[p], RunLook{}) << p;
        // Compares each pair once: for p = 2, with 0 and 1.
        for (int q = 0; q < p; ++q)
            EXPECT_NE(alone[p], alone[q]) << p << " " << q;
    }
}

}  // namespace
}  // namespace rtf_format
