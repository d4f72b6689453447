// The packed cells of row definitions read back as they were given.
#include "rtf/html/cell_definitions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "rtf/html/html_writer.h"

namespace rtf_html {
namespace {

// Two definitions, the second starting over; the numbers at their extremes
// and changing, staying or returning to zero from one cell to the next.
TEST(CellDefinitions, ReadBackWhatWasAppended)
{
    const std::vector<CellDefinitionEntry> first = {
        {INT32_MIN, 0x1F, 65536, INT32_MAX}, {INT32_MIN, 0, 0, INT32_MAX}, {0, kHeaderRow, 1, 0}, {-1, 0, 1, -1},
        {INT32_MAX, 0x0F, 0, INT32_MIN},
    };
    const std::vector<CellDefinitionEntry> second = {{100, 0, 0, 0}, {100, 0, 0, 0}, {-100, 1, 2, -108}};
    CellDefinitions cells;
    cells.StartDefinition();
    for (const CellDefinitionEntry &cell : first)
        cells.Append(cell);
    const std::size_t second_begin = cells.size();
    cells.StartDefinition();
    for (const CellDefinitionEntry &cell : second)
        cells.Append(cell);
    for (const auto &[begin, given] : {std::pair{std::size_t{0}, &first}, std::pair{second_begin, &second}}) {
        CellDefinitions::Reader reader(cells.data() + begin);
        for (const CellDefinitionEntry &cell : *given)
            EXPECT_TRUE(reader.Next() == cell) << cell.right_edge;
    }
    // A cell that repeats the one before it is one byte.
    const std::size_t before = cells.size();
    cells.Append(second.back());
    EXPECT_EQ(cells.size(), before + 1);
}

// Equal definitions are equal bytes wherever they stand.
TEST(CellDefinitions, EqualDefinitionsAreEqualBytes)
{
    CellDefinitions cells;
    for (int copy = 0; copy < 2; ++copy) {
        cells.StartDefinition();
        cells.Append({500, 0, 3, -20});
        cells.Append({900, kMergeFirst, 3, -20});
    }
    ASSERT_EQ(cells.size() % 2, 0u);
    const std::size_t half = cells.size() / 2;
    EXPECT_EQ(std::memcmp(cells.data(), cells.data() + half, half), 0);
}

}  // namespace
}  // namespace rtf_html
