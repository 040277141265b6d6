// The live VE analyzer without its window: one sample per realtime refresh binned into the VE table's
// cell, the per-cell decisions (collecting, too high, accepted, tuned), the writes of accepted proposals
// and of tune-ahead fills through the configuration manager (the tuner's own edit path: edited copy,
// write queue, ECU RAM, marked until burnt), the zoom window and the change statistics. The window
// renders what this model holds.
#pragma once
#include "common/Containers.h"
#include "common/QuorMatrix.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/RTDataAnalyzer.h"
#include "data/STDataMgr.h"
#include "rtdatastat/RTLiveAnalyzerSettingsFile.h"

#include <wx/stopwatch.h>

#include <cstdint>
#include <vector>

class QuorTableDesc;
class SymbolMgr;

/// What the model tells its window as it samples; every call runs on the GUI thread.
class LiveVEViewIF
{
public:
    virtual ~LiveVEViewIF() = default;
    /// The message line; colour as 0xRRGGBB.
    virtual void setMessage(const wxString& text, uint32_t colour) = 0;
    /// A figure of the statistics page by key ("total", "outliers", "filtered", "failed", "altered", ...).
    virtual void setStat(const wxString& key, const wxString& text) = 0;
    /// The operating point moved (at most every 50 ms): the marker of the VE table and the zoom table.
    virtual void markerMoved(int rpm, int load) {}
};

/// Per-cell grid in window orientation (row 0 the highest load), row-major, at most 32 x 32; the
/// window's table panels show the value grids as they stand.
template <typename T> struct LiveVEGrid : QuorMatrix<T>
{
    LiveVEGrid() : QuorMatrix<T>(1, 1, T()) {}
    bool inside(int r, int c) const
    {
        return r >= 0 && c >= 0 && !this->isOutOfBounds(unsigned(r), unsigned(c));
    }
    /// The value at the cell, `outside` beyond the grid.
    T at(int r, int c, T outside = T()) const
    {
        return inside(r, c) ? this->get(unsigned(r), unsigned(c)) : outside;
    }
    void set(int r, int c, T value)
    {
        if (inside(r, c))
            QuorMatrix<T>::set(unsigned(r), unsigned(c), value);
    }
    using QuorMatrix<T>::set;
};

class LiveVEModel : public RTDataAnalyzerBase, public STDataViewerBase
{
public:
    /// Colours the window shows, as 0xRRGGBB.
    enum : uint32_t
    {
        COLOUR_COLLECTING = 0xE00000,
        COLOUR_TOO_HIGH = 0x5A0000,
        COLOUR_ACCEPTED = 0xB4B400,
        COLOUR_TUNED = 0x00B400,
        COLOUR_FILLED = 0x87C5E2,
        NO_COLOUR = 0xFFFFFFFFu
    };
    static const unsigned MAX_CELLS = 32;

    LiveVEModel();
    ~LiveVEModel() override;

    /// Resolves the table's symbols and reads axes and values from the edited configuration. False with
    /// the reason in lastError() when the analyzer cannot run on this table (no "veTable", a missing
    /// axis or realtime symbol, an axis of one point or of more than 32).
    bool prepare(SymbolMgr* symbols, STDataMgrBase* config, QuorTableDesc* tableDesc);
    const wxString& lastError() const { return m_error; }
    void setView(LiveVEViewIF* view) { m_view = view; }

    /// Switching on: takes the settings, the expression and the filter, and asks the realtime manager for
    /// their variables and the two axis values. False (and off) when the expression does not parse.
    bool switchOn(const RTLiveAnalyzerSettingsValues& settings, const wxString& expression,
                  const wxString& filter);
    void switchOff();
    bool isOn() const { return m_on; }
    void setAutoTune(bool on) { m_autoTune = on; }
    bool isAutoTune() const { return m_autoTune; }

    /// "Reset tables": samples, counts and counters cleared, the table read again.
    void resetTables();
    /// "Refresh from model": the table read again, samples and counts kept.
    void fillOriginalVETable();
    /// Skip or enable cells (skipped cells take no samples and are never filled).
    void setSkipped(int row, int col, bool skipped);

    // RTDataAnalyzerBase
    void processData() override;
    // STDataViewerBase: the analyzer reads the configuration itself.
    void update() override {}
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "LiveVEModel"; }

    /// One sample value into a cell (window orientation); -1 stands for the last row or column.
    void updateMatrix(int column, int row, double value);
    /// Carries an accepted cell's trend into untouched neighbours (Up, Right).
    void tuneAhead(unsigned row, unsigned column);
    /// The three rows and three columns of the zoom window around a centre cell, kept inside the table;
    /// false when an axis has fewer than three points.
    bool zoomWindow(int row, int column, int& firstRow, int& firstColumn) const;
    /// Change statistics over every cell; false when no cell changed or AutoTune is off.
    bool changeStatistics(int& altered, double& average, double& maximum) const;
    /// Takes and empties the cells changed since the last call (keys row * cols + column).
    IntSet takeVeCellsToRefresh();
    IntSet takeCountCellsToRefresh();
    IntSet takeDiffCellsToRefresh();

    // The axes and boundaries of the table, computed by prepare.
    unsigned rows() const { return m_rows; }
    unsigned cols() const { return m_cols; }
    const std::vector<int>& xAxis() const { return m_xAxis; }
    const std::vector<int>& yAxis() const { return m_yAxis; }
    int currentRow() const { return m_currentRow; }
    int currentCol() const { return m_currentCol; }

    LiveVEGrid<int> m_originalVE;
    /// The values read from the configuration: the allowed change is always measured from them.
    LiveVEGrid<int> m_readVE;
    LiveVEGrid<int> m_currentVE;
    LiveVEGrid<int> m_lastProposal;
    LiveVEGrid<int> m_sampleCount;
    LiveVEGrid<double> m_difference;
    LiveVEGrid<bool> m_skipped;
    LiveVEGrid<bool> m_altered;
    LiveVEGrid<bool> m_untouched;
    /// Cell looks: fill (NO_COLOUR: the value's scale colour), text colour and a forced text.
    LiveVEGrid<uint32_t> m_veFill;
    LiveVEGrid<uint32_t> m_veTextColour;
    LiveVEGrid<wxString> m_veForcedText;
    LiveVEGrid<uint32_t> m_diffTextColour;
    LiveVEGrid<bool> m_diffShown;

    unsigned m_totalCount = 0;
    unsigned m_outlierCount = 0;
    int m_filteredCount = 0;
    /// Samples whose expression could not be computed or gave no finite number.
    int m_failedCount = 0;

private:
    void getBins();
    void message(const wxString& text, uint32_t colour);
    void stat(const wxString& key, const wxString& text);
    /// Whether a value may be written into the VE table: within its range and the allowed change.
    bool writable(int row, int column, double value, wxString* why) const;
    void write(int row, int column, double value);
    void updateStat(int row, int column, double value);
    double value(const wxString& name) const;
    void fillAhead(int row, int column, double x1, double y1, double x2, double y2, double x);

    wxString m_error;
    LiveVEViewIF* m_view = nullptr;
    STDataMgrBase* m_config = nullptr;
    /// The description's variables: a formula naming one it lacks is refused when switched on.
    SymbolMgr* m_symbols = nullptr;
    Symbol* m_xBinsSymbol = nullptr;
    Symbol* m_yBinsSymbol = nullptr;
    Symbol* m_xSourceSymbol = nullptr;
    Symbol* m_ySourceSymbol = nullptr;
    Symbol* m_veTableSymbol = nullptr;
    unsigned m_rows = 0;
    unsigned m_cols = 0;
    std::vector<double> m_xBounds;
    std::vector<double> m_yBounds;
    int m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    std::vector<int> m_xAxis;
    std::vector<int> m_yAxis;
    std::vector<double> m_sums;
    std::vector<double> m_weights;

    bool m_on = false;
    bool m_autoTune = false;
    wxString m_expressionText;
    wxString m_filterText;
    /// The expression's and filter's variables, copied from each refresh: the parser binds their
    /// addresses once per switch-on, and this table never loses an entry meanwhile.
    DoubleHash m_variables;
    VariableDataDH m_variableSource{&m_variables};
    RPNParser m_parser;
    RPNFormula m_expression;
    RPNFormula m_filter;
    wxStopWatch m_markerWatch;
    bool m_markerStarted = false;

    int m_limitMinX = -1, m_limitMaxX = -1, m_limitMinY = -1, m_limitMaxY = -1;
    int m_xTolerance = 100, m_yTolerance = 100;
    int m_minSamples = 15;
    int m_precision = 3;
    int m_maxChangePlus = 10, m_maxChangeMinus = 10;
    int m_tuneAheadFlags = 0;
    int m_currentRow = -1, m_currentCol = -1;

    IntSet m_veCellsToRefresh;
    IntSet m_countCellsToRefresh;
    IntSet m_diffCellsToRefresh;
};
