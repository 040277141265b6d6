// The mixture table: cell bins at their edges, rows of any values, texts and colours of the means.
#include "tools/MixtureTable.h"
#include "loghistory/QUORLogParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Owns the rows it adds: the description holds plain pointers, and the destructor deletes them. A
// copy would delete the same rows twice.
struct MixtureLog
{
    explicit MixtureLog(const wxString& columns = "RPM lambda lambdaTarget MAP")
    {
        desc.m_logHeader = wxSplit(columns, ' ');
    }
    ~MixtureLog()
    {
        for (DoubleArray* row : desc.m_dataLog)
            delete row;
    }
    // Adds four values in this order whatever the header says, so with fewer columns the values no
    // longer stand under their own names.
    void add(double rpm, double lambda, double target, double map)
    {
        auto* row = new DoubleArray;
        for (double v : {rpm, lambda, target, map})
            row->Add(v);
        desc.m_dataLog.Add(row);
    }
    QUORDataLogDesc desc;
};

// Counts the cells that are not shown as well, so a row put into a wrong cell cannot hide.
unsigned total(const MixtureTable& table)
{
    unsigned n = 0;
    for (int b = 0; b < MixtureTable::RpmBins; ++b)
        for (int e = 0; e < MixtureTable::MapBins; ++e)
            n += table.cell(b, e).count;
    return n;
}
} // namespace

// Cells are 500 rpm by 10 MAP wide and the lower edge belongs to the cell: 8499 / 500 gives 16,
// 8500 gives 17, 259 / 10 gives 25 and 260 gives 26. Of the eleven rows three are counted; the
// other eight are too large, negative, infinite or no number.
TEST(MixtureTable, RowsFallIntoTheirCellsAndRowsOfNoNumberAreSkipped)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    MixtureLog log;
    log.add(8499, 1.0, 1.0, 259);
    log.add(8500, 1.0, 1.0, 100);
    log.add(3000, 1.0, 1.0, 260);
    log.add(50000, 1.0, 1.0, 100);
    log.add(3000, 1.0, 1.0, 2500);
    log.add(-600, 1.0, 1.0, 100);
    log.add(nan, 1.0, 1.0, 100);
    log.add(3000, inf, 1.0, 100);
    log.add(3000, 1.0, nan, 100);
    log.add(3000, 1.0, 1.0, -inf);
    log.add(1e300, 1.0, 1.0, 1e300);
    MixtureTable table(log.desc);
    EXPECT_TRUE(table.missingColumns().empty());
    EXPECT_EQ(table.cell(16, 25).count, 1u);
    EXPECT_EQ(table.cell(17, 10).count, 1u); // counted, not shown
    EXPECT_EQ(table.cell(6, 26).count, 1u);  // counted, not shown
    EXPECT_EQ(total(table), 3u);
}

TEST(MixtureTable, TextsAndColoursOfTheMeans)
{
    MixtureLog log;
    log.add(1000, 0.98, 1.00, 50);
    log.add(1500, 0.92, 1.00, 50);
    log.add(2000, 0.85, 1.00, 50);
    log.add(2000, 0.85, 1.00, 55);
    MixtureTable table(log.desc);
    // Against a target of 1.00, a mean of 0.98 is green, 0.92 blue and 0.85 red.
    EXPECT_EQ(MixtureTable::CellColour(table.cell(2, 5)), (MixtureTable::Rgb{0, 255, 0}));
    EXPECT_EQ(MixtureTable::CellColour(table.cell(3, 5)), (MixtureTable::Rgb{0, 0, 255}));
    EXPECT_EQ(MixtureTable::CellColour(table.cell(4, 5)), (MixtureTable::Rgb{255, 0, 0}));
    EXPECT_EQ(MixtureTable::CellText(table.cell(2, 5)), "lambda=0.98\nCollected=1\nlambda_Target=1.00");
    // MAP 50 and 55 both fall into cell 5, so the two rows at 2000 rpm share one text with a count
    // of 2.
    EXPECT_EQ(MixtureTable::CellText(table.cell(4, 5)), "lambda=0.85\nCollected=2\nlambda_Target=1.00");
    EXPECT_EQ(MixtureTable::CellText(table.cell(0, 0)), "");
}

TEST(MixtureTable, AMissingColumnIsNamedAndNothingIsCounted)
{
    MixtureLog log("RPM lambda MAP");
    log.add(1000, 1, 1, 50);
    MixtureTable table(log.desc);
    // The temporary vector lives until the end of the whole expression, long enough for the array
    // to copy its text.
    EXPECT_EQ(table.missingColumns(), wxArrayString(1, std::vector<wxString>{"lambdaTarget"}.data()));
    EXPECT_EQ(total(table), 0u);
}
