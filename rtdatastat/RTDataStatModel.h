// RTDataStatModel: the engine of the log statistics window, apart from the window - the table's axes and
// bins, the per-cell containers of an evaluation, the binning of each record the log history hands it,
// the outlier band, the check of expression and filter, writing cell means back and the VE ratio view.
#pragma once

#include "common/Containers.h"
#include "common/EditorEvents.h"
#include "common/QuorMatrix.h"
#include "data/LogFilter.h"
#include "rtdatastat/AccSetMatrix.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class STDataMgrBase;
class Symbol;
class SymbolMgr;

// A row and column of the statistics grid is a `cell` of common/EditorEvents.h; (-1, -1) is no cell.

/// The axes of the grid: row 0 is the highest y value, column 0 the lowest x value. A record goes to the
/// cell of the nearest axis values; the edges mirror the next-to-outer value across the outer one.
class RTDataStatAxes
{
public:
    /// Builds the labels, bounds and edges from the axis symbols' element values in element order
    /// (each truncated toward zero to 16 bits).
    void build(const std::vector<double>& yElements, const std::vector<double>& xElements);
    unsigned rows() const { return static_cast<unsigned>(rowValues.size()); }
    unsigned cols() const { return static_cast<unsigned>(colValues.size()); }
    /// The cell of an axis position; false when the position is out of range or not a number.
    bool locate(double x, double y, unsigned& row, unsigned& col) const;

    wxArrayInt rowValues, colValues;
    wxArrayString rowLabels, colLabels;
    DoubleArray rowBounds, colBounds;
    int rowLower = -99999999, rowUpper = 99999999;
    int colLower = -99999999, colUpper = 99999999;
};

/// The per-cell containers of one evaluation.
class RTDataStatCells
{
public:
    RTDataStatCells(unsigned rows, unsigned cols);

    /// One record at axis position (x, y) with its value; `passed` is the filter's verdict. A value that
    /// is not a number is dropped like a record whose filter failed.
    void insert(const RTDataStatAxes& axes, double x, double y, double value, bool passed);
    /// Raw statistics of every cell, then the values inside mean +- multiplier x sd into `stats` and the
    /// others into `outliers` (multiplier 0: every value).
    void doOutLierFiltering(double multiplier);
    /// "Total: ...\nDropped: ... (Filter+outliers)\nOut of Range: ..."
    wxString infoText() const;

    unsigned rows, cols;
    std::vector<std::vector<double>> values;
    std::vector<std::vector<double>> weights;
    QuorMatrix<double> rawMin, rawMax, rawMean, rawStdDev;
    AccSetMatrix stats;
    SimpleIntMatrix filteredOut;
    SimpleIntMatrix outliers;
    int outOfRange = 0;
    int recordCount = 0;
};

/// What a fixing pass did.
struct RTDataStatFixReport
{
    bool refused = false;
    wxString error;
    std::vector<cell> fixed;
    /// Valid cells whose mean the table symbol cannot hold.
    int unholdable = 0;
    int selected = 0;
};

class RTDataStatModel : public LogFilter
{
public:
    RTDataStatModel() = default;

    /// Sets the table: the axes and the realtime channels placing a record on them.
    void setTable(const RTDataStatAxes& axes, const wxString& xChannel, const wxString& yChannel);
    const RTDataStatAxes& axes() const { return m_axes; }
    const wxString& xChannel() const { return m_xChannel; }
    const wxString& yChannel() const { return m_yChannel; }

    /// Checks that the expression and the filter ("None" is none) parse and name known symbols, every
    /// variable counting as 1.0; false with "Expression is empty", "Variable not found: x",
    /// "Invalid expression" or "Invalid filter".
    static bool checkFilterAndExpression(const wxString& expression, const wxString& filter,
                                         SymbolMgr* symbols, wxString& error);

    /// Starts an evaluation: fresh containers that the run owns until finish(). False while running.
    bool begin(int recordCount);
    /// On the pass's thread: bins one record into the running containers.
    void processData(const DoubleHash& values, bool passed) override;
    /// After the pass has stopped: outlier band and hand-over; the result replaces the previous one.
    void finish(double varianceMultiplier);
    bool running() const { return m_running != nullptr; }
    /// The last finished evaluation (null before the first).
    const RTDataStatCells* result() const { return m_result.get(); }
    RTDataStatCells* result() { return m_result.get(); }

    /// Writes the mean of every valid, unmarked cell of the selection into the table symbol, first into
    /// `history` (the log copy's configuration), then into `ecu` (queued for the ECU; may be null).
    /// Cells whose mean the symbol cannot hold are skipped and counted; a table whose shape differs from
    /// the grid is refused.
    RTDataStatFixReport fixCells(cell first, cell last, const std::function<bool(int, int)>& isMarked,
                                 unsigned minCount, double maxSpread, const Symbol* table,
                                 STDataMgrBase* history, STDataMgrBase* ecu) const;

    /// Per cell (mean of the cell, truncated) / (VE table value, truncated) - 1, in percent, as many
    /// times as the cell has values; null without a result.
    std::unique_ptr<AccSetMatrix> ratioStats(const Symbol* veTable, STDataMgrBase* configuration) const;

    /// The value is truncated toward zero before it is stored (VE window).
    bool m_truncateValues = false;

private:
    RTDataStatAxes m_axes;
    wxString m_xChannel, m_yChannel;
    std::unique_ptr<RTDataStatCells> m_running;
    std::unique_ptr<RTDataStatCells> m_result;
};
