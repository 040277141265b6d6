#include "common/QuorMatrixHelper.h"

#include "common/Logger.h"
#include "common/Math.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
template <class T> bool sameShape(QuorMatrix<T> const& a, QuorMatrix<unsigned char> const& b)
{
    return a.getRowCount() == b.getRowCount() && a.getColCount() == b.getColCount();
}

QuorMatrix<double> toDouble(QuorMatrix<unsigned char> const& raw)
{
    QuorMatrix<double> out(raw.getRowCount(), raw.getColCount(), 0.0);
    QuorMatrixHelper::convert(raw, out, 1.0, 0.0);
    return out;
}

/// Clamped interpolation between two neighbours found on an axis: one position means one value.
double between(double xL, double yL, int iL, double xR, double yR, int iR, double x)
{
    return iL == iR ? yL : Math::linearInterpolation2D(xL, yL, xR, yR, x);
}
} // namespace

wxString QuorMatrixHelper::dump(QuorMatrix<unsigned char> const& table)
{
    wxString text = wxString::Format("QuorMatrix<uint8_t>[%d][%d] dump\n", int(table.getRowCount()),
                                     int(table.getColCount()));
    for (unsigned r = 0; r < table.getRowCount(); ++r)
    {
        text += "\t\t";
        for (unsigned c = 0; c < table.getColCount(); ++c)
        {
            text += wxString::Format(c ? " %02X" : "%02X", unsigned(table.get(r, c)));
        }
        text += "\n";
    }
    return text;
}

wxString QuorMatrixHelper::dump(QuorMatrix<int> const& table)
{
    wxString text = wxString::Format("QuorMatrix<int>[%d][%d] dump\n", int(table.getRowCount()),
                                     int(table.getColCount()));
    for (unsigned r = 0; r < table.getRowCount(); ++r)
    {
        text += "\t";
        for (unsigned c = 0; c < table.getColCount(); ++c)
        {
            text += wxString::Format("%5d ", table.get(r, c));
        }
        text += "\n";
    }
    return text;
}

wxString QuorMatrixHelper::dump(QuorMatrix<double> const& table)
{
    wxString text = wxString::Format("QuorMatrix<double>[%d][%d] dump\n", int(table.getRowCount()),
                                     int(table.getColCount()));
    for (unsigned r = 0; r < table.getRowCount(); ++r)
    {
        text += "\t\t";
        for (unsigned c = 0; c < table.getColCount(); ++c)
        {
            text += wxString::Format(c ? " %5.2f" : "%5.2f", table.get(r, c));
        }
        text += "\n";
    }
    return text;
}

void QuorMatrixHelper::print(QuorMatrix<unsigned char> const& table)
{
    Logger::log(LOG_MESSAGE, dump(table));
}

void QuorMatrixHelper::print(QuorMatrix<int> const& table)
{
    Logger::log(LOG_MESSAGE, dump(table));
}

void QuorMatrixHelper::print(QuorMatrix<double> const& table)
{
    Logger::log(LOG_MESSAGE, dump(table));
}

bool QuorMatrixHelper::convert(QuorMatrix<unsigned char> const& raw, QuorMatrix<double>& out, double scale,
                               double translate)
{
    if (!sameShape(out, raw))
    {
        return false;
    }
    for (unsigned i = 0; i < raw.size(); ++i)
    {
        out.set(i, (double(raw.get(i)) + translate) * scale);
    }
    return true;
}

bool QuorMatrixHelper::convert(QuorMatrix<unsigned char> const& raw, QuorMatrix<double>& out,
                               wxString const& formula)
{
    if (!sameShape(out, raw))
    {
        return false;
    }
    RPNParser parser;
    VariableDataDH variables;
    parser.setVariableData(&variables);
    for (unsigned i = 0; i < raw.size(); ++i)
    {
        variables.addValue("x", raw.get(i));
        out.set(i, parser.calculate(formula));
    }
    return true;
}

unsigned char QuorMatrixHelper::toByte(double value, double scale, double translate)
{
    const double steps = value / scale;
    const double g = steps - translate;
    if (std::isnan(g) || g < 0)
    {
        return 0;
    }
    if (g >= 255)
    {
        return 255;
    }
    // Truncated toward zero, as stored configurations and the ECU count raw steps; the nearest integer
    // is not taken. A few units in the last place are forgiven first: 0.3 at a step of 0.1 is
    // 2.9999999999999996 in doubles and is still the third step.
    const double tolerance =
        4 * std::numeric_limits<double>::epsilon() * std::max({std::fabs(steps), std::fabs(translate), 1.0});
    return static_cast<unsigned char>(std::min(255.0, std::floor(g + tolerance)));
}

bool QuorMatrixHelper::convert(QuorMatrix<double> const& value, QuorMatrix<unsigned char>& raw, double scale,
                               double translate)
{
    if (!sameShape(value, raw))
    {
        return false;
    }
    for (unsigned i = 0; i < value.size(); ++i)
    {
        raw.set(i, toByte(value.get(i), scale, translate));
    }
    return true;
}

bool QuorMatrixHelper::convert(QuorMatrix<int> const& in, QuorMatrix<double>& out)
{
    if (in.getRowCount() != out.getRowCount() || in.getColCount() != out.getColCount())
    {
        return false;
    }
    for (unsigned i = 0; i < in.size(); ++i)
    {
        out.set(i, double(in.get(i)));
    }
    return true;
}

bool QuorMatrixHelper::convertLambda(QuorMatrix<unsigned char>& table)
{
    for (unsigned i = 0; i < table.size(); ++i)
    {
        double v = 65535.0 / (double(table.get(i)) + 200.0) - 73.0 + 0.55;
        table.set(i, static_cast<unsigned char>(int(v)));
    }
    return true;
}

namespace {

// The breakpoint of `axis` at or next to x: an exact match, else the edge breakpoint outside the
// range, else the left or right end of the pair that brackets x.
double neighbour(double x, QuorMatrix<double> const& axis, int& index, bool right)
{
    const unsigned n = axis.size();
    for (unsigned k = 0; k < n; ++k)
    {
        if (axis.get(k) == x)
        {
            index = int(k);
            return x;
        }
    }
    if (x < axis.get(0u))
    {
        index = 0;
        return axis.get(0u);
    }
    if (x > axis.get(n - 1))
    {
        index = int(n - 1);
        return axis.get(n - 1);
    }
    for (unsigned k = 0; k + 1 < n; ++k)
    {
        if (axis.get(k) < x && x < axis.get(k + 1))
        {
            index = int(right ? k + 1 : k);
            return axis.get(unsigned(index));
        }
    }
    // Not ascending, or x is NaN: no bracketing pair, so hold at the first breakpoint.
    index = 0;
    return axis.get(0u);
}

} // namespace

double QuorMatrixHelper::getLeftNeighbour(double x, QuorMatrix<double> const& axis, int& index)
{
    return neighbour(x, axis, index, false);
}

double QuorMatrixHelper::getRightNeighbour(double x, QuorMatrix<double> const& axis, int& index)
{
    return neighbour(x, axis, index, true);
}

double QuorMatrixHelper::interpolate(QuorMatrix<double> const& values, QuorMatrix<double> const& axis,
                                     double x)
{
    int iL = 0, iR = 0;
    double xL = getLeftNeighbour(x, axis, iL);
    double xR = getRightNeighbour(x, axis, iR);
    return between(xL, values.get(unsigned(iL)), iL, xR, values.get(unsigned(iR)), iR, x);
}

double QuorMatrixHelper::interpolate3D(QuorMatrix<double> const& xAxis, QuorMatrix<double> const& yAxis,
                                       QuorMatrix<double> const& table, double x, double y)
{
    auto position = [](double v, QuorMatrix<double> const& axis) {
        const unsigned last = axis.getColCount() - 1;
        if (v > axis.get(0, last))
        {
            return last;
        }
        int index = 0;
        getRightNeighbour(v, axis, index);
        return unsigned(index);
    };
    const unsigned ix = position(x, xAxis);
    const unsigned iy = position(y, yAxis);
    const unsigned x0 = ix ? ix - 1 : 0;
    const unsigned y0 = iy ? iy - 1 : 0;
    Math::Point3D a{xAxis.get(x0), yAxis.get(y0), table.get(y0, x0)};
    Math::Point3D b{xAxis.get(ix), yAxis.get(y0), table.get(y0, ix)};
    Math::Point3D c{xAxis.get(x0), yAxis.get(iy), table.get(iy, x0)};
    Math::Point3D d{xAxis.get(ix), yAxis.get(iy), table.get(iy, ix)};
    return Math::linearInterpolation3D(a, b, c, d, x, y);
}

void QuorMatrixHelper::interpolate(QuorMatrix<double>* table, QuorMatrix<double> const& yAxis,
                                   QuorMatrix<double> const& xAxis, MatrixSelection const& selection)
{
    if (!table || yAxis.size() < table->getRowCount() || xAxis.size() < table->getColCount() ||
        selection.row2 < selection.row1 || selection.row1 < 0 || selection.col1 < 0)
    {
        return;
    }
    const unsigned r1 = unsigned(selection.row1), r2 = unsigned(selection.row2);
    const unsigned c1 = unsigned(selection.col1);
    const int c2s = selection.col2;
    if (c2s < selection.col1)
    {
        return;
    }
    const unsigned c2 = unsigned(c2s);
    Math::Point3D a{xAxis.get(c1), yAxis.get(r1), table->get(r1, c1)};
    Math::Point3D b{xAxis.get(c2), yAxis.get(r1), table->get(r1, c2)};
    Math::Point3D c{xAxis.get(c1), yAxis.get(r2), table->get(r2, c1)};
    Math::Point3D d{xAxis.get(c2), yAxis.get(r2), table->get(r2, c2)};
    for (unsigned r = r1; r <= r2; ++r)
    {
        for (unsigned col = c1; col <= c2; ++col)
        {
            Math::Point3D p{xAxis.get(col), yAxis.get(r), 0.0};
            if (Math::linearInterpolation3D(a, b, c, d, p))
            {
                table->set(r, col, p.z);
            }
        }
    }
}

namespace {
template <typename Bin>
void interpolateRow(QuorMatrix<double>* table, QuorMatrix<Bin> const& rowAxis, unsigned row)
{
    if (!table || row == 0 || row > rowAxis.getColCount() || row > table->getRowCount() ||
        row == table->getRowCount() - 1)
    {
        return;
    }
    const double a = rowAxis.get(row - 1), m = rowAxis.get(row), b = rowAxis.get(row + 1);
    for (unsigned c = 0; c < table->getColCount(); ++c)
    {
        wxRealPoint p(m, 0.0);
        if (Math::linearInterpolation2D(wxRealPoint(a, table->get(row - 1, c)),
                                        wxRealPoint(b, table->get(row + 1, c)), p))
        {
            table->set(row, c, p.y);
        }
    }
}

template <typename Bin>
void interpolateCol(QuorMatrix<double>* table, QuorMatrix<Bin> const& colAxis, unsigned col)
{
    if (!table || col == 0 || col > colAxis.getColCount() || col > table->getColCount() ||
        col == table->getColCount() - 1)
    {
        return;
    }
    const double a = colAxis.get(col - 1), m = colAxis.get(col), b = colAxis.get(col + 1);
    for (unsigned r = 0; r < table->getRowCount(); ++r)
    {
        wxRealPoint p(m, 0.0);
        if (Math::linearInterpolation2D(wxRealPoint(a, table->get(r, col - 1)),
                                        wxRealPoint(b, table->get(r, col + 1)), p))
        {
            table->set(r, col, p.y);
        }
    }
}

} // namespace

void QuorMatrixHelper::interpolate_row(QuorMatrix<double>* table, QuorMatrix<int> const& rowAxis,
                                       unsigned row)
{
    interpolateRow(table, rowAxis, row);
}

void QuorMatrixHelper::interpolate_col(QuorMatrix<double>* table, QuorMatrix<int> const& colAxis,
                                       unsigned col)
{
    interpolateCol(table, colAxis, col);
}

void QuorMatrixHelper::interpolate_row(QuorMatrix<double>* table, QuorMatrix<double> const& rowAxis,
                                       unsigned row)
{
    interpolateRow(table, rowAxis, row);
}

void QuorMatrixHelper::interpolate_col(QuorMatrix<double>* table, QuorMatrix<double> const& colAxis,
                                       unsigned col)
{
    interpolateCol(table, colAxis, col);
}

bool QuorMatrixHelper::resample1D(QuorMatrix<double> const& oldAxis, QuorMatrix<double> const& newAxis,
                                  QuorMatrix<double>* values)
{
    if (!values)
    {
        return true;
    }
    const QuorMatrix<double> old(*values);
    values->init(1, newAxis.size(), 0.0);
    for (unsigned j = 0; j < values->getColCount(); ++j)
    {
        const double x = newAxis.get(j);
        int iL = 0, iR = 0;
        double xL = getLeftNeighbour(x, oldAxis, iL);
        double xR = getRightNeighbour(x, oldAxis, iR);
        values->set(0, j, between(xL, old.get(0, unsigned(iL)), iL, xR, old.get(0, unsigned(iR)), iR, x));
    }
    return true;
}

bool QuorMatrixHelper::resample2D(QuorMatrix<double> const& oldColAxis, QuorMatrix<double> const& oldRowAxis,
                                  QuorMatrix<double> const& newColAxis, QuorMatrix<double> const& newRowAxis,
                                  QuorMatrix<double>* table)
{
    if (!table)
    {
        return true;
    }
    const QuorMatrix<double> old(*table);
    table->init(newRowAxis.size(), newColAxis.size(), 0.0);
    for (unsigned j = 0; j < table->getRowCount(); ++j)
    {
        const double y = newRowAxis.get(j);
        int iyL = 0, iyR = 0;
        double yL = getLeftNeighbour(y, oldRowAxis, iyL);
        double yR = getRightNeighbour(y, oldRowAxis, iyR);
        for (unsigned k = 0; k < table->getColCount(); ++k)
        {
            const double x = newColAxis.get(k);
            int ixL = 0, ixR = 0;
            double xL = getLeftNeighbour(x, oldColAxis, ixL);
            double xR = getRightNeighbour(x, oldColAxis, ixR);
            Math::Point3D a{xL, yL, old.get(unsigned(iyL), unsigned(ixL))};
            Math::Point3D b{xR, yL, old.get(unsigned(iyL), unsigned(ixR))};
            Math::Point3D c{xL, yR, old.get(unsigned(iyR), unsigned(ixL))};
            Math::Point3D d{xR, yR, old.get(unsigned(iyR), unsigned(ixR))};
            table->set(j, k, Math::linearInterpolation3D(a, b, c, d, x, y));
        }
    }
    return true;
}

bool QuorMatrixHelper::resample1D(QuorMatrix<unsigned char> const& oldAxis,
                                  QuorMatrix<unsigned char> const& newAxis, QuorMatrix<unsigned char>* values)
{
    if (!values)
    {
        return true;
    }
    QuorMatrix<double> result = toDouble(*values);
    bool ok = resample1D(toDouble(oldAxis), toDouble(newAxis), &result);
    values->resize(1, newAxis.getColCount());
    convert(result, *values, 1.0, 0.0);
    return ok;
}

bool QuorMatrixHelper::resample2D(QuorMatrix<unsigned char> const& oldColAxis,
                                  QuorMatrix<unsigned char> const& oldRowAxis,
                                  QuorMatrix<unsigned char> const& newColAxis,
                                  QuorMatrix<unsigned char> const& newRowAxis,
                                  QuorMatrix<unsigned char>* table)
{
    if (!table)
    {
        return true;
    }
    QuorMatrix<double> result = toDouble(*table);
    bool ok = resample2D(toDouble(oldColAxis), toDouble(oldRowAxis), toDouble(newColAxis),
                         toDouble(newRowAxis), &result);
    table->resize(newRowAxis.getColCount(), newColAxis.getColCount());
    convert(result, *table, 1.0, 0.0);
    return ok;
}
