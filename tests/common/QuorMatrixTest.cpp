// QuorMatrix: bounds, copies, size changes, row/column insertion, shifts and flips with their set flags.
#include "common/QuorMatrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Rows = std::vector<std::vector<double>>;
using Flags = std::vector<std::vector<int>>;

// A table with the given cells, all flags clear: the cells are written one column wider, and the
// resize to the final width clears the flags while keeping the cells in place.
QuorMatrix<double> tableOf(const Rows& rows)
{
    const unsigned rowCount = static_cast<unsigned>(rows.size());
    // The width is taken from the first row, so there must be at least one row, and each must be
    // as long as the first.
    const unsigned colCount = static_cast<unsigned>(rows[0].size());
    // The extra column makes the resize below change the column count, which is what clears the
    // flags. With 32 columns the request for 33 would be cut to 32, the resize would change
    // nothing, and the flags would stay set.
    QuorMatrix<double> m(rowCount, colCount + 1, -1.0);
    for (unsigned r = 0; r < rowCount; ++r)
        for (unsigned c = 0; c < colCount; ++c)
            m.set(r, c, rows[r][c]);
    m.resize(rowCount, colCount);
    return m;
}

Rows valuesOf(const QuorMatrix<double>& m)
{
    Rows rows(m.getRowCount(), std::vector<double>(m.getColCount()));
    for (unsigned r = 0; r < m.getRowCount(); ++r)
        for (unsigned c = 0; c < m.getColCount(); ++c)
            rows[r][c] = m.get(r, c);
    return rows;
}

// isSet takes one running index, counted row by row with the current column count as the stride:
// in a table 8 wide, row 1 column 2 is 2 + 1 * 8 = 10.
Flags flagsOf(const QuorMatrix<double>& m)
{
    Flags flags(m.getRowCount(), std::vector<int>(m.getColCount()));
    for (unsigned r = 0; r < m.getRowCount(); ++r)
        for (unsigned c = 0; c < m.getColCount(); ++c)
            flags[r][c] = m.isSet(c + r * m.getColCount()) ? 1 : 0;
    return flags;
}

Flags allFlags(unsigned rows, unsigned cols, int value)
{
    return Flags(rows, std::vector<int>(cols, value));
}
} // namespace

TEST(QuorMatrix, CountsAreClampedAndOutOfRangeAccessIsIgnored)
{
    // Counts are forced into 1 to 32, so 0 rows become 1 and 40 columns become 32. maxSize is 32 *
    // 32 = 1024 whatever the current size.
    QuorMatrix<double> wide(0, 40, 1.5);
    EXPECT_EQ(wide.getRowCount(), 1u);
    EXPECT_EQ(wide.getColCount(), 32u);
    EXPECT_EQ(wide.maxSize(), 1024u);

    // Given a value alone, the table takes its greatest size. Cells filled by a constructor do not
    // count as written.
    QuorMatrix<double> full(2.0);
    EXPECT_EQ(full.size(), 1024u);
    EXPECT_EQ(full.get(31, 31), 2.0);
    EXPECT_FALSE(full.isSet(0));

    // Two rows of eight leave the valid indices 0 to 15, so the three writes must be dropped.
    // Reads outside give T(), not the 3.0 of the cells.
    QuorMatrix<double> m(2, 8, 3.0);
    m.set(2, 5, 9.0);
    m.set(1, 8, 9.0);
    m.set(16, 9.0);
    EXPECT_EQ(m.get(2, 5), 0.0);
    EXPECT_EQ(m.get(16), 0.0);
    EXPECT_FALSE(m.isSet(16));
    EXPECT_EQ(flagsOf(m), allFlags(2, 8, 0));
    EXPECT_TRUE(m.isOutOfBounds(2, 0));
    EXPECT_TRUE(m.isOutOfBounds(0, 8));
    EXPECT_FALSE(m.isOutOfBounds(1, 7));

    m.set(1, 2, 4.0);
    EXPECT_EQ(m.get(10), 4.0);
    EXPECT_TRUE(m.isSet(10));
    // fill overwrites written cells too and clears their flags, here that of cell 10.
    m.fill(5.0);
    EXPECT_EQ(valuesOf(m), Rows(2, std::vector<double>(8, 5.0)));
    EXPECT_EQ(flagsOf(m), allFlags(2, 8, 0));
}

TEST(QuorMatrix, CopiesAreDeepAndCountAsWritten)
{
    QuorMatrix<double> source(3, 4, 0.0);
    source.fill(7.0);
    // Copying marks the cells of the target as written, so its flags are set although the source's
    // are clear.
    QuorMatrix<double> copy(source);
    EXPECT_EQ(flagsOf(copy), allFlags(3, 4, 1));
    EXPECT_EQ(flagsOf(source), allFlags(3, 4, 0));
    copy.set(0, 0, 1.0);
    EXPECT_EQ(source.get(0, 0), 7.0);

    QuorMatrix<double> assigned(1, 1, 0.0);
    assigned = source;
    EXPECT_EQ(valuesOf(assigned), valuesOf(source));
    EXPECT_EQ(flagsOf(assigned), allFlags(3, 4, 1));
    assigned = *&assigned;
    EXPECT_EQ(assigned.getColCount(), 4u);

    // Cells that own memory are copied, not shared (the sanitizer build catches a double free).
    QuorMatrix<std::vector<double>> lists(2, 2, std::vector<double>{1.0});
    lists.set(1, 1, {1.0, 2.0, 3.0});
    QuorMatrix<std::vector<double>> listCopy(lists);
    // The target already holds vectors, so assignment has to replace cells that own memory.
    listCopy = lists;
    EXPECT_EQ(listCopy.get(1, 1).size(), 3u);
    EXPECT_TRUE(QuorMatrix<std::vector<double>>(1, 1, {}).get(5).empty());
}

TEST(QuorMatrix, SizeChangesWithoutResizeReReadTheStorage)
{
    QuorMatrix<int> m(2, 3, 0);
    for (unsigned i = 0; i < 6; ++i)
        m.set(i, static_cast<int>(i));
    // setColCount changes the stride and moves no cell: row 1 now starts at stored cell 2, where
    // it started at cell 3 before.
    m.setColCount(2);
    EXPECT_EQ(m.get(1, 0), 2);
    // Clamped to 1 x 32, the single row spans the stored cells in order: cell 5 still holds 5, and
    // cell 6, beyond the six written, reads 0.
    m.setSize(0, 99);
    EXPECT_EQ(m.getRowCount(), 1u);
    EXPECT_EQ(m.getColCount(), 32u);
    EXPECT_EQ(m.get(0, 5), 5);
    EXPECT_EQ(m.get(0, 6), 0);
}

TEST(QuorMatrix, ResizeKeepsCellsAtTheirPlaces)
{
    QuorMatrix<double> m = tableOf({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    m.set(0, 0, 1.0);
    m.resize(3, 6);
    EXPECT_EQ(valuesOf(m), (Rows{{1, 2, 3, 4, 0, 0}, {5, 6, 7, 8, 0, 0}, {9, 10, 11, 12, 0, 0}}));
    EXPECT_EQ(flagsOf(m), allFlags(3, 6, 0));

    m.resize(2, 3);
    EXPECT_EQ(valuesOf(m), (Rows{{1, 2, 3}, {5, 6, 7}}));

    // Only the row count changes: flags stay, rows never written read T().
    QuorMatrix<double> tall = tableOf({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    tall.set(1, 1, 60.0);
    tall.resize(5, 4);
    EXPECT_EQ(valuesOf(tall),
              (Rows{{1, 2, 3, 4}, {5, 60, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    Flags flags = allFlags(5, 4, 0);
    flags[1][1] = 1;
    EXPECT_EQ(flagsOf(tall), flags);

    // Rows hidden by a smaller count come back as they were.
    tall.resize(1, 4);
    tall.resize(2, 4);
    EXPECT_EQ(tall.get(1, 1), 60.0);
    EXPECT_TRUE(tall.isSet(5));
}

TEST(QuorMatrix, ResizeLeavesNoCellOfTheOldLayoutBehind)
{
    // With eight columns, stored cells 8 to 15 were row 1 and held 9. With four columns they are
    // rows 2 and 3, so narrowing must clear them, or growing back to four rows would show the old
    // nines.
    QuorMatrix<double> m(4, 8, 9.0);
    m.resize(2, 4);
    m.resize(4, 4);
    EXPECT_EQ(valuesOf(m), (Rows{{9, 9, 9, 9}, {9, 9, 9, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}}));

    QuorMatrix<double> grown(2, 2, 1.0);
    grown.resize(32, 2);
    EXPECT_EQ(grown.get(31, 1), 0.0);
}

TEST(QuorMatrix, InsertColumn)
{
    struct Case
    {
        unsigned after;
        Rows expected;
        Flags flags;
    };
    // Cells from the new column onward are rewritten and so flagged: with after = 1 the 3 moves
    // from column 2 to 3, and both columns get flags. An index past the last column appends
    // without writing. The greatest unsigned value belongs to that case too, although adding 1 to
    // it would wrap to 0.
    const Case cases[] = {
        {0, {{1, 0, 2, 3}, {4, 0, 5, 6}}, {{0, 1, 1, 1}, {0, 1, 1, 1}}},
        {1, {{1, 2, 0, 3}, {4, 5, 0, 6}}, {{0, 0, 1, 1}, {0, 0, 1, 1}}},
        {2, {{1, 2, 3, 0}, {4, 5, 6, 0}}, {{0, 0, 0, 1}, {0, 0, 0, 1}}},
        {5, {{1, 2, 3, 0}, {4, 5, 6, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {0xFFFFFFFFu, {{1, 2, 3, 0}, {4, 5, 6, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        QuorMatrix<double> m = tableOf({{1, 2, 3}, {4, 5, 6}});
        EXPECT_TRUE(m.insert_col(c.after));
        EXPECT_EQ(valuesOf(m), c.expected) << c.after;
        EXPECT_EQ(flagsOf(m), c.flags) << c.after;
    }

    QuorMatrix<double> full(2, 32, 1.0);
    full.set(0, 0, 2.0);
    // At 32 columns there is no room: the call returns false and must leave size, values and flags
    // as they were.
    EXPECT_FALSE(full.insert_col(0));
    EXPECT_EQ(full.getColCount(), 32u);
    EXPECT_EQ(full.get(0, 1), 1.0);
    EXPECT_TRUE(full.isSet(0));
}

TEST(QuorMatrix, InsertRow)
{
    struct Case
    {
        unsigned after;
        Rows expected;
        Flags flags;
    };
    const Case cases[] = {
        {0, {{1, 2}, {0, 0}, {3, 4}, {5, 6}}, {{0, 0}, {1, 1}, {1, 1}, {1, 1}}},
        {1, {{1, 2}, {3, 4}, {0, 0}, {5, 6}}, {{0, 0}, {0, 0}, {1, 1}, {1, 1}}},
        {2, {{1, 2}, {3, 4}, {5, 6}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {1, 1}}},
        // Behind the last row nothing is written; the new row reads T() from the cleared storage.
        {7, {{1, 2}, {3, 4}, {5, 6}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {0xFFFFFFFFu, {{1, 2}, {3, 4}, {5, 6}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        QuorMatrix<double> m = tableOf({{1, 2}, {3, 4}, {5, 6}});
        EXPECT_TRUE(m.insert_row(c.after));
        EXPECT_EQ(valuesOf(m), c.expected) << c.after;
        EXPECT_EQ(flagsOf(m), c.flags) << c.after;
    }

    QuorMatrix<double> full(32, 2, 1.0);
    EXPECT_FALSE(full.insert_row(3));
    EXPECT_EQ(full.getRowCount(), 32u);
    EXPECT_EQ(flagsOf(full), allFlags(32, 2, 0));
}

TEST(QuorMatrix, ShiftsAndFlips)
{
    QuorMatrix<double> up = tableOf({{1, 2}, {3, 4}, {5, 6}});
    // The last row has no successor and keeps its values, so {5, 6} appears twice. No flag is set,
    // whereas shift_left puts 0 in the last column and flags the whole table.
    up.shift_up();
    EXPECT_EQ(valuesOf(up), (Rows{{3, 4}, {5, 6}, {5, 6}}));
    EXPECT_EQ(flagsOf(up), allFlags(3, 2, 0));

    QuorMatrix<double> left = tableOf({{1, 2, 3}, {4, 5, 6}});
    left.shift_left();
    EXPECT_EQ(valuesOf(left), (Rows{{2, 3, 0}, {5, 6, 0}}));
    EXPECT_EQ(flagsOf(left), allFlags(2, 3, 1));

    QuorMatrix<double> single = tableOf({{7}, {8}});
    single.shift_left();
    EXPECT_EQ(valuesOf(single), (Rows{{0}, {0}}));
    QuorMatrix<double> oneRow = tableOf({{1, 2}});
    oneRow.shift_up();
    EXPECT_EQ(valuesOf(oneRow), (Rows{{1, 2}}));

    QuorMatrix<double> rows = tableOf({{1, 2}, {3, 4}, {5, 6}});
    // 0 reverses the order of the rows and leaves the flags alone; 1 reverses the cells within
    // each row and flags those it swaps.
    rows.flip(0);
    EXPECT_EQ(valuesOf(rows), (Rows{{5, 6}, {3, 4}, {1, 2}}));
    EXPECT_EQ(flagsOf(rows), allFlags(3, 2, 0));

    // With more rows than columns, the table shows that the mirroring does not stop at row 4: the
    // fifth row, {0, 0, 0, 1}, becomes {1, 0, 0, 0}.
    QuorMatrix<double> cols =
        tableOf({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {0, 0, 0, 1}});
    cols.flip(1);
    EXPECT_EQ(valuesOf(cols),
              (Rows{{4, 3, 2, 1}, {8, 7, 6, 5}, {12, 11, 10, 9}, {16, 15, 14, 13}, {1, 0, 0, 0}}));
    EXPECT_EQ(flagsOf(cols), allFlags(5, 4, 1));

    // In an odd width the middle cell has no partner and is not written, so only the outer two are
    // flagged.
    QuorMatrix<double> odd = tableOf({{1, 2, 3}});
    odd.flip(1);
    EXPECT_EQ(valuesOf(odd), (Rows{{3, 2, 1}}));
    EXPECT_EQ(flagsOf(odd), (Flags{{1, 0, 1}}));

    odd.flip(2);
    odd.flip(-1);
    EXPECT_EQ(valuesOf(odd), (Rows{{3, 2, 1}}));
}
