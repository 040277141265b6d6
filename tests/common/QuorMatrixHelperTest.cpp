// Matrix algorithms: curve and table lookup, conversions (rounded to the nearest byte), lambda
// conversion, block and row filling, resampling and copying into a size.
#include "common/QuorMatrixHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
template <class T> QuorMatrix<T> make(unsigned rows, std::vector<T> cells)
{
    QuorMatrix<T> m(rows, unsigned(cells.size()) / rows, T());
    for (unsigned i = 0; i < cells.size(); ++i)
    {
        m.set(i, cells[i]);
    }
    return m;
}

template <class T> std::vector<double> cells(const QuorMatrix<T>& m)
{
    std::vector<double> out;
    for (unsigned i = 0; i < m.size(); ++i)
    {
        out.push_back(double(m.get(i)));
    }
    return out;
}
} // namespace

TEST(QuorMatrixHelper, CurveAndTableLookup)
{
    const QuorMatrix<double> axis = make<double>(1, {0, 10, 20});
    const QuorMatrix<double> values = make<double>(1, {0, 100, 400});
    const struct
    {
        double x, expected;
    } curve[] = {{5, 50}, {15, 250}, {10, 100}, {-3, 0}, {99, 400}, {0, 0}, {20, 400}};
    for (const auto& c : curve)
    {
        EXPECT_DOUBLE_EQ(QuorMatrixHelper::interpolate(values, axis, c.x), c.expected) << c.x;
    }
    int index = -1;
    EXPECT_EQ(QuorMatrixHelper::getLeftNeighbour(12, axis, index), 10);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(QuorMatrixHelper::getRightNeighbour(12, axis, index), 20);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(QuorMatrixHelper::getRightNeighbour(-1, axis, index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(QuorMatrixHelper::getLeftNeighbour(NAN, axis, index), 0) << "no bracketing pair";

    const QuorMatrix<double> xAxis = make<double>(1, {0, 10, 20});
    const QuorMatrix<double> yAxis = make<double>(1, {0, 100});
    const QuorMatrix<double> table = make<double>(2, {1, 2, 3, 4, 5, 6});
    EXPECT_DOUBLE_EQ(QuorMatrixHelper::interpolate3D(xAxis, yAxis, table, 99, 999), 6);
    EXPECT_DOUBLE_EQ(QuorMatrixHelper::interpolate3D(xAxis, yAxis, table, -5, -5), 1);
    EXPECT_DOUBLE_EQ(QuorMatrixHelper::interpolate3D(xAxis, yAxis, table, 15, 50), 4);
    EXPECT_DOUBLE_EQ(QuorMatrixHelper::interpolate3D(xAxis, yAxis, table, 10, 100), 5);
}

TEST(QuorMatrixHelper, ConversionsTruncateToTheStepBelow)
{
    // Value to byte truncates (10.4 at 0.5 is 20.8 and gives 20), after forgiving the few ulps by which
    // a quotient such as 0.3 / 0.1 = 2.9999999999999996 misses its step.
    const struct
    {
        double value, scale, translate;
        int expected;
    } toByte[] = {{0.3, 0.1, 0, 3},      {0.7, 0.1, 0, 7},    {1.15, 0.05, 0, 23},  {0.29, 0.1, 0, 2},
                  {2.9999, 1, 0, 2},     {10.0, 0.5, 0, 20},  {10.4, 0.5, 0, 20},   {10.1, 0.5, 0, 20},
                  {127.4, 0.5, 0, 254},  {-0.3, 0.5, 0, 0},   {200.0, 0.5, 0, 255}, {127.6, 0.5, 0, 255},
                  {2.5, 1, -10, 12},     {NAN, 1, 0, 0},      {1e300, 1, 0, 255},   {-1e300, 1, 0, 0},
                  {INFINITY, 1, 0, 255}, {-INFINITY, 1, 0, 0}};
    for (const auto& c : toByte)
    {
        QuorMatrix<double> value = make<double>(1, {c.value});
        QuorMatrix<unsigned char> raw(1, 1, 7);
        ASSERT_TRUE(QuorMatrixHelper::convert(value, raw, c.scale, c.translate));
        EXPECT_EQ(int(raw.get(0u)), c.expected) << c.value << " at " << c.scale;
        EXPECT_TRUE(raw.isSet(0));
    }

    QuorMatrix<unsigned char> raw = make<unsigned char>(1, {30, 0});
    QuorMatrix<double> out(1, 2, 0.0);
    ASSERT_TRUE(QuorMatrixHelper::convert(raw, out, 0.5, -10));
    EXPECT_EQ(cells(out), (std::vector<double>{10, -5}));

    QuorMatrix<double> wrongShape(2, 1, 9.0);
    EXPECT_FALSE(QuorMatrixHelper::convert(raw, wrongShape, 1, 0));
    EXPECT_EQ(cells(wrongShape), (std::vector<double>{9, 9}));

    ASSERT_TRUE(QuorMatrixHelper::convert(raw, out, wxString("x * 2 + 1")));
    EXPECT_EQ(cells(out), (std::vector<double>{61, 1}));
    ASSERT_TRUE(QuorMatrixHelper::convert(raw, out, wxString("x * (2")));
    EXPECT_EQ(cells(out), (std::vector<double>{0, 0}));

    QuorMatrix<int> ints = make<int>(1, {-3, 4});
    ASSERT_TRUE(QuorMatrixHelper::convert(ints, out));
    EXPECT_EQ(cells(out), (std::vector<double>{-3, 4}));

    QuorMatrix<unsigned char> lambda = make<unsigned char>(1, {0, 55, 255});
    EXPECT_TRUE(QuorMatrixHelper::convertLambda(lambda));
    EXPECT_EQ(cells(lambda), (std::vector<double>{255, 184, 71}));
}

TEST(QuorMatrixHelper, BlockRowAndColumnFilling)
{
    QuorMatrix<double> table = make<double>(3, {0, 9, 20, 9, 9, 9, 20, 9, 40});
    const QuorMatrix<double> axis = make<double>(1, {0, 1, 2});
    MatrixSelection all{0, 0, 2, 2};
    QuorMatrixHelper::interpolate(&table, axis, axis, all);
    EXPECT_EQ(cells(table), (std::vector<double>{0, 10, 20, 10, 20, 30, 20, 30, 40}));

    QuorMatrix<double> untouched = make<double>(3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    MatrixSelection reversed{2, 0, 0, 2};
    QuorMatrixHelper::interpolate(&untouched, axis, axis, reversed);
    QuorMatrixHelper::interpolate(&untouched, make<double>(1, {0, 1}), axis, all);
    EXPECT_EQ(cells(untouched), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    QuorMatrix<double> rows = make<double>(3, {0, 100, 99, 99, 20, 300});
    const QuorMatrix<int> rowAxis = make<int>(1, {0, 5, 10});
    QuorMatrixHelper::interpolate_row(&rows, rowAxis, 0);
    QuorMatrixHelper::interpolate_row(&rows, rowAxis, 2);
    EXPECT_EQ(cells(rows), (std::vector<double>{0, 100, 99, 99, 20, 300}));
    QuorMatrixHelper::interpolate_row(&rows, rowAxis, 1);
    EXPECT_EQ(cells(rows), (std::vector<double>{0, 100, 10, 200, 20, 300}));

    QuorMatrix<double> cols = make<double>(1, {0, 99, 20});
    QuorMatrixHelper::interpolate_col(&cols, make<int>(1, {0, 15, 20}), 1);
    EXPECT_EQ(cells(cols), (std::vector<double>{0, 15, 20}));
}

TEST(QuorMatrixHelper, Resampling)
{
    QuorMatrix<double> curve = make<double>(1, {0, 10});
    ASSERT_TRUE(
        QuorMatrixHelper::resample1D(make<double>(1, {0, 10}), make<double>(1, {-5, 0, 5, 10, 15}), &curve));
    EXPECT_EQ(curve.getRowCount(), 1u);
    EXPECT_EQ(cells(curve), (std::vector<double>{0, 0, 5, 10, 10}));

    // value = x + y on the old grid, so every new point must be x + y again inside the old axes.
    QuorMatrix<double> table = make<double>(2, {0, 10, 100, 110});
    const QuorMatrix<double> oldCols = make<double>(1, {0, 10});
    const QuorMatrix<double> oldRows = make<double>(1, {0, 100});
    ASSERT_TRUE(QuorMatrixHelper::resample2D(oldCols, oldRows, make<double>(1, {0, 5, 10}),
                                             make<double>(1, {0, 50, 100, 200}), &table));
    EXPECT_EQ(table.getRowCount(), 4u);
    EXPECT_EQ(table.getColCount(), 3u);
    EXPECT_EQ(cells(table), (std::vector<double>{0, 5, 10, 50, 55, 60, 100, 105, 110, 100, 105, 110}));

    QuorMatrix<unsigned char> bytes = make<unsigned char>(1, {0, 9});
    ASSERT_TRUE(QuorMatrixHelper::resample1D(make<unsigned char>(1, {0, 10}),
                                             make<unsigned char>(1, {0, 5, 10}), &bytes));
    EXPECT_EQ(cells(bytes), (std::vector<double>{0, 4, 9})) << "4.5 truncates to 4";

    QuorMatrix<unsigned char> byteTable = make<unsigned char>(2, {0, 10, 100, 110});
    ASSERT_TRUE(QuorMatrixHelper::resample2D(
        make<unsigned char>(1, {0, 10}), make<unsigned char>(1, {0, 100}), make<unsigned char>(1, {0, 5, 10}),
        make<unsigned char>(1, {0, 100}), &byteTable));
    EXPECT_EQ(byteTable.getRowCount(), 2u);
    EXPECT_EQ(cells(byteTable), (std::vector<double>{0, 5, 10, 100, 105, 110}));
}

TEST(QuorMatrixHelper, ResizeIntoATargetSize)
{
    std::vector<double> sixteen;
    for (int i = 0; i < 16; ++i)
    {
        sixteen.push_back(i);
    }
    const QuorMatrix<double> source = make<double>(4, sixteen);

    QuorMatrix<double> small(2, 2, -1.0);
    EXPECT_TRUE(QuorMatrixHelper::resize(source, small));
    EXPECT_EQ(cells(small), (std::vector<double>{0, 3, 12, 15}));

    QuorMatrix<double> flat(2, 8, -1.0);
    EXPECT_TRUE(QuorMatrixHelper::resize(source, flat));
    EXPECT_EQ(cells(flat), sixteen);

    QuorMatrix<double> large(3, 3, -1.0);
    EXPECT_TRUE(QuorMatrixHelper::resize(make<double>(2, {1, 2, 3, 4}), large));
    EXPECT_EQ(cells(large), (std::vector<double>{1, 2, -1, 3, 4, -1, -1, -1, -1}));
}

TEST(QuorMatrixHelper, Dumps)
{
    EXPECT_EQ(QuorMatrixHelper::dump(make<unsigned char>(1, {10, 255})),
              "QuorMatrix<uint8_t>[1][2] dump\n\t\t0A FF\n");
    EXPECT_EQ(QuorMatrixHelper::dump(make<double>(1, {1.5, -2})),
              "QuorMatrix<double>[1][2] dump\n\t\t 1.50 -2.00\n");
    EXPECT_EQ(QuorMatrixHelper::dump(make<int>(2, {7, 8})),
              "QuorMatrix<int>[2][1] dump\n\t    7 \n\t    8 \n");
}
