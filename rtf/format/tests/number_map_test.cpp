// The table of a document's numbers, against a std::map: numbers in any
// order, some declared again, found with their last value whatever run they
// lie in.
#include "rtf/format/number_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>

namespace rtf_format {
namespace {

TEST(NumberMap, FindsEveryNumberWithItsLastValue)
{
    NumberMap<std::int32_t> numbers;
    std::map<std::int32_t, std::int32_t> expected;
    const auto set = [&](std::int32_t number, std::int32_t value) {
        numbers.Set(number, value);
        expected[number] = value;
    };
    set(std::numeric_limits<std::int32_t>::min(), -1);
    set(std::numeric_limits<std::int32_t>::max(), -2);
    std::uint32_t state = 1;
    for (std::int32_t i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        set(static_cast<std::int32_t>(state >> 20) - 2048, i);
    }
    EXPECT_EQ(numbers.Size(), expected.size());
    for (const auto &[number, value] : expected) {
        const std::int32_t *found = numbers.Find(number);
        ASSERT_NE(found, nullptr) << number;
        EXPECT_EQ(*found, value) << number;
    }
    for (const std::int32_t absent : {-2049, 2048, 0x12345678})
        EXPECT_EQ(numbers.Find(absent), nullptr) << absent;
}

}  // namespace
}  // namespace rtf_format
