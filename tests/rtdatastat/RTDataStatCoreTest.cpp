// The statistics engine without a window: accumulators, the normal curve, axes and binning, the outlier
// band, the check of the texts, fixing cells and the VE ratio.
#include "tests/rtdatastat/StatTestWorld.h"

#include "rtdatastat/AccSet.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/RTDataStatMath.h"
#include "rtdatastat/RTDataStatModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using stattest::StatWorld;

namespace {
// NaN compares false with everything, itself included, so a check written as "reject if below or
// above" would let it through. It is fed in below as a position, a value, a mean and a deviation.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Takes the row values (y) first and the column values (x) second, while locate() and insert()
// take x before y. The callers list the row values in ascending order; build() turns them round,
// so row 0 is the highest.
RTDataStatAxes axes(std::vector<double> y, std::vector<double> x)
{
    RTDataStatAxes a;
    a.build(y, x);
    return a;
}
} // namespace

TEST(AccSetMatrix, WeightedStatisticsOfACellAndItsCopy)
{
    // Valid cells are rows 0 to 1 and columns 0 to 2, so (1, 2) is the last one, flat index 5.
    AccSetMatrix m(2, 3);
    AccSet& cell = *m.getData(1, 2);
    // Weights 1 and 3 give a mean of (10 + 60) / 4 = 17.5 and a variance of (1 x 56.25 + 3 x 6.25)
    // / 4 = 18.75, divided by the sum of the weights. The count is the number of values added, not
    // that sum.
    accset::add(cell, 10, 1);
    accset::add(cell, 20, 3);
    EXPECT_EQ(accset::count(cell), 2u);
    EXPECT_EQ(accset::min(cell), 10);
    EXPECT_EQ(accset::max(cell), 20);
    EXPECT_DOUBLE_EQ(accset::mean(cell), 17.5);
    EXPECT_DOUBLE_EQ(accset::variance(cell), 18.75);
    EXPECT_EQ(m.getData(5), &cell) << "row-major: 1 x 3 + 2";

    // A deep copy goes on independently, density cache included.
    AccSetMatrix copy(m);
    accset::add(*copy.getData(5), 30, 1);
    EXPECT_EQ(accset::count(*copy.getData(5)), 3u);
    EXPECT_EQ(accset::count(*m.getData(5)), 2u);
    // Boost's density result carries two extra entries, for values under and over its bins, and
    // they are part of these 32.
    EXPECT_EQ(boost::accumulators::weighted_density(copy.getData(5)->base()).size(), 32u);
    // Self-assignment: an operator that freed or cleared its own cells before copying would lose
    // the three values.
    copy = *&copy;
    EXPECT_EQ(accset::count(*copy.getData(5)), 3u);

    // Cell 0 is the witness here: it must keep its value when a single other cell is reset and
    // lose it only in clear().
    accset::add(*m.getData(0), 1);
    // Both out-of-range pairs work out to flat index 6, one past the last cell: 2 x 3 + 0 and 1 x
    // 3 + 3. The row and the column are therefore each tested against their own limit.
    m.reinit_cell(2, 0); // outside: nothing
    m.reinit_cell(1, 3);
    EXPECT_EQ(accset::count(*m.getData(5)), 2u);
    m.reinit_cell(1, 2);
    EXPECT_EQ(accset::count(*m.getData(5)), 0u);
    EXPECT_EQ(accset::count(*m.getData(0)), 1u);
    m.clear();
    EXPECT_EQ(accset::count(*m.getData(0)), 0u);

    // With no rows there are no cells, whatever the column count: both lookups give null, so
    // callers have to test the pointer, and clear() has nothing to do.
    AccSetMatrix none(0, 5);
    EXPECT_EQ(none.getData(0), nullptr);
    EXPECT_EQ(none.getData(0, 0), nullptr);
    none.clear();
}

TEST(RTDataStatCells, AVarianceThatRoundingTakesBelowZeroKeepsEveryValue)
{
    // 0.1 three times: sum of squares / 2 - 3 / 2 x mean^2 comes out at -1.7e-18.
    const RTDataStatAxes a = axes({100}, {1000});
    RTDataStatCells cells(1, 1);
    for (int i = 0; i < 3; ++i)
        cells.insert(a, 1000, 100, 0.1, true);
    // The square root of a negative variance is NaN, and no value compares as inside a band with
    // NaN limits. The deviation has to come out as 0 for the three values to stay.
    cells.doOutLierFiltering(2);
    EXPECT_EQ(cells.rawStdDev.get(0), 0);
    EXPECT_EQ(accset::count(*cells.stats.getData(0)), 3u);
    EXPECT_EQ(cells.outliers.get(0), 0);
    EXPECT_FALSE(std::isnan(accset::spread(*cells.stats.getData(0))));
}

TEST(SimpleIntMatrix, CountsAndTheEmptyMatrix)
{
    SimpleIntMatrix m(2, 2);
    // The index is flat, so 3 is the last of the four cells. Together with the 1 in cell 0 the sum
    // is 5.
    m[3] = 4;
    m.setData(0, 1);
    EXPECT_EQ(m.sumOfElements(), 5);
    SimpleIntMatrix copy = m;
    m.clear();
    EXPECT_EQ(m.sumOfElements(), 0);
    EXPECT_EQ(copy.sumOfElements(), 5);
    SimpleIntMatrix none;
    // A default-constructed matrix has no storage. Indexing it throws a plain int, which a handler
    // for std::exception does not catch, whereas setData() quietly ignores the write.
    EXPECT_THROW(none[0], int);
    none.setData(0, 3);
    EXPECT_EQ(none.sumOfElements(), 0);
}

TEST(RTDataStatMath, NormalDensityAndTheCurvesThatCannotBe)
{
    // The arguments are position, mean and deviation. One deviation from the mean the density is
    // exp(-0.5) / sqrt(2 pi) = 0.24197.
    EXPECT_NEAR(RTDataStatMath::pdf(-1, 0, 1), 0.24197, 1e-5);
    EXPECT_NEAR(RTDataStatMath::pdf(0, 0, 1), 0.39894, 1e-5);
    std::vector<double> d;
    // The return value is the peak density, the one at the mean (about 0.19947 for a deviation of
    // 2). The samples go into the vector, starting at the lower limit.
    EXPECT_NEAR(RTDataStatMath::NormalDistribution(20, 2, 10, 30, 300, d), RTDataStatMath::pdf(20, 20, 2),
                1e-9);
    ASSERT_EQ(d.size(), 300u);
    EXPECT_DOUBLE_EQ(d[0], RTDataStatMath::pdf(10, 20, 2));
    // The vector still holds the 300 samples of the call above, so the first pass also shows that
    // a refused curve empties it instead of leaving the old one to be drawn.
    for (double sigma : {0.0, -1.0, NaN})
    {
        EXPECT_EQ(RTDataStatMath::NormalDistribution(20, sigma, 10, 30, 300, d), 0) << sigma;
        EXPECT_TRUE(d.empty());
    }
    // A range of zero width and a mean that is NaN are refused in the same way, with a peak of 0.
    EXPECT_EQ(RTDataStatMath::NormalDistribution(20, 2, 10, 10, 300, d), 0);
    EXPECT_EQ(RTDataStatMath::NormalDistribution(NaN, 2, 10, 30, 300, d), 0);
}

TEST(RTDataStatAxes, LabelsBoundsAndEdges)
{
    const RTDataStatAxes a = axes({1000, 2000, 3000}, {1000, 2000, 3000});
    ASSERT_EQ(a.rowLabels.size(), 3u);
    EXPECT_EQ(a.rowLabels[0], "3000");
    EXPECT_EQ(a.rowLabels[1], "2000");
    EXPECT_EQ(a.rowLabels[2], "1000");
    // Three values have two bounds between them. They run in display order, so the row bounds fall
    // (2500, 1500) while the column bounds rise from 1500.
    ASSERT_EQ(a.rowBounds.size(), 2u);
    EXPECT_EQ(a.rowBounds[0], 2500);
    EXPECT_EQ(a.rowBounds[1], 1500);
    // The outer edges lie one axis step beyond the end values: 3000 + 1000 = 4000 above and 1000 -
    // 1000 = 0 below.
    EXPECT_EQ(a.rowUpper, 4000);
    EXPECT_EQ(a.rowLower, 0);
    EXPECT_EQ(a.colUpper, 4000);
    EXPECT_EQ(a.colLower, 0);
    ASSERT_EQ(a.colBounds.size(), 2u);
    EXPECT_EQ(a.colBounds[0], 1500);

    // Truncation toward zero, in the values and the integer midpoints.
    const RTDataStatAxes t = axes({-3, -2}, {1499.7, -2.5, 1000, 1001});
    // Columns keep the order they are given in, unsorted. The rows -2 and -3 have the midpoint -5
    // / 2 = -2, where rounding down would give -3, and 1000 and 1001 meet at 1000 instead of
    // 1000.5.
    EXPECT_EQ(t.colLabels[0], "1499");
    EXPECT_EQ(t.colValues[1], -2);
    EXPECT_EQ(t.rowBounds[0], -2.0);
    EXPECT_EQ(t.colBounds[2], 1000.0);
}

TEST(RTDataStatAxes, BinningOfPositions)
{
    const RTDataStatAxes a = axes({100, 200, 300}, {1000, 2000, 3000});
    struct Case
    {
        double x, y;
        int row, col; // -1: out of range
    };
    // A position exactly on an inner bound goes to the higher index: x = 1500 to column 1, the
    // larger rpm, but y = 250 to row 1, the smaller load. The outer edges 4000 and 400 still
    // belong to the table. 1e300 has to be rejected as a double, since converting it to an int is
    // undefined.
    for (const Case& c :
         {Case{1499.9, 100, 2, 0}, Case{1500, 100, 2, 1}, Case{4000, 100, 2, 2}, Case{4001, 100, -1, -1},
          Case{-1, 100, -1, -1}, Case{1000, 251, 0, 0}, Case{1000, 250, 1, 0}, Case{1000, 150, 2, 0},
          Case{1000, 400, 0, 0}, Case{1000, 401, -1, -1}, Case{NaN, 100, -1, -1}, Case{1000, NaN, -1, -1},
          Case{1e300, 100, -1, -1}})
    {
        // The outputs are compared only after a hit, so nothing is promised about their content
        // when locate() returns false.
        unsigned row = 99, col = 99;
        const bool in = a.locate(c.x, c.y, row, col);
        EXPECT_EQ(in, c.row >= 0) << c.x << ", " << c.y;
        if (in)
        {
            EXPECT_EQ(int(row), c.row) << c.x << ", " << c.y;
            EXPECT_EQ(int(col), c.col) << c.x << ", " << c.y;
        }
    }
    // One column or one row: every in-range record goes there.
    const RTDataStatAxes one = axes({100}, {1000});
    unsigned row, col;
    // A single axis value has no neighbour to take a step or a midpoint from, so positions as far
    // away as -5000 and 7000 are accepted.
    ASSERT_TRUE(one.locate(-5000, 7000, row, col));
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(col, 0u);
}

TEST(RTDataStatCells, EveryRecordCountsOnceAndOutliersLeaveTheBand)
{
    // Row 0 stands for 200 and row 1 for 100, so a record at (1000, 100) goes to cell (1, 0), flat
    // index 2.
    const RTDataStatAxes a = axes({100, 200}, {1000, 2000});
    RTDataStatCells cells(2, 2);
    // Cell (1, 0): 10, 10, 10, 50; one filtered record; one out of range whatever its filter.
    for (double v : {10.0, 10.0, 10.0, 50.0})
        cells.insert(a, 1000, 100, v, true);
    cells.insert(a, 1000, 100, 99, false);
    // The range is judged before the filter: this record fails both, yet it raises outOfRange and
    // not a filter count.
    cells.insert(a, 9000, 100, 99, false);
    cells.insert(a, 1000, 100, NaN, true); // a value that is not a number is dropped
    cells.insert(a, 2000, 200, 7, true);   // a single value
    // No model drives these cells, so the test sets the total that infoText() prints.
    cells.recordCount = 8;
    // The mean is 80 / 4 = 20 and the deviation sqrt(1200 / 3) = 20, dividing by n - 1, unlike
    // accset::variance. The band is 0 to 40 and 50 falls outside it. rawMean and rawStdDev keep
    // the figures from before the outlier was removed.
    cells.doOutLierFiltering(1);
    const unsigned i = 1 * 2 + 0;
    EXPECT_DOUBLE_EQ(cells.rawMean.get(i), 20);
    EXPECT_FLOAT_EQ(float(cells.rawStdDev.get(i)), 20);
    EXPECT_EQ(accset::count(*cells.stats.getData(i)), 3u);
    EXPECT_EQ(cells.outliers.get(i), 1);
    // The two are the record that failed the filter and the NaN value; the outlier is counted
    // apart. All 8 records add up: 4 kept, 2 filtered, 1 outlier and 1 out of range.
    EXPECT_EQ(cells.filteredOut.get(i), 2);
    EXPECT_EQ(cells.outOfRange, 1);
    EXPECT_EQ(accset::count(*cells.stats.getData(1)), 1u) << "band [v, v] keeps the single value";
    EXPECT_EQ(accset::count(*cells.stats.getData(0)), 0u);
    // A cell without values reports a mean of 0, not the NaN that 0 / 0 would give.
    EXPECT_EQ(cells.rawMean.get(0), 0);
    EXPECT_EQ(cells.infoText(), "Total: 8\nDropped: 3 (Filter+outliers)\nOut of Range: 1");

    RTDataStatCells all(2, 2);
    for (double v : {10.0, 10.0, 10.0, 50.0})
        all.insert(a, 1000, 100, v, true);
    // A factor of 0 switches the band off. Taken literally it would shrink the band to the mean,
    // 20, and drop all four values.
    all.doOutLierFiltering(0);
    EXPECT_EQ(accset::count(*all.stats.getData(i)), 4u);
}

TEST(RTDataStatModel, CheckOfExpressionAndFilter)
{
    StatWorld w;
    struct Case
    {
        const char* expression;
        const char* filter;
        const char* error; // empty: passes
    };
    // "None" and an empty text both mean that there is no filter, but an empty expression is an
    // error. Unknown names get the same message whether they stand in the expression or in the
    // filter.
    for (const Case& c :
         {Case{"rpm / 10", "None", ""}, Case{"rpm", "", ""}, Case{"rpm", "map > 30", ""},
          Case{"", "None", "Expression is empty"}, Case{"foo * 2", "None", "Variable not found: foo"},
          Case{"rpm * (2", "None", "Invalid expression"}, Case{"rpm", "map > (", "Invalid filter"},
          Case{"rpm", "bar > 1", "Variable not found: bar"}})
    {
        wxString error;
        const bool ok = RTDataStatModel::checkFilterAndExpression(c.expression, c.filter, &w.registry, error);
        EXPECT_EQ(ok, wxString(c.error).empty()) << c.expression << " / " << c.filter;
        EXPECT_EQ(error, c.error) << c.expression << " / " << c.filter;
    }
}

TEST(RTDataStatModel, ProcessDataTruncatesForTheVEWindowAndHandsTheRunOver)
{
    RTDataStatModel model;
    model.setTable(axes({100, 200}, {1000, 2000}), "rpm", "map");
    model.m_truncateValues = true;
    // Until finish() the run belongs to the model: a second begin() is refused and result() stays
    // null, so no half-filled statistics can be read.
    ASSERT_TRUE(model.begin(3));
    EXPECT_FALSE(model.begin(3)) << "a running evaluation keeps its containers";
    EXPECT_EQ(model.result(), nullptr);
    // Truncation goes toward zero, so 97.8 counts as 97 and -3.9 as -3; rounding down would make
    // it -4.
    for (double v : {97.8, -3.9})
    {
        DoubleHash rec;
        rec["rpm"] = 1000;
        rec["map"] = 100;
        // The value of the expression travels in the record itself, under this reserved key, next
        // to the axis names given to setTable().
        rec[LogFilter::expressionValue] = v;
        model.processData(rec, true);
    }
    model.processData(DoubleHash(), true); // missing names count as 0: the lower edges, cell (1, 0)
    model.finish(0);
    ASSERT_TRUE(model.result());
    EXPECT_FALSE(model.running());
    const AccSet& acc = *model.result()->stats.getData(2);
    EXPECT_EQ(accset::count(acc), 3u);
    EXPECT_EQ(accset::max(acc), 97);
    EXPECT_EQ(accset::min(acc), -3);
}

TEST(RTDataStatModel, FixingWritesValidMeansIntoTheInvertedRows)
{
    StatWorld w;
    // Four columns by eight rows at offset 60. Statistics row r is therefore table row 7 - r,
    // which the checks below rely on.
    Symbol* ve = w.array("veTable", 4, 8, 60);
    RTDataStatModel model;
    std::vector<double> y, x;
    for (int i = 0; i < 8; ++i)
        y.push_back(20 + 10 * i);
    for (int i = 0; i < 4; ++i)
        x.push_back(1000 + 1000 * i);
    model.setTable(axes(y, x), "rpm", "map");
    // A run without records leaves an empty result that the test can fill by hand.
    model.begin(0);
    model.finish(0);
    RTDataStatCells& cells = *model.result();
    // Rows 1..2, columns 2..3 valid with means 80, 81, 82, 83; cell (1, 1) has 14 values; (2, 1) spread 5.5;
    // (0, 0) a mean of 300 the byte table cannot hold.
    auto fillCell = [&](int r, int c, std::vector<double> values) {
        for (double v : values)
            accset::add(*cells.stats.getData(r * 4 + c), v, 1);
    };
    double mean = 80;
    for (int r = 1; r <= 2; ++r)
        for (int c = 2; c <= 3; ++c, ++mean)
            fillCell(r, c, std::vector<double>(15, mean));
    // The valid cells hold exactly 15 values, the minimum passed to fixCells(), so that limit is
    // inclusive; this cell is one short.
    fillCell(1, 1, std::vector<double>(14, 50));
    std::vector<double> spread;
    for (int i = 0; i < 20; ++i)
        spread.push_back(i % 2 ? 55 - 5.5 : 55 + 5.5);
    // The values alternate between 49.5 and 60.5. Twenty are enough for the count, so only the
    // spread, above the limit of 5, can keep this cell from being written.
    fillCell(2, 1, spread);
    fillCell(0, 0, std::vector<double>(15, 300));

    std::set<std::pair<int, int>> marked;
    auto isMarked = [&](int r, int c) { return marked.count({r, c}) > 0; };
    // Both corners belong to the selection: 2 rows by 3 columns make the 6 cells reported as
    // selected. The last numbers are the least count and the largest spread.
    RTDataStatFixReport report = model.fixCells(cell{1, 1}, cell{2, 3}, isMarked, 15, 5, ve, &w.st, &w.ecu);
    ASSERT_FALSE(report.refused) << report.error;
    EXPECT_EQ(report.fixed.size(), 4u);
    EXPECT_EQ(report.selected, 6);
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 6, 2), 80);
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 6, 3), 81);
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 5, 2), 82);
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 5, 3), 83);
    EXPECT_EQ(w.st.getDataFromViewerModel(*ve, 5, 3), 83) << "the log copy's configuration too";
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 6, 1), 0) << "14 values";
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 5, 1), 0) << "spread 5.5";

    // Marked cells are not written again.
    for (const cell& c : report.fixed)
        marked.insert({c.row, c.col});
    // The 1 replaces the 80 written before, so a second write to the marked cell would show.
    w.ecu.setModelData(*ve, 6, 2, 1);
    report = model.fixCells(cell{1, 1}, cell{2, 3}, isMarked, 15, 5, ve, &w.st, &w.ecu);
    EXPECT_TRUE(report.fixed.empty());
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 6, 2), 1);

    // Kept to its low byte, 300 would be stored as 44. The mean is counted as unholdable and the
    // cell stays 0.
    report = model.fixCells(cell{0, 0}, cell{0, 0}, isMarked, 15, 5, ve, &w.st, &w.ecu);
    EXPECT_TRUE(report.fixed.empty());
    EXPECT_EQ(report.unholdable, 1);
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*ve, 7, 0), 0) << "300 does not wrap into a byte";

    // Without the ECU's configuration nothing is written; another shape is refused.
    report = model.fixCells(cell{1, 2}, cell{1, 2}, {}, 15, 5, ve, &w.st, nullptr);
    EXPECT_TRUE(report.fixed.empty());
    // Six rows against the eight of the statistics. If it were not refused, row 1 would land in
    // table row 6 - 1 - 1 = 4, the element checked below.
    Symbol* other = w.array("otherTable", 4, 6, 100);
    report = model.fixCells(cell{1, 2}, cell{1, 2}, {}, 15, 5, other, &w.st, &w.ecu);
    EXPECT_TRUE(report.refused);
    EXPECT_EQ(w.ecu.getDataFromViewerModel(*other, 4, 2), 0);
}

TEST(RTDataStatModel, FixingWritesEachElementTypeIntoItsOwnBytesMostSignificantFirst)
{
    struct Case
    {
        const char* type;
        bool isSigned;
        int size;
        double scale;
        double mean;
        std::vector<unsigned char> bytes; ///< the element's bytes after the fix; empty: left as it was
    };
    // Each type is tried on its limits and beyond them. Negative values are stored in two's
    // complement: -5 is 256 - 5 = 0xFB and -300 is 65536 - 300 = 0xFED4. The mean is divided by
    // the scale first, so 123.4 at 0.1 becomes 1234 = 0x04D2.
    const Case cases[] = {
        {"U08", false, 1, 1, 200, {0xC8}},
        {"U08", false, 1, 1, 300, {}},
        {"U08", false, 1, 1, -1, {}},
        {"S08", true, 1, 1, -5, {0xFB}},
        {"S08", true, 1, 1, 127, {0x7F}},
        {"S08", true, 1, 1, -128, {0x80}},
        {"S08", true, 1, 1, 200, {}},
        {"S08", true, 1, 1, -129, {}},
        {"U16", false, 2, 1, 300, {0x01, 0x2C}},
        {"U16", false, 2, 1, 65535, {0xFF, 0xFF}},
        {"U16", false, 2, 0.1, 123.4, {0x04, 0xD2}},
        {"U16", false, 2, 1, -1, {}},
        {"U16", false, 2, 1, 70000, {}},
        {"S16", true, 2, 1, -300, {0xFE, 0xD4}},
        {"S16", true, 2, 1, 1000, {0x03, 0xE8}},
        {"S16", true, 2, 1, -32768, {0x80, 0x00}},
        {"S16", true, 2, 0.5, -0.5, {0xFF, 0xFF}},
        {"S16", true, 2, 1, 40000, {}},
    };
    constexpr int tableOffset = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s scale %g mean %g", c.type, c.scale, c.mean));
        StatWorld w;
        // A 2 x 2 table of the element type, as the description's "array, <type>" line gives it.
        Symbol* table = w.array("wideTable", 2, 2, tableOffset, c.scale);
        // The element size has to be set before anything is written, because it decides where each
        // element begins.
        table->setType(c.isSigned, c.size, false);
        unsigned char* page = w.ecuModel->getRawBuffer(1);
        ASSERT_NE(page, nullptr);
        // The marker covers the table and four bytes on either side. None of the expected bytes is
        // 0xAA, so a write that is missing, misplaced or too wide shows up.
        std::fill(page + tableOffset - 4, page + tableOffset + 4 * c.size + 4, 0xAA);
        const std::vector<unsigned char> before(page, page + 128);

        RTDataStatModel model;
        model.setTable(axes({100, 200}, {1000, 2000}), "rpm", "map");
        model.begin(0);
        model.finish(0);
        // Statistics row 0 is the table's last row: cell (0, 1) lands in element 1 x 2 + 1.
        for (int i = 0; i < 15; ++i)
            accset::add(*model.result()->stats.getData(1), c.mean, 1);
        // The empty predicate marks no cell, and the log copy's configuration may be null: the
        // ECU's alone is enough for a fix.
        const RTDataStatFixReport report =
            model.fixCells(cell{0, 1}, cell{0, 1}, {}, 15, 5, table, nullptr, &w.ecu);
        ASSERT_FALSE(report.refused) << report.error;

        std::vector<unsigned char> expected = before;
        // Element 3 begins at byte 63 for one-byte types and at byte 66 for two-byte types.
        const int at = tableOffset + 3 * c.size;
        if (c.bytes.empty())
        {
            EXPECT_TRUE(report.fixed.empty());
            EXPECT_EQ(report.unholdable, 1) << "a mean beyond the type is left out, not clamped";
        }
        else
        {
            ASSERT_EQ(report.fixed.size(), 1u);
            std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + at);
            EXPECT_NEAR(w.ecu.getDataFromViewerModel(*table, 1, 1), c.mean, 1e-9)
                << "the page's bytes read back as the mean";
        }
        // Only the element's bytes changed: its neighbours and the bytes around the table are as they were.
        EXPECT_EQ(std::vector<unsigned char>(page, page + 128), expected);
    }
}

TEST(RTDataStatModel, VERatioOfTruncatedMeansOverTheTable)
{
    StatWorld w;
    Symbol* ve = w.array("veTable", 2, 2, 60, 0.5);
    RTDataStatModel model;
    model.setTable(axes({100, 200}, {1000, 2000}), "rpm", "map");
    model.begin(0);
    model.finish(0);
    RTDataStatCells& cells = *model.result();
    for (int i = 0; i < 3; ++i)
    {
        // The mean 97.8 is cut to 97 before the ratio is taken: (97 - 90) / 90 is 7.78 percent,
        // where 97.8 would give 8.67.
        accset::add(*cells.stats.getData(0), 97.8, 1); // row 0 is ECU row 1
        accset::add(*cells.stats.getData(3), 97.8, 1);
    }
    accset::add(*cells.stats.getData(2), 50, 1);
    w.image.setModelData(*ve, 1, 0, 90);
    // Table values are cut as well: 100.6 counts as 100, which makes the ratio exactly -3 percent.
    w.image.setModelData(*ve, 0, 1, 100.6);
    std::unique_ptr<AccSetMatrix> ratio = model.ratioStats(ve, &w.st);
    ASSERT_TRUE(ratio);
    // The ratio cell keeps the count of its source cell but has no spread, as each of its values
    // is the same ratio.
    EXPECT_EQ(accset::count(*ratio->getData(0)), 3u);
    EXPECT_NEAR(accset::mean(*ratio->getData(0)), 7.78, 0.005);
    EXPECT_EQ(accset::spread(*ratio->getData(0)), 0);
    EXPECT_NEAR(accset::mean(*ratio->getData(3)), -3.0, 1e-9);
    EXPECT_EQ(accset::count(*ratio->getData(2)), 0u) << "a table value of 0 gives no ratio";
}

TEST(RTDataStatModel, AnEvaluationOverARealHistory)
{
    StatWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    auto add = [&](int n, double rpm, double map, double throttle) {
        for (int i = 0; i < n; ++i)
            history.process(w.record({{"rpm", rpm}, {"map", map}, {"throttle", throttle}}), -1);
    };
    // With these axes rpm may run from 0 to 3000. Of the 11 records, 5 reach cell (1, 0), 1 fails
    // the filter there, 2 at 5000 rpm are out of range and 3 reach cell (0, 1).
    add(5, 1000, 30, 50);
    add(1, 1000, 30, 95);
    add(2, 5000, 30, 50);
    add(3, 2000, 60, 20);
    w.watch({"rpm", "map", "throttle"});

    RTDataStatModel model;
    model.setTable(axes({30, 60}, {1000, 2000}), "rpm", "map");
    model.m_expression = "throttle";
    model.m_filter = "throttle < 90";
    ASSERT_TRUE(model.begin(11));
    history.registerLogFilter(&model);
    // Both ends are included, so 0 to 10 covers the 11 records announced to begin(). The model has
    // to be registered before this call to receive them, and finish() comes after it.
    history.processFilter(0, 10);
    history.unregisterLogFilter(&model);
    // Each cell holds equal values, so the deviation is 0 and the band of 2 deviations removes
    // none of them.
    model.finish(2);
    const RTDataStatCells& cells = *model.result();
    EXPECT_EQ(accset::count(*cells.stats.getData(2)), 5u);
    EXPECT_DOUBLE_EQ(accset::mean(*cells.stats.getData(2)), 50);
    EXPECT_EQ(cells.filteredOut.get(2), 1);
    EXPECT_EQ(accset::count(*cells.stats.getData(1)), 3u);
    EXPECT_DOUBLE_EQ(accset::mean(*cells.stats.getData(1)), 20);
    EXPECT_EQ(cells.outOfRange, 2);
    EXPECT_EQ(cells.infoText(), "Total: 11\nDropped: 1 (Filter+outliers)\nOut of Range: 2");
}

TEST(RTDataStatModel, AnEvaluationOverALogFileWithChosenValues)
{
    StatWorld w;
    std::vector<std::map<wxString, double>> records;
    // The throttle runs from 40 to 45, which makes the mean of the first cell 255 / 6 = 42.5.
    for (int i = 0; i < 6; ++i)
        records.push_back({{"rpm", 1000}, {"map", 30}, {"throttle", 40.0 + i}});
    for (int i = 0; i < 4; ++i)
        records.push_back({{"rpm", 2000}, {"map", 60}, {"throttle", 10}});
    const wxString log = w.recordsLog("chosen.quorlog", records);
    ASSERT_FALSE(log.empty());
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(log));
    ASSERT_EQ(history.getHistoryCount(1), 10u);
    w.watch({"rpm", "map", "throttle"});

    RTDataStatModel model;
    model.setTable(axes({30, 60}, {1000, 2000}), "rpm", "map");
    // No filter is set in this run, and all ten records are counted.
    model.m_expression = "throttle";
    ASSERT_TRUE(model.begin(10));
    history.registerLogFilter(&model);
    history.processFilter(0, 9);
    history.unregisterLogFilter(&model);
    model.finish(0);
    EXPECT_EQ(accset::count(*model.result()->stats.getData(2)), 6u);
    EXPECT_DOUBLE_EQ(accset::mean(*model.result()->stats.getData(2)), 42.5);
    EXPECT_EQ(accset::count(*model.result()->stats.getData(1)), 4u);
}
