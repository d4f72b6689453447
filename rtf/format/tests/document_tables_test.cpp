// A colour table index as a run or a cell names it: 0 and the table's
// automatic entries are no colour, and so is an index past the table.
#include "rtf/format/document_tables.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rtf_format {
namespace {

TEST(ColorOf, GivesOnlyTheColoursTheTableDeclares)
{
    DocumentTables tables;
    EXPECT_EQ(ColorOf(tables, 1), -1);  // no table
    tables.colors = {-1, 0xFF0000, -1, 0x000000};
    const struct {
        std::int32_t index;
        std::int32_t color;
    } cases[] = {{0, -1}, {1, 0xFF0000}, {2, -1}, {3, 0x000000}, {4, -1}, {-1, -1}, {INT32_MIN, -1}, {INT32_MAX, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(ColorOf(tables, c.index), c.color) << c.index;
}

}  // namespace
}  // namespace rtf_format
