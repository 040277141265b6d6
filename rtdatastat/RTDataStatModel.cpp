/*
 * Sorts log records into the cells of a table grid, computes each cell's statistics and writes
 * their means into the ECU table. setTable fixes the axes, begin opens an empty set of cells,
 * processData adds one record at a time, and finish drops the outliers and turns the set into the
 * result. fixCells and ratioStats read that result only, so the previous one stays in use while a
 * new run collects. Row 0 of the statistics is the highest axis value, whereas the table's own
 * rows count from the other end, so both methods mirror the row number.
 */
#include "rtdatastat/RTDataStatModel.h"

#include "common/ExpError.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {
// Cuts toward zero and limits to signed 16 bits: 850.9 becomes 850 and 40000 becomes 32767. Limits
// this small keep the sums and doublings in build within int.
int axisValue(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t > 32767)
        return 32767;
    if (t < -32768)
        return -32768;
    return static_cast<int>(t);
}

/// Truncation toward zero to 32 bits; false for what has no such integer.
bool toInt32(double v, long long& out)
{
    if (!std::isfinite(v))
        return false;
    const double t = std::trunc(v);
    // Compared while still a double, because casting a value outside the integer's range is
    // undefined.
    if (t > std::numeric_limits<int32_t>::max() || t < std::numeric_limits<int32_t>::min())
        return false;
    out = static_cast<long long>(t);
    return true;
}

// A channel missing from the record reads as 0, so a record without an axis channel is placed as
// if that axis stood at 0.
double valueOf(const DoubleHash& values, const wxString& name)
{
    auto it = values.find(name);
    return it == values.end() ? 0.0 : it->second;
}

// An indexed variable such as "name[2]" is looked up as the symbol "name"; without a bracket the
// whole text is kept.
wxString baseName(const wxString& variable)
{
    return variable.BeforeFirst('[');
}

/// Sets every variable of the formula to 1 in `table`; false with the message when one is unknown.
bool bindVariables(RPNParser& parser, const wxString& formula, SymbolMgr* symbols, DoubleHash& table,
                   wxString& error)
{
    for (const wxString& name : parser.getVariables(formula))
    {
        if (!symbols || !symbols->getSymbol(baseName(name)))
        {
            error = "Variable not found: " + name;
            return false;
        }
        // Stored under the full name with its index, as the formula names it, while only the
        // symbol lookup uses the base name.
        table[name] = 1.0;
    }
    return true;
}

// Tries the formula once with each variable set to 1. An unknown variable gives its own message; a
// calculation that fails or throws gives the text passed in as invalid.
bool evaluates(const wxString& formula, SymbolMgr* symbols, wxString& error, const wxString& invalid)
{
    // The parser is handed the address of the variable data, so both are declared before it and
    // outlive it.
    DoubleHash table;
    VariableDataDH data(&table);
    RPNParser parser;
    parser.setShowExceptions(false);
    parser.setVariableData(&data);
    try
    {
        if (!bindVariables(parser, formula, symbols, table, error))
            return false;
        double result = 0;
        if (!parser.calculate(formula, result))
        {
            error = invalid;
            return false;
        }
    }
    catch (const ExpError::ExpError&)
    {
        error = invalid;
        return false;
    }
    catch (const std::exception&)
    {
        error = invalid;
        return false;
    }
    return true;
}
} // namespace

// Columns keep the order of x, while rows are taken from the end of y, so an ascending axis puts
// its highest value in row 0. For y of 20, 40, 80 the rows are 80, 40, 20 with bounds 60 and 30.
// The outer limits mirror the neighbouring point: 2 * 80 - 40 = 120 above and 2 * 20 - 40 = 0
// below.
void RTDataStatAxes::build(const std::vector<double>& y, const std::vector<double>& x)
{
    *this = RTDataStatAxes();
    const int rows = static_cast<int>(y.size());
    const int cols = static_cast<int>(x.size());
    int previous = 0;
    for (int i = rows - 1; i >= 0; --i)
    {
        const int v = axisValue(y[i]);
        // The midpoint is an integer division, so 25 and 50 meet at 37. locate compares against it
        // with a value that is also cut to an integer.
        if (i < rows - 1)
            rowBounds.Add(static_cast<double>((v + previous) / 2));
        if (rows > 1 && i == rows - 2)
            rowUpper = 2 * previous - v;
        if (rows > 1 && i == 0)
            rowLower = 2 * v - previous;
        rowValues.Add(v);
        rowLabels.Add(wxString::Format("%d", v));
        previous = v;
    }
    for (int j = 0; j < cols; ++j)
    {
        const int v = axisValue(x[j]);
        if (j > 0)
            colBounds.Add(static_cast<double>((v + previous) / 2));
        if (cols > 1 && j == cols - 1)
            colUpper = 2 * v - previous;
        if (j == 1)
            colLower = 2 * previous - v;
        colValues.Add(v);
        colLabels.Add(wxString::Format("%d", v));
        previous = v;
    }
}

// Returns false for a point outside the outer limits, which themselves still count as inside. Row
// and col are set only when it returns true.
bool RTDataStatAxes::locate(double xv, double yv, unsigned& row, unsigned& col) const
{
    long long x, y;
    if (!toInt32(xv, x) || !toInt32(yv, y))
        return false;
    if (x > colUpper || x < colLower || y > rowUpper || y < rowLower)
        return false;
    const unsigned nc = cols(), nr = rows();
    if (nc == 0 || nr == 0)
        return false;
    // The last cell is the default when no bound matches. Column bounds ascend, so the first one
    // above x ends the search; a value exactly on a bound goes to the next column.
    col = nc - 1;
    for (unsigned i = 0; i + 1 < nc; ++i)
        if (colBounds[i] > x)
        {
            col = i;
            break;
        }
    row = nr - 1;
    // Row bounds descend, so the first one below y ends the search. With bounds 60 and 30, y = 61
    // gives row 0 and y = 60 gives row 1.
    for (unsigned i = 0; i + 1 < nr; ++i)
        if (y > rowBounds[i])
        {
            row = i;
            break;
        }
    return true;
}

RTDataStatCells::RTDataStatCells(unsigned r, unsigned c)
    : rows(r), cols(c), values(static_cast<size_t>(r) * c), weights(static_cast<size_t>(r) * c),
      rawMin(r, c, 0.0), rawMax(r, c, 0.0), rawMean(r, c, 0.0), rawStdDev(r, c, 0.0), stats(r, c),
      filteredOut(r, c), outliers(r, c)
{
}

void RTDataStatCells::insert(const RTDataStatAxes& axes, double x, double y, double value, bool passed)
{
    unsigned row, col;
    // The second half of the test covers axes whose size differs from the grid these cells were
    // made with; without it the index could point past the vectors.
    if (!axes.locate(x, y, row, col) || row >= rows || col >= cols)
    {
        ++outOfRange;
        return;
    }
    const unsigned index = row * cols + col;
    // A value that is not finite counts as filtered, because a single NaN would spoil the cell's
    // sums.
    if (passed && std::isfinite(value))
    {
        values[index].push_back(value);
        weights[index].push_back(1.0);
    }
    else
    {
        ++filteredOut[index];
    }
}

// Runs once per collection: it adds to the statistics and the outlier counts without clearing
// them, so a second run would count samples twice.
void RTDataStatCells::doOutLierFiltering(double multiplier)
{
    for (unsigned index = 0; index < rows * cols; ++index)
    {
        const std::vector<double>& v = values[index];
        const size_t n = v.size();
        if (n == 0)
            continue;
        double lo = 9e9, hi = -9e9, sum = 0, squares = 0;
        for (double d : v)
        {
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            sum += d;
            squares += d * d;
        }
        const double mean = sum / n;
        // Sample variance from the two sums; a single value keeps 0, as n - 1 would divide by
        // zero. For 10, 12, 14 it is 440 / 2 - 3 / 2 * 144 = 4, so the deviation is 2.
        float variance = 0;
        if (n > 1)
            variance = static_cast<float>(squares / (n - 1) - double(n) / (n - 1) * mean * mean);
        // Rounding can take the variance of nearly equal values just below 0.
        if (!(variance > 0))
            variance = 0;
        const float sd = std::sqrt(variance);
        // These raw figures cover all samples of the cell, outliers included; stats below receives
        // only those inside the band.
        rawMean.set(index, mean);
        rawMin.set(index, lo);
        rawMax.set(index, hi);
        rawStdDev.set(index, sd);
        // The band starts as the full range, so a multiplier of 0 drops nothing. With mean 12,
        // deviation 2 and multiplier 0.5 it is 11 to 13, and of 10, 12, 14 only 12 remains.
        double bandLo = lo, bandHi = hi;
        // A spread of 0 means equal values, whose mean rounding may have put a hair beside them.
        if (multiplier != 0 && sd > 0)
        {
            bandLo = mean - multiplier * sd;
            bandHi = mean + multiplier * sd;
        }
        AccSet& acc = *stats.getData(index);
        const std::vector<double>& w = weights[index];
        for (size_t i = 0; i < n; ++i)
        {
            if (v[i] >= bandLo && v[i] <= bandHi)
                accset::add(acc, v[i], w[i]);
            else
                ++outliers[index];
        }
    }
}

// The total is the count given to begin, not a tally of inserted records. Outliers enter the
// dropped figure only after doOutLierFiltering has run.
wxString RTDataStatCells::infoText() const
{
    wxString text = wxString::Format("Total: %d\n", recordCount);
    text += wxString::Format("Dropped: %d (Filter+outliers)\nOut of Range: %d",
                             filteredOut.sumOfElements() + outliers.sumOfElements(), outOfRange);
    return text;
}

void RTDataStatModel::setTable(const RTDataStatAxes& axes, const wxString& xChannel, const wxString& yChannel)
{
    m_axes = axes;
    m_xChannel = xChannel;
    m_yChannel = yChannel;
}

bool RTDataStatModel::checkFilterAndExpression(const wxString& expression, const wxString& filterText,
                                               SymbolMgr* symbols, wxString& error)
{
    if (expression.empty())
    {
        error = "Expression is empty";
        return false;
    }
    if (!evaluates(expression, symbols, error, "Invalid expression"))
        return false;
    // The word "None" stands for no filter, just like an empty text, and must not reach the parser
    // as a variable name.
    const wxString filter = filterText == "None" ? wxString() : filterText;
    if (filter.empty())
        return true;
    return evaluates(filter, symbols, error, "Invalid filter");
}

// Refuses while a run is open, so collected samples are not lost. The grid takes its size from the
// axes set at this moment.
bool RTDataStatModel::begin(int recordCount)
{
    if (m_running)
        return false;
    m_running = std::make_unique<RTDataStatCells>(m_axes.rows(), m_axes.cols());
    m_running->recordCount = recordCount;
    return true;
}

// Does nothing outside a run. A value that is not finite skips the truncation and is counted as
// filtered by insert.
void RTDataStatModel::processData(const DoubleHash& values, bool passed)
{
    if (!m_running)
        return;
    double value = valueOf(values, expressionValue);
    if (m_truncateValues && std::isfinite(value))
        value = std::trunc(value);
    m_running->insert(m_axes, valueOf(values, m_xChannel), valueOf(values, m_yChannel), value, passed);
}

void RTDataStatModel::finish(double varianceMultiplier)
{
    if (!m_running)
        return;
    m_running->doOutLierFiltering(varianceMultiplier);
    // The move empties m_running, which lets begin start the next run and turns a second finish
    // into a no-op.
    m_result = std::move(m_running);
}

// Takes the mean of each qualifying cell between first and last, both included, into the table.
// Marked cells and those with too few samples or too wide a spread count as selected but are not
// written.
RTDataStatFixReport RTDataStatModel::fixCells(cell first, cell last,
                                              const std::function<bool(int, int)>& isMarked,
                                              unsigned minCount, double maxSpread, const Symbol* table,
                                              STDataMgrBase* history, STDataMgrBase* ecu) const
{
    RTDataStatFixReport report;
    const RTDataStatCells* cells = m_result.get();
    if (!cells || !table)
    {
        report.refused = true;
        report.error = "No statistics to take into the table";
        return report;
    }
    const int tableCols = table->m_shape[0];
    const int tableRows = table->m_shape[1];
    // The cell numbers are shared between table and statistics, so with differing sizes a mean
    // would land in the wrong cell; the whole request is refused instead.
    if (tableCols != static_cast<int>(cells->cols) || tableRows != static_cast<int>(cells->rows))
    {
        report.refused = true;
        report.error = wxString::Format(
            "The ECU table %s has %d x %d cells, the statistics %u x %u: nothing was written",
            table->getName(), tableRows, tableCols, cells->rows, cells->cols);
        return report;
    }
    for (int r = first.row; r <= last.row; ++r)
        for (int c = first.col; c <= last.col; ++c)
        {
            if (r < 0 || c < 0 || r >= tableRows || c >= tableCols)
                continue;
            ++report.selected;
            if (isMarked && isMarked(r, c))
                continue;
            const AccSet* acc = cells->stats.getData(static_cast<unsigned>(r) * cells->cols + c);
            if (!acc || accset::count(*acc) < minCount || accset::spread(*acc) > maxSpread)
                continue;
            if (!ecu)
                continue;
            const double value = accset::mean(*acc);
            // A mean the table's element type cannot hold is left out, not clamped into a wrong value.
            const double raw = std::floor(table->valueToRaw(value) + 0.5);
            double lowest = 0, highest = 0;
            table->rawRange(lowest, highest);
            if (!std::isfinite(raw) || raw < lowest || raw > highest)
            {
                ++report.unholdable;
                continue;
            }
            // Mirrors the row: in a table of 16 rows, statistics row 0 is table row 15.
            const unsigned ecuRow = static_cast<unsigned>(tableRows - 1 - r);
            if (history)
            {
                history->setModelData(*table, ecuRow, c, value);
                history->requestWrite(*table, ecuRow, c);
            }
            // The value is set first because requestWrite names only the cell, not what to write.
            ecu->setModelData(*table, ecuRow, c, value);
            ecu->requestWrite(*table, ecuRow, c);
            report.fixed.push_back(cell{r, c});
        }
    return report;
}

// Gives each cell's deviation from the table in percent. Returns null without a result, but an
// empty matrix of the right size when the table or configuration is missing.
std::unique_ptr<AccSetMatrix> RTDataStatModel::ratioStats(const Symbol* veTable,
                                                          STDataMgrBase* configuration) const
{
    const RTDataStatCells* cells = m_result.get();
    if (!cells)
        return nullptr;
    auto ratio = std::make_unique<AccSetMatrix>(cells->rows, cells->cols);
    if (!veTable || !configuration)
        return ratio;
    for (int n = static_cast<int>(cells->rows) - 1; n >= 0; --n)
        for (unsigned c = 0; c < cells->cols; ++c)
        {
            const unsigned r = cells->rows - 1 - n;
            const AccSet* acc = cells->stats.getData(r * cells->cols + c);
            const unsigned k = acc ? accset::count(*acc) : 0;
            if (k == 0)
                continue;
            const double t = std::trunc(configuration->getDataFromViewerModel(*veTable, n, c));
            // A table value below 1 truncates to 0 and gives no ratio.
            if (t == 0 || !std::isfinite(t))
                continue;
            // Both sides are cut to whole numbers before dividing: a mean of 88.7 over a table
            // value of 80 gives (88 / 80 - 1) * 100 = 10 percent.
            const double m = std::trunc(accset::mean(*acc));
            const double value = (m / t - 1) * 100;
            AccSet& target = *ratio->getData(r * cells->cols + c);
            // The same ratio is added once per sample, so the cell keeps its sample count while
            // its mean stays the ratio.
            for (unsigned i = 0; i < k; ++i)
                accset::add(target, value, 1.0);
        }
    return ratio;
}
