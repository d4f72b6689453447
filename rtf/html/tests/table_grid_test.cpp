// The grid columns that cells of a row take by their right edges.
#include "rtf/html/table_grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "testing/case_name.h"

namespace rtf_html {
namespace {

using Placement = GridColumns::Placement;

struct GridCase {
    const char *name;
    std::vector<std::int32_t> edges;
    // Each cell's right edge, or none for a cell past the row's definition.
    std::vector<std::optional<std::int32_t>> row;
    std::vector<Placement> placed;
};

class GridTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridTable, PlacesTheRowsCells)
{
    const GridCase &c = GetParam();
    GridColumns grid(c.edges);
    // A row before it leaves nothing behind.
    grid.StartRow();
    grid.Defined(c.edges.empty() ? 0 : c.edges.back());
    grid.StartRow();
    std::vector<Placement> placed;
    for (const std::optional<std::int32_t> &edge : c.row)
        placed.push_back(edge ? grid.Defined(*edge) : grid.Undefined());
    EXPECT_EQ(placed, c.placed);
}

const GridCase kGridCases[] = {
    {"OneColumnEach", {1000, 2000, 3000}, {1000, 2000, 3000}, {{0, 1}, {1, 1}, {2, 1}}},
    {"OneCellSpansTheGrid", {1000, 2000, 3000}, {3000}, {{0, 3}}},
    {"LaterCellSpansTheRest", {1000, 2000, 3000}, {1000, 3000}, {{0, 1}, {1, 2}}},
    {"FirstCellSpansTwo", {1000, 2000, 3000}, {2000, 3000}, {{0, 2}, {2, 1}}},
    // An edge left of the one before: the cell takes the next column.
    {"EdgeGoingBack", {1000, 2000, 3000}, {2000, 1000}, {{0, 2}, {2, 1}}},
    {"RepeatedEdge", {1000, 2000}, {1000, 1000, 2000}, {{0, 1}, {1, 1}, {1, 1}}},
    {"RepeatedEdgeAfterGoingBack", {1000, 2000, 3000}, {2000, 1000, 1000}, {{0, 2}, {2, 1}, {3, 1}}},
    {"CellsPastTheDefinition", {1000, 2000}, {1000, std::nullopt, std::nullopt}, {{0, 1}, {1, 1}, {2, 1}}},
    {"NoDefinitionAtAll", {}, {std::nullopt, std::nullopt}, {{0, 1}, {1, 1}}},
    {"NegativeEdges", {-500, 0, 500}, {-500, 500}, {{0, 1}, {1, 2}}},
};
INSTANTIATE_TEST_SUITE_P(Rows, GridTable, ::testing::ValuesIn(kGridCases), CaseName());

}  // namespace
}  // namespace rtf_html
