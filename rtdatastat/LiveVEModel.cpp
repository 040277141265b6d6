/*
 * Turns a stream of realtime samples into corrected cells of the ECU's VE table. prepare() must
 * succeed first: it resolves the symbols, builds the axes and takes the baseline values.
 * switchOn() then binds the expression and the optional filter and requests the values they need.
 * From there each processData() call finds the cell for the present rpm and load, drops samples
 * that lie off centre or fail the filter, and passes the result to updateMatrix(), which averages
 * it, proposes a value and may extend the trend into neighbouring cells. Changed cells gather in
 * three sets, which a display collects through the take functions. Rows run opposite to the
 * configuration's, so row 0 is its last load bin.
 */
#include "rtdatastat/LiveVEModel.h"
#include "common/Math.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/EditorDescs.h"

#include <cmath>

namespace {
// Colours are packed as 0xRRGGBB.
const uint32_t BLACK = 0x000000;
const uint32_t WHITE = 0xFFFFFF;
const uint32_t GREY = 0x505050;
const uint32_t BLUE = 0x0000B4;
const uint32_t RED = 0xFA0000;
const uint32_t GREEN = 0x00A000;

// Truncates toward zero, so 5.9 gives 5 and -5.9 gives -5. Converting a double outside int's range
// is undefined in C++, hence the clamping at both ends; NaN fails the comparison with itself and
// becomes 0.
int toInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int(value);
}
} // namespace

LiveVEModel::LiveVEModel()
{
    m_parser.setShowExceptions(true);
    m_parser.setVariableData(&m_variableSource);
}

// The model registers as a viewer of two managers, and leaving both here keeps them from calling a
// destroyed object.
LiveVEModel::~LiveVEModel()
{
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
}

// May be called again for another table: the matrices and sums are set up anew for its size. On
// failure m_error holds the reason and false is returned before m_rows, m_cols or a matrix
// changes.
bool LiveVEModel::prepare(SymbolMgr* symbols, STDataMgrBase* config, QuorTableDesc* tableDesc)
{
    m_error.clear();
    m_config = config;
    m_symbols = symbols;
    if (!symbols || !config || !tableDesc)
    {
        m_error = "No ECU description or configuration is loaded.";
        return false;
    }
    m_veTableSymbol = symbols->getSymbol("veTable");
    m_xBinsSymbol = symbols->getSymbol(tableDesc->xSTSymbol);
    m_yBinsSymbol = symbols->getSymbol(tableDesc->ySTSymbol);
    m_xSourceSymbol = symbols->getSymbol(tableDesc->xRTSymbol);
    m_ySourceSymbol = symbols->getSymbol(tableDesc->yRTSymbol);
    // The list pairs each lookup with its wording, so the first symbol missing in this order is
    // the one reported.
    const struct
    {
        const Symbol* symbol;
        const wxString what;
    } needed[] = {{m_veTableSymbol, "the VE table \"veTable\""},
                  {m_xBinsSymbol, "the rpm axis \"" + tableDesc->xSTSymbol + "\""},
                  {m_yBinsSymbol, "the load axis \"" + tableDesc->ySTSymbol + "\""},
                  {m_xSourceSymbol, "the realtime rpm \"" + tableDesc->xRTSymbol + "\""},
                  {m_ySourceSymbol, "the realtime load \"" + tableDesc->yRTSymbol + "\""}};
    for (const auto& n : needed)
        if (!n.symbol)
        {
            m_error = "The ECU description has no " + n.what + ".";
            return false;
        }
    const int cols = m_xBinsSymbol->m_shape[0];
    const int rows = m_yBinsSymbol->m_shape[0];
    // Two points are the least getBins() can work with: it extends the outer edges from the
    // distance between the last two bins on each side.
    if (cols < 2 || rows < 2)
    {
        m_error = "The VE table's axes need at least two points each.";
        return false;
    }
    if (cols > int(MAX_CELLS) || rows > int(MAX_CELLS))
    {
        m_error = wxString::Format("The VE table has %d x %d cells; the analyzer takes at most 32 x 32.",
                                   rows, cols);
        return false;
    }
    // The VE table's first dimension is columns (rpm) and its second is rows (load). It may be
    // larger than the axes, but not smaller, or the cell reads would leave it.
    if (m_veTableSymbol->m_shape[0] < cols || m_veTableSymbol->m_shape[1] < rows)
    {
        m_error = "The VE table \"veTable\" is smaller than its axes.";
        return false;
    }
    // The sizes must be set before getBins(), which reads them, and the matrices must have their
    // size before fillOriginalVETable() stores into them.
    m_rows = unsigned(rows);
    m_cols = unsigned(cols);
    getBins();
    m_originalVE.init(m_rows, m_cols, 0);
    m_readVE.init(m_rows, m_cols, 0);
    m_currentVE.init(m_rows, m_cols, 0);
    m_lastProposal.init(m_rows, m_cols, -100);
    m_sampleCount.init(m_rows, m_cols, 0);
    m_difference.init(m_rows, m_cols, 0.0);
    m_skipped.init(m_rows, m_cols, false);
    m_altered.init(m_rows, m_cols, false);
    m_untouched.init(m_rows, m_cols, true);
    m_veFill.init(m_rows, m_cols, NO_COLOUR);
    m_veTextColour.init(m_rows, m_cols, BLACK);
    m_veForcedText.init(m_rows, m_cols, wxString());
    m_diffTextColour.init(m_rows, m_cols, BLACK);
    m_diffShown.init(m_rows, m_cols, false);
    m_sums.assign(size_t(m_rows) * m_cols, 0.0);
    m_weights.assign(size_t(m_rows) * m_cols, 0.0);
    fillOriginalVETable();
    return true;
}

// Builds the axis points, the borders between neighbouring cells and the outer limits. There is
// one border fewer than there are points, so border i separates cells i and i + 1.
void LiveVEModel::getBins()
{
    m_xAxis.clear();
    m_yAxis.clear();
    m_xBounds.clear();
    m_yBounds.clear();
    std::vector<int> y(m_rows), x(m_cols);
    for (unsigned i = 0; i < m_rows; ++i)
        y[i] = toInt(m_config->getDataFromViewerModel(*m_yBinsSymbol, 0, i));
    for (unsigned i = 0; i < m_cols; ++i)
        x[i] = toInt(m_config->getDataFromViewerModel(*m_xBinsSymbol, 0, i));
    // Load is walked from the last bin to the first. Bins 20, 40, 60 give the axis 60, 40, 20 and
    // the borders 50, 30. The midpoint is an integer division, so 15 and 20 meet at 17.
    for (unsigned k = m_rows; k-- > 0;)
    {
        if (!m_yAxis.empty())
            m_yBounds.push_back(double((m_yAxis.back() + y[k]) / 2));
        m_yAxis.push_back(y[k]);
    }
    for (unsigned k = 0; k < m_cols; ++k)
    {
        if (!m_xAxis.empty())
            m_xBounds.push_back(double((m_xAxis.back() + x[k]) / 2));
        m_xAxis.push_back(x[k]);
    }
    // The table reaches one full step beyond its outermost points, not half a step as between
    // cells. With load bins 20, 40, 60 the limits are 2 * 20 - 40 = 0 and 2 * 60 - 40 = 80.
    m_maxY = 2 * y[m_rows - 1] - y[m_rows - 2];
    m_minY = 2 * y[0] - y[1];
    m_minX = 2 * x[0] - x[1];
    m_maxX = 2 * x[m_cols - 1] - x[m_cols - 2];
}

// Takes the configuration's present values as the new baseline. The three copies part ways later:
// m_readVE stays as the reference for the change limits, m_originalVE is what differences are
// measured from and can be replaced by tune ahead, and m_currentVE follows the accepted proposals.
void LiveVEModel::fillOriginalVETable()
{
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
        {
            // The row is flipped here and flipped back in write(); both must change together.
            const int v = toInt(m_config->getDataFromViewerModel(*m_veTableSymbol, m_rows - 1 - r, c));
            m_currentVE.set(int(r), int(c), v);
            m_originalVE.set(int(r), int(c), v);
            m_readVE.set(int(r), int(c), v);
            m_veForcedText.set(int(r), int(c), wxString());
            m_veCellsToRefresh.insert(int(r * m_cols + c));
        }
    // -100 marks a cell without an accepted proposal, see the precision test in updateMatrix().
    m_lastProposal.fill(-100);
    m_altered.fill(false);
}

// Forgets all samples and rereads the baseline. Neither switchOn() nor switchOff() clears the
// sums, so without this call averaging goes on across a pause.
void LiveVEModel::resetTables()
{
    std::fill(m_sums.begin(), m_sums.end(), 0.0);
    std::fill(m_weights.begin(), m_weights.end(), 0.0);
    m_sampleCount.fill(0);
    m_difference.fill(0.0);
    m_diffShown.fill(false);
    m_diffTextColour.fill(BLACK);
    m_veTextColour.fill(BLACK);
    m_veFill.fill(NO_COLOUR);
    // Skipped cells stay skipped; every other cell may be filled again.
    for (unsigned i = 0; i < m_untouched.size(); ++i)
        m_untouched.set(i, !m_skipped.get(i));
    m_totalCount = m_outlierCount = 0;
    m_filteredCount = m_failedCount = 0;
    fillOriginalVETable();
    // The VE cells were already queued by fillOriginalVETable(); the count and difference cells
    // need queuing here.
    for (unsigned i = 0; i < m_rows * m_cols; ++i)
    {
        m_countCellsToRefresh.insert(int(i));
        m_diffCellsToRefresh.insert(int(i));
    }
    for (const char* key : {"total", "outliers"})
        stat(key, "0");
    for (const char* key : {"filtered", "failed"})
        stat(key, "0");
}

// Skipping also ends the cell's untouched state, so tune ahead leaves it alone. Clearing the skip
// lets samples in again, but the cell becomes open to tune ahead only at the next resetTables().
void LiveVEModel::setSkipped(int row, int col, bool skipped)
{
    if (!m_skipped.inside(row, col))
        return;
    m_skipped.set(row, col, skipped);
    if (skipped)
        m_untouched.set(row, col, false);
    m_veCellsToRefresh.insert(row * int(m_cols) + col);
}

// Switching on while already on first switches off, so a refusal leaves the model off even if it
// was running with older formulas. The filter may be empty, the expression may not.
bool LiveVEModel::switchOn(const RTLiveAnalyzerSettingsValues& settings, const wxString& expression,
                           const wxString& filter)
{
    using V = RTLiveAnalyzerSettingsValues;
    if (m_on)
        switchOff();
    wxString why;
    if (expression.empty() || !m_parser.checkSyntax(expression, why))
    {
        message("The expression cannot be computed" + (why.empty() ? wxString(".") : ": " + why), RED);
        return false;
    }
    if (!filter.empty() && !m_parser.checkSyntax(filter, why))
    {
        message("The filter cannot be computed: " + why, RED);
        return false;
    }
    m_limitMinX = settings[V::MIN_RPM];
    m_limitMaxX = settings[V::MAX_RPM];
    m_limitMinY = settings[V::MIN_Y];
    m_limitMaxY = settings[V::MAX_Y];
    m_xTolerance = settings[V::RPM_TOLERANCE];
    m_yTolerance = settings[V::Y_TOLERANCE];
    // At least 1, since updateMatrix() divides by this count.
    m_minSamples = std::max(1, settings[V::MIN_SAMPLES]);
    m_tuneAheadFlags = settings[V::TUNE_AHEAD];
    m_precision = settings[V::PRECISION];
    m_maxChangePlus = settings[V::MAX_CHANGE_PLUS];
    m_maxChangeMinus = settings[V::MAX_CHANGE_MINUS];

    // A name the description lacks would make every sample fail without a word: the user is told which.
    if (m_symbols)
        for (const wxString* formula : {&expression, &filter})
            if (!formula->empty())
                for (const wxString& name : m_parser.getVariables(*formula))
                    if (!m_symbols->getSymbol(name))
                    {
                        message(
                            wxString::Format("The %s needs \"%s\", which the ECU description does not have.",
                                             formula == &expression ? "expression" : "filter", name),
                            RED);
                        return false;
                    }
    m_expressionText = expression;
    m_filterText = filter;
    // Only names entered here are refreshed by processData(), so the map must hold every variable
    // of both formulas. The set removes names that occur in both.
    m_variables.clear();
    StringSet names;
    for (const wxString* formula : {&expression, &filter})
        if (!formula->empty())
            for (const wxString& name : m_parser.getVariables(*formula))
            {
                names.insert(name);
                m_variables[name] = 0.0;
            }
    // The cell lookup needs rpm and load even when no formula mentions them.
    names.insert(m_xSourceSymbol->getName());
    names.insert(m_ySourceSymbol->getName());
    // A new variable table: the formulas are bound to it afresh.
    m_expression = RPNFormula(expression);
    m_filter = RPNFormula(filter);
    wxArrayString required;
    for (const wxString& name : names)
        required.Add(name);
    // The old registrations are dropped before the list of required names is replaced.
    unregisterSymbols();
    setRequiredSymbols(required);
    if (m_mgr)
    {
        require();
        m_mgr->requireChanged();
    }
    // Set last, because processData() ignores samples until then. Clearing m_markerStarted makes
    // the first sample move the marker at once.
    m_on = true;
    m_markerStarted = false;
    return true;
}

void LiveVEModel::switchOff()
{
    m_on = false;
    unregisterSymbols();
    // The manager asks every viewer again when it rebuilds its table: nothing is needed while off.
    setRequiredSymbols(wxArrayString());
    if (m_mgr)
        m_mgr->requireChanged();
}

void LiveVEModel::message(const wxString& text, uint32_t colour)
{
    if (m_view)
        m_view->setMessage(text, colour);
}

void LiveVEModel::stat(const wxString& key, const wxString& text)
{
    if (m_view)
        m_view->setStat(key, text);
}

// Gives 0.0 for a name without a reading. That is why processData() looks up the formulas'
// variables itself: there a missing value has to be told from a real zero.
double LiveVEModel::value(const wxString& name) const
{
    if (!m_currentValues)
        return 0.0;
    auto it = m_currentValues->find(name);
    return it == m_currentValues->end() ? 0.0 : it->second;
}

// Every sample taken while on counts toward the total and then ends in one place: as an outlier,
// as filtered, as failed, or in updateMatrix(). The order matters, as the formulas are computed
// only for samples that lie near a cell's centre.
void LiveVEModel::processData()
{
    if (!m_on || m_rows == 0)
        return;
    ++m_totalCount;
    stat("total", wxString::Format("%u", m_totalCount));
    const int rpm = toInt(value(m_xSourceSymbol->getName()));
    const int load = toInt(value(m_ySourceSymbol->getName()));
    // The marker moves at most about every 50 ms, which spares the view at high sample rates. It
    // comes before the outlier tests, so it also follows readings that are then dropped.
    if (!m_markerStarted || m_markerWatch.Time() > 50)
    {
        if (m_view)
            m_view->markerMoved(rpm, load);
        m_markerWatch.Start();
        m_markerStarted = true;
    }
    // A user limit of -1 means no limit on that side; the table's own outer limits apply in any
    // case.
    const bool outside =
        rpm > m_maxX || rpm < m_minX || load > m_maxY || load < m_minY ||
        (m_limitMinX != -1 && rpm < m_limitMinX) || (m_limitMaxX != -1 && rpm > m_limitMaxX) ||
        (m_limitMinY != -1 && load < m_limitMinY) || (m_limitMaxY != -1 && load > m_limitMaxY);
    auto outlier = [this](bool inCentreMessage) {
        ++m_outlierCount;
        stat("outliers", wxString::Format("%u", m_outlierCount));
        if (inCentreMessage)
            message("NOT IN CENTER!", GREY);
    };
    if (outside)
    {
        outlier(false);
        return;
    }
    // Picks the first column whose upper border lies above rpm, so a reading exactly on a border
    // belongs to the higher column.
    unsigned a = 0;
    while (a < m_xBounds.size() && !(m_xBounds[a] > rpm))
        ++a;
    if (a >= m_cols)
        a = m_cols - 1;
    {
        // The tolerance is the percentage of the way from the axis point to each border that is
        // accepted. For a point at 2000 with borders 1500 and 2500, 50 percent accepts 1750 to
        // 2250. In the first and last column the outer side is measured to the table's limit, so
        // it is twice as wide there when the points are evenly spaced.
        const int h = m_xAxis[a];
        const int lower = a == 0 ? m_minX : int(m_xBounds[a - 1]);
        const int upper = a == m_cols - 1 ? m_maxX : int(m_xBounds[a]);
        const double t = m_xTolerance / 100.0;
        if (rpm < h - toInt(t * (h - lower)) || rpm > h + toInt(t * (upper - h)))
        {
            outlier(true);
            return;
        }
    }
    // Borders fall along this axis, so the comparison is turned round. With borders 50 and 30 a
    // load of 50 fails the first test and lands in row 1, the lower load.
    unsigned b = 0;
    while (b < m_yBounds.size() && !(load > m_yBounds[b]))
        ++b;
    if (b >= m_rows)
        b = m_rows - 1;
    {
        const int g = m_yAxis[b];
        const int upper = b == 0 ? m_maxY : int(m_yBounds[b - 1]);
        const int lower = b == m_rows - 1 ? m_minY : int(m_yBounds[b]);
        const double t = m_yTolerance / 100.0;
        if (load < g - toInt(t * (g - lower)) || load > g + toInt(t * (upper - g)))
        {
            outlier(true);
            return;
        }
    }
    m_currentRow = int(b);
    m_currentCol = int(a);

    // The formulas read a table of their own; a variable this refresh lacks makes them fail.
    bool complete = true;
    for (auto& variable : m_variables)
    {
        auto it = m_currentValues ? m_currentValues->find(variable.first) : DoubleHash::iterator();
        if (!m_currentValues || it == m_currentValues->end())
            complete = false;
        else
            variable.second = it->second;
    }
    // When a variable is missing, the sample counts as filtered if there is a filter and as failed
    // if there is none. A filter result that is zero or not finite rejects the sample too.
    if (!m_filterText.empty())
    {
        double passed = 0;
        if (!complete || !m_parser.calculate(m_filter, passed) || !std::isfinite(passed) || passed == 0)
        {
            ++m_filteredCount;
            stat("filtered", wxString::Format("%d", m_filteredCount));
            message("Filter failed!", BLACK);
            return;
        }
    }
    double result = 0;
    if (!complete || !m_parser.calculate(m_expression, result) || !std::isfinite(result))
    {
        ++m_failedCount;
        stat("failed", wxString::Format("%d", m_failedCount));
        message("Expression failed!", RED);
        return;
    }
    updateMatrix(int(a), int(b), result);
}

// Tests a value against the change limits and the table's range. The change is measured from
// m_readVE and not from the latest proposal, so repeated small steps cannot creep past the limit:
// with 80 read and a limit of 10 upward, 90 is the highest whole number accepted however often the
// cell is tuned. m_maxChangeMinus is given as a positive amount.
bool LiveVEModel::writable(int row, int column, double value, wxString* why) const
{
    const int d = toInt(value - m_readVE.at(row, column));
    if (d > m_maxChangePlus || d < -m_maxChangeMinus)
    {
        if (why)
            *why = "Too high difference!";
        return false;
    }
    // The range counts only if the upper bound exceeds the lower one.
    if (m_veTableSymbol && m_veTableSymbol->m_hi > m_veTableSymbol->m_lo &&
        (value < m_veTableSymbol->m_lo || value > m_veTableSymbol->m_hi))
    {
        if (why)
            *why = wxString::Format("Beyond the VE table's range (%g to %g)!", m_veTableSymbol->m_lo,
                                    m_veTableSymbol->m_hi);
        return false;
    }
    return true;
}

void LiveVEModel::write(int row, int column, double value)
{
    m_config->editData(*m_veTableSymbol, m_rows - 1 - unsigned(row), unsigned(column), value);
}

// Adds one result to a cell and, at every m-th sample, turns the average into a proposal. A column
// or row of -1 stands for the last one.
void LiveVEModel::updateMatrix(int column, int row, double value)
{
    if (column == -1)
        column = int(m_cols) - 1;
    if (row == -1)
        row = int(m_rows) - 1;
    if (!m_sampleCount.inside(row, column))
        return;
    const int key = row * int(m_cols) + column;
    // A skipped cell returns before the sums, so its samples leave no trace in average or count.
    if (m_skipped.at(row, column))
    {
        message("Cell skipped", BLACK);
        return;
    }
    m_sums[size_t(key)] += value;
    m_weights[size_t(key)] += 1.0;
    const int n = m_sampleCount.at(row, column) + 1;
    m_sampleCount.set(row, column, n);
    m_untouched.set(row, column, false);
    m_countCellsToRefresh.insert(key);
    const int m = std::max(1, m_minSamples);
    if (n < m)
    {
        m_veFill.set(row, column, COLOUR_COLLECTING);
        m_veTextColour.set(row, column, WHITE);
        message("Collecting data", BLUE);
        m_veCellsToRefresh.insert(key);
        return;
    }
    // With a minimum of 10, proposals come at samples 10, 20, 30 and so on. Each averages all
    // samples since the last reset, not just the latest ten, so later ones move less.
    if (n % m != 0)
        return;
    m_veTextColour.set(row, column, BLACK);
    const int proposal = toInt(m_sums[size_t(key)] / m_weights[size_t(key)]);
    wxString why;
    if (!writable(row, column, proposal, &why))
    {
        m_veFill.set(row, column, COLOUR_TOO_HIGH);
        m_veTextColour.set(row, column, WHITE);
        message(why, RED);
    }
    else
    {
        m_altered.set(row, column, true);
        m_veFill.set(row, column, COLOUR_ACCEPTED);
        m_currentVE.set(row, column, proposal);
        m_veForcedText.set(row, column, wxString());
        const int previous = m_lastProposal.at(row, column, 0);
        // The width is a percentage of the previous proposal, cut to a whole number. With 80
        // before and a precision of 5, w is 4 and 76 to 84 counts as tuned. For a first proposal
        // the -100 marker makes w -5, so neither message appears and the cell keeps the accepted
        // colour.
        const int w = toInt(previous * m_precision / 100.0);
        if (w >= 0)
        {
            if (proposal < previous - w || proposal > previous + w)
                message("Tuning in progress", BLUE);
            else
            {
                m_veFill.set(row, column, COLOUR_TUNED);
                message("TUNED", GREEN);
            }
        }
        // Stored after the comparison, which needs the previous value.
        m_lastProposal.set(row, column, proposal);
        if (m_autoTune && m_veTableSymbol)
        {
            write(row, column, proposal);
            m_config->updateRegisteredViewers();
        }
        // Runs after m_currentVE and m_altered are set, since the extrapolation reads this cell's
        // new value from there.
        tuneAhead(unsigned(row), unsigned(column));
    }
    m_veCellsToRefresh.insert(key);
    // Reached for refused proposals as well, so the difference table also shows values that were
    // not taken over.
    updateStat(row, column, proposal);
}

// The difference is taken from m_originalVE, so for a cell that tune ahead filled earlier it
// counts from the filled value.
void LiveVEModel::updateStat(int row, int column, double value)
{
    const double diff = value - m_originalVE.at(row, column);
    m_difference.set(row, column, diff);
    m_diffTextColour.set(row, column, diff <= -5.0 ? WHITE : BLACK);
    m_diffShown.set(row, column, true);
    m_diffCellsToRefresh.insert(row * int(m_cols) + column);
}

// Extends the line through (x1, y1) and (x2, y2) to x and puts the result into the cell. Points
// (40, 60) and (60, 70) give 80 at x = 80. Values that writable() refuses are dropped without a
// message.
void LiveVEModel::fillAhead(int row, int column, double x1, double y1, double x2, double y2, double x)
{
    // Equal neighbouring axis points give no line to extend.
    if (x1 == x2 || !m_untouched.at(row, column) || m_skipped.at(row, column))
        return;
    const double e = Math::linearExtrapolation(x1, y1, x2, y2, x);
    if (!std::isfinite(e) || !writable(row, column, e, nullptr))
        return;
    if (m_autoTune && m_veTableSymbol)
        write(row, column, e);
    // m_currentVE is left alone, so the filled number is displayed through the forced text. The
    // cell also stays untouched, so a later fill may replace this one until a sample of its own
    // arrives.
    m_originalVE.set(row, column, toInt(e));
    m_veForcedText.set(row, column, wxString::Format("%d", toInt(e)));
    m_veFill.set(row, column, COLOUR_FILLED);
    m_veCellsToRefresh.insert(row * int(m_cols) + column);
}

// Looks for a second accepted cell next to the one just tuned and fills the cell beyond the pair,
// toward lower row numbers or toward higher columns. The direction flags are independent, so both
// may act on one call.
void LiveVEModel::tuneAhead(unsigned row, unsigned column)
{
    using V = RTLiveAnalyzerSettingsValues;
    if (m_tuneAheadFlags == 0)
        return;
    const int r = int(row), c = int(column);
    auto ve = [this](int rr, int cc) { return double(m_currentVE.at(rr, cc, 0)); };
    if ((m_tuneAheadFlags & V::TUNE_UP) && r > 0)
    {
        // If the neighbour further along is accepted, the fill goes two cells ahead; otherwise the
        // accepted cell behind serves as the first point and the fill goes one ahead. With rows at
        // 80, 60, 40 and row 1 just tuned, an accepted row 2 leads to a fill of row 0. Only one of
        // the two is tried, even if fillAhead() then declines.
        if (r >= 2 && m_altered.at(r - 1, c))
            fillAhead(r - 2, c, m_yAxis[size_t(r)], ve(r, c), m_yAxis[size_t(r - 1)], ve(r - 1, c),
                      m_yAxis[size_t(r - 2)]);
        else if (r + 1 <= int(m_rows) - 1 && m_altered.at(r + 1, c))
            fillAhead(r - 1, c, m_yAxis[size_t(r + 1)], ve(r + 1, c), m_yAxis[size_t(r)], ve(r, c),
                      m_yAxis[size_t(r - 1)]);
    }
    if ((m_tuneAheadFlags & V::TUNE_RIGHT) && c < int(m_cols) - 1)
    {
        // c + 2 must still be a column, hence the bound on c + 1.
        if (c + 1 < int(m_cols) - 1 && m_altered.at(r, c + 1))
            fillAhead(r, c + 2, m_xAxis[size_t(c)], ve(r, c), m_xAxis[size_t(c + 1)], ve(r, c + 1),
                      m_xAxis[size_t(c + 2)]);
        else if (c >= 1 && m_altered.at(r, c - 1))
            fillAhead(r, c + 1, m_xAxis[size_t(c - 1)], ve(r, c - 1), m_xAxis[size_t(c)], ve(r, c),
                      m_xAxis[size_t(c + 1)]);
    }
    if (m_veTableSymbol && m_autoTune)
        m_config->updateRegisteredViewers();
}

// Finds the top left cell of a 3 x 3 window around the given cell, shifted inward at the edges: in
// a table of 16 rows, row 15 gives first row 13. On false the two outputs are not set.
bool LiveVEModel::zoomWindow(int row, int column, int& firstRow, int& firstColumn) const
{
    if (m_rows < 3 || m_cols < 3 || !m_currentVE.inside(row, column))
        return false;
    firstRow = row == 0 ? 0 : row == int(m_rows) - 1 ? int(m_rows) - 3 : row - 1;
    firstColumn = column == 0 ? 0 : column == int(m_cols) - 1 ? int(m_cols) - 3 : column - 1;
    return true;
}

// The average keeps its sign while the maximum is an absolute size: differences of +4 and -6 give
// 2 cells, an average of -1 and a maximum of 6. The outputs are filled in either case; true is
// returned only if something changed and auto tune is on.
bool LiveVEModel::changeStatistics(int& altered, double& average, double& maximum) const
{
    altered = 0;
    double sum = 0;
    maximum = 0;
    // Only cells whose proposal was accepted take part: a cell tune ahead filled keeps its old current value
    // while its original becomes the filled one, so its difference would count the fill backwards.
    for (unsigned i = 0; i < m_currentVE.size(); ++i)
    {
        if (!m_altered.get(i))
            continue;
        const int diff = m_currentVE.get(i) - m_originalVE.get(i);
        if (diff == 0)
            continue;
        ++altered;
        sum += diff;
        maximum = std::max(maximum, double(std::abs(diff)));
    }
    average = altered ? sum / altered : 0.0;
    return altered > 0 && m_autoTune;
}

// Hands over the queued cells and empties the queue, so each change is reported once and a second
// caller would get nothing. Keys are row * columns + column, as in the two functions below.
IntSet LiveVEModel::takeVeCellsToRefresh()
{
    IntSet taken = m_veCellsToRefresh;
    m_veCellsToRefresh.clear();
    return taken;
}

IntSet LiveVEModel::takeCountCellsToRefresh()
{
    IntSet taken = m_countCellsToRefresh;
    m_countCellsToRefresh.clear();
    return taken;
}

IntSet LiveVEModel::takeDiffCellsToRefresh()
{
    IntSet taken = m_diffCellsToRefresh;
    m_diffCellsToRefresh.clear();
    return taken;
}
