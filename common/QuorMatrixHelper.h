// Operations on QuorMatrix tables: log dumps, byte/value conversions, lambda conversion, curve and table
// lookup by interpolation, block and row/column filling, resampling onto new axes and copying into a size.
#pragma once
#include "common/QuorMatrix.h"

#include <wx/string.h>

/// An inclusive block of cells.
struct MatrixSelection
{
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;
};

class QuorMatrixHelper
{
public:
    virtual ~QuorMatrixHelper() = default;

    static void print(QuorMatrix<unsigned char> const& table);
    static void print(QuorMatrix<int> const& table);
    static void print(QuorMatrix<double> const& table);
    /// The dump text that print writes to the log.
    static wxString dump(QuorMatrix<unsigned char> const& table);
    static wxString dump(QuorMatrix<int> const& table);
    static wxString dump(QuorMatrix<double> const& table);

    /// out = (raw + translate) x scale per cell; false (out untouched) when the shapes differ.
    static bool convert(QuorMatrix<unsigned char> const& raw, QuorMatrix<double>& out, double scale,
                        double translate);
    /// out = the formula's value with x = raw per cell (0 where it cannot be computed).
    static bool convert(QuorMatrix<unsigned char> const& raw, QuorMatrix<double>& out,
                        wxString const& formula);
    /// raw = value / scale - translate, rounded to the nearest step and clamped to 0..255.
    static bool convert(QuorMatrix<double> const& value, QuorMatrix<unsigned char>& raw, double scale,
                        double translate);
    static bool convert(QuorMatrix<int> const& in, QuorMatrix<double>& out);
    /// One value to its byte: truncated to its step after a few ulps of tolerance, clamped to 0..255, NaN 0.
    static unsigned char toByte(double value, double scale, double translate);
    static bool convertLambda(QuorMatrix<unsigned char>& table);

    /// The breakpoint at or below x (clamped to the axis ends) and its position.
    static double getLeftNeighbour(double x, QuorMatrix<double> const& axis, int& index);
    /// The breakpoint at or above x (clamped to the axis ends) and its position.
    static double getRightNeighbour(double x, QuorMatrix<double> const& axis, int& index);

    /// The curve's value at x, linear between the enclosing breakpoints, the end values outside.
    static double interpolate(QuorMatrix<double> const& values, QuorMatrix<double> const& axis, double x);
    /// The table's value at (x, y), bilinear between the enclosing cells, the edge values outside.
    static double interpolate3D(QuorMatrix<double> const& xAxis, QuorMatrix<double> const& yAxis,
                                QuorMatrix<double> const& table, double x, double y);
    /// Fills the selected block from its four corners.
    static void interpolate(QuorMatrix<double>* table, QuorMatrix<double> const& yAxis,
                            QuorMatrix<double> const& xAxis, MatrixSelection const& selection);
    static void interpolate_row(QuorMatrix<double>* table, QuorMatrix<int> const& rowAxis, unsigned row);
    static void interpolate_col(QuorMatrix<double>* table, QuorMatrix<int> const& colAxis, unsigned col);
    /// As above, for an axis whose bins keep fractions.
    static void interpolate_row(QuorMatrix<double>* table, QuorMatrix<double> const& rowAxis, unsigned row);
    static void interpolate_col(QuorMatrix<double>* table, QuorMatrix<double> const& colAxis, unsigned col);

    static bool resample1D(QuorMatrix<double> const& oldAxis, QuorMatrix<double> const& newAxis,
                           QuorMatrix<double>* values);
    static bool resample2D(QuorMatrix<double> const& oldColAxis, QuorMatrix<double> const& oldRowAxis,
                           QuorMatrix<double> const& newColAxis, QuorMatrix<double> const& newRowAxis,
                           QuorMatrix<double>* table);
    static bool resample1D(QuorMatrix<unsigned char> const& oldAxis, QuorMatrix<unsigned char> const& newAxis,
                           QuorMatrix<unsigned char>* values);
    static bool resample2D(QuorMatrix<unsigned char> const& oldColAxis,
                           QuorMatrix<unsigned char> const& oldRowAxis,
                           QuorMatrix<unsigned char> const& newColAxis,
                           QuorMatrix<unsigned char> const& newRowAxis, QuorMatrix<unsigned char>* table);

    /// Copies a table into the target's size: by linear position when the cell counts match, cell by
    /// cell when the target is larger, sampled down when it is smaller.
    template <class T> static bool resize(QuorMatrix<T> const& source, QuorMatrix<T>& target)
    {
        const unsigned s = source.size();
        const unsigned d = target.size();
        if (s == d)
        {
            for (unsigned i = 0; i < s; ++i)
            {
                target.set(i, source.get(i));
            }
        }
        else if (s < d)
        {
            for (unsigned r = 0; r < source.getRowCount(); ++r)
            {
                for (unsigned c = 0; c < source.getColCount(); ++c)
                {
                    target.set(r, c, source.get(r, c));
                }
            }
        }
        else
        {
            const unsigned sr = source.getRowCount(), sc = source.getColCount();
            const unsigned tr = target.getRowCount(), tc = target.getColCount();
            const double rowStep = double(sr) / tr;
            const double colStep = double(sc) / tc;
            for (unsigned i = 0; i < tr; ++i)
            {
                unsigned r = (i == tr - 1) ? sr - 1 : unsigned(i * rowStep);
                for (unsigned j = 0; j < tc; ++j)
                {
                    unsigned c = (j == tc - 1) ? sc - 1 : unsigned(j * colStep);
                    target.set(i, j, source.get(r, c));
                }
            }
        }
        return true;
    }
};
