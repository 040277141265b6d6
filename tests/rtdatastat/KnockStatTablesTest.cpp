// Knock statistics tables: placement by header intervals, cell and block means, layers.
#include "rtdatastat/KnockStatTables.h"

#include <gtest/gtest.h>

using namespace quor::quordesk;

TEST(KnockStatTables, SamplesLandInTheIntervalBelowTheFirstGreaterHeader)
{
    // A value belongs to the index of the first header greater than it: row 5 goes to 0, row 10
    // already to 1. Row 30 has no greater header, so that sample is dropped rather than clamped
    // into the last row.
    const std::vector<int> rows = {10, 20, 30}, cols = {100, 200, 300};
    StatTable<int> layer(3, 3);
    LinearTableStatCollector<int> collector(&rows, &cols);
    collector.add(5, 150, 1); // no target layer yet: dropped
    collector.table = &layer;
    const struct
    {
        int row, col;
        int cellRow, cellCol; // -1: dropped
    } cases[] = {{5, 150, 0, 1},       {10, 100, 1, 1},   {29, 299, 2, 2},
                 {-1000, -1000, 0, 0}, {30, 150, -1, -1}, {15, 300, -1, -1}};
    int placed = 0;
    for (const auto& c : cases)
    {
        collector.add(c.row, c.col, 7);
        if (c.cellRow >= 0)
        {
            ++placed;
            EXPECT_FALSE(layer.cellEmpty(unsigned(c.cellRow), unsigned(c.cellCol))) << c.row << "," << c.col;
        }
    }
    // Summing all cells also catches a dropped sample that landed in some other cell: four of the
    // six cases are placed, so the counts must add up to 4.
    unsigned total = 0;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            total += layer.cells[r][c].count;
    EXPECT_EQ(total, unsigned(placed));

    // Headers longer than the layer: an interval past the layer is dropped.
    StatTable<int> small(1, 1);
    // Row value 15 gives index 1 from the headers, but this layer has one row.
    collector.table = &small;
    collector.add(15, 50, 3);
    EXPECT_TRUE(small.cellEmpty(0, 0));
}

TEST(KnockStatTables, MeansTruncateAndCountEveryPositionOfTheBlock)
{
    StatTable<int> layer(3, 6);
    layer.cells[0][0].add(1);
    layer.cells[0][0].add(2);
    EXPECT_EQ(layer.cellMean(0, 0), 1);
    layer.cells[1][0].add(-1);
    layer.cells[1][0].add(-2);
    EXPECT_EQ(layer.cellMean(1, 0), -1);
    EXPECT_EQ(layer.cellMean(1, 1), 0);

    layer.cells[2][1].add(10);
    layer.cells[2][2].add(20);
    // The end row and end column are exclusive: row 2, columns 1 to 5. The sum 30 is divided by
    // all five positions, empty ones included, which gives 6.
    EXPECT_EQ(layer.mean(2, 1, 3, 6), 6);
    EXPECT_EQ(layer.mean(1, 1, 1, 3), 0);

    StatTable<int> one(1, 1);
    one.cells[0][0].add(8);
    // Positions outside the layer count too: 8 over a 2 by 2 block is 2.
    EXPECT_EQ(one.mean(0, 0, 2, 2), 2);

    StatTable<int> block(3, 6);
    for (int j = 1; j < 6; ++j)
        block.cells[2][size_t(j)].add(j == 5 ? 8 : 7);
    // Four cells of 7 and one of 8 make 36; 36 / 5 is 7.2, cut to 7.
    EXPECT_EQ(block.mean(2, 1, 3, 6), 7);
}

TEST(KnockStatTables, LayersAreAddedOnceAndAllDroppedByANewSize)
{
    LayeredStatTable<int> table(2, 2, 0);
    EXPECT_TRUE(table.layers.empty());
    table.set_size(2, 2, 2);
    table.add_layer(-3);
    table.layer(-3)->cells[0][0].add(5);
    // Adding a key that already exists must keep its layer and the sample in it.
    table.add_layer(-3);
    EXPECT_EQ(table.layer(-3)->cells[0][0].count, 1u);
    EXPECT_EQ(table.layers.size(), 3u);
    table.set_size(4, 4, 1);
    EXPECT_EQ(table.layers.size(), 1u);
    EXPECT_EQ(table.layer(-3), nullptr);
    EXPECT_EQ(table.layer(0)->rows, 4u);
}
