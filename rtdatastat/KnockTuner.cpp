/*
 * Proposes a knock gain per cylinder and a knock noise table from log data, and writes them to the
 * configuration being tuned. prepare() must succeed first: it resolves the symbols, sizes the
 * layers and reads the present values from the log's configuration. beginRun() then copies the
 * tables, processData() sorts each record into the copy, and finishRun() swaps the copy in and
 * works out the proposals. accept() writes to mStDataMgrTune, not to the log's m_stDataMgr.
 * Cylinder layers and gain vectors are indexed by position in m_knockEntries, while symbol names
 * are built from the entry itself.
 */
#include "rtdatastat/KnockTuner.h"
#include "common/Logger.h"
#include "common/RPNParser.h"
#include "data/CylinderOrders.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "loghistory/LogHistoryBase.h"
#include "parsers/EditorDescs.h"
#include "rtdatastat/SymbolGetter.h"

#include <cmath>

using quor::quordesk::LinearTableStatCollector;
using quor::quordesk::StatTable;

const wxString KnockTuner::PROPOSED_KNOCK_NOISE_SYMBOL_NAME = "proposed_knock_noise";

namespace {
// These strings must match the role values that validate() puts into m_symbolRoles.
const char* const TABLE_ROLES[] = {"x_bin", "y_bin", "table", "x_rt", "y_rt"};

wxString gainName(int entry)
{
    return wxString::Format("knock_gain%d", entry);
}
wxString knockValueName(int entry)
{
    return wxString::Format("knockval%d", entry);
}
} // namespace

KnockTuner::KnockTuner(STDataMgrBase* tune) : mStDataMgrTune(tune) {}

// Returns false so that a failed check can end in one return statement. Callers pass log as false
// to keep the message out of the log here, as prepare() does where it has just logged a line of
// its own.
bool KnockTuner::fail(const wxString& message, bool log)
{
    m_error = message;
    if (log)
        Logger::log(LOG_ERROR, "KnockTuner: " + message);
    m_valid = false;
    return false;
}

// Uses find, so an unknown name gives null and adds no entry. The later steps dereference the
// result untested and rely on validate() having checked every role they ask for.
Symbol* KnockTuner::role(const wxString& name) const
{
    auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : it->second;
}

bool KnockTuner::prepare(LogHistoryBase* history, QuorTableDesc* tableDesc)
{
    if (!history)
        return fail("The log history is missing.");
    return prepare(history->m_symbolMgr, history->m_stDataMgr, tableDesc);
}

bool KnockTuner::prepare(SymbolMgr* symbols, STDataMgrBase* logConfig, QuorTableDesc* tableDesc)
{
    // Stays false until the last step has succeeded, so after a failed prepare() both beginRun()
    // and accept() do nothing.
    m_valid = false;
    m_error.clear();
    m_stDataMgr = logConfig;
    if (!mStDataMgrTune)
    {
        Logger::logf(LOG_ERROR, "KnockTuner::prepare() in line:%d mStDataMgrTune is NULL!", __LINE__);
        return fail("No configuration to tune.", false);
    }
    if (!m_stDataMgr)
    {
        Logger::logf(LOG_ERROR, "KnockTuner::prepare() in line:%d m_stDataMgr is NULL!", __LINE__);
        return fail("The log carries no configuration.", false);
    }
    if (!tableDesc)
    {
        Logger::logf(LOG_ERROR, "KnockTuner::prepare() in line:%d tableDesc is NULL!", __LINE__);
        return fail("The ECU description has no knock table to tune: a table \"knockTblMAP\", or\n"
                    "\"knockTblTPS\" on an alpha-N setup. This firmware build's description has none;\n"
                    "Knock Tune runs with a firmware whose description has one.",
                    false);
    }
    if (!validate(symbols, tableDesc))
        return false;
    // Must follow validate(), which empties m_requiredValues and would drop the names added here.
    registerProposedKnockNoiseSymbol(symbols);
    initTables();
    updateTableFromConfig();
    if (!updateGainsFromConfig())
        return false;
    m_valid = true;
    return true;
}

bool KnockTuner::validate(SymbolMgr* symbols, QuorTableDesc* tableDesc)
{
    m_knockEntries = CylinderOrders::getUsedKnockEntries();
    if (m_knockEntries.empty())
        return fail("No knock entries are in use (the cylinder count is not known).");
    // The map goes from symbol name to role, so if the description names one symbol for two roles,
    // the later assignment wins.
    m_symbolRoles.clear();
    m_symbolRoles[tableDesc->xSTSymbol] = "x_bin";
    m_symbolRoles[tableDesc->ySTSymbol] = "y_bin";
    m_symbolRoles[tableDesc->zSTSymbol] = "table";
    m_symbolRoles[tableDesc->xRTSymbol] = "x_rt";
    m_symbolRoles[tableDesc->yRTSymbol] = "y_rt";
    for (int entry : m_knockEntries)
    {
        if (entry < 0)
            return fail("A cylinder has no knock entry.");
        m_symbolRoles[gainName(entry)] = gainName(entry);
    }
    SymbolGetter getter(symbols);
    if (!getter.get(m_symbolRoles, m_symbols))
        return fail("The ECU description's symbols cannot be read.", false);
    for (const char* name : TABLE_ROLES)
        if (!role(name))
            return fail(
                wxString::Format("The knock table \"%s\" lacks its %s symbol.", tableDesc->name, name));
    for (int entry : m_knockEntries)
        if (!role(gainName(entry)))
            return fail("The ECU description has no " + gainName(entry) + ".");

    // These names serve twice: requiredNames() lists them for the caller, and processData() has
    // the values of each record filled into the same map.
    m_requiredValues.clear();
    m_requiredValues[role("x_rt")->getName()] = 0;
    m_requiredValues[role("y_rt")->getName()] = 0;
    for (int entry : m_knockEntries)
        m_requiredValues[knockValueName(entry)] = 0;

    m_gainSteps.clear();
    // The gain list of the last entry stands for all cylinders. Its order matters, because a
    // step's position in it is the number the configuration stores.
    const Symbol* gains = role(gainName(m_knockEntries.back()));
    if (gains->m_bitFields.empty())
        return fail(gainName(m_knockEntries.back()) + " has no selectable gains.");
    for (const wxString& name : gains->m_bitFields)
    {
        double step = 0;
        // ToCDouble expects a decimal point whatever the user's locale; the second test turns away
        // text that parses as infinity or NaN.
        if (!name.ToCDouble(&step) || !std::isfinite(step))
            return fail("The selectable gain \"" + name + "\" is not a number.", false);
        m_gainSteps.push_back(step);
    }
    return true;
}

void KnockTuner::registerProposedKnockNoiseSymbol(SymbolMgr* symbols)
{
    const wxString expression = "{ knock_ref_noise }";
    RPNParser parser;
    parser.setShowExceptions(false);
    // The inputs of the expression are required as well as its result.
    for (const wxString& name : parser.getVariables(expression))
        m_requiredValues[name] = 0;
    m_requiredValues[PROPOSED_KNOCK_NOISE_SYMBOL_NAME] = 0;
    // A registry that already has the name keeps its own symbol of it.
    Symbol* noise = symbols->getSymbol(PROPOSED_KNOCK_NOISE_SYMBOL_NAME);
    if (!noise)
    {
        auto* created = new Symbol();
        created->setBasic(PROPOSED_KNOCK_NOISE_SYMBOL_NAME, "", false, -1, -1);
        created->setExpr(PROPOSED_KNOCK_NOISE_SYMBOL_NAME, expression);
        noise = symbols->addSymbol(created);
    }
    m_symbols[PROPOSED_KNOCK_NOISE_SYMBOL_NAME] = noise;
}

void KnockTuner::initTables()
{
    // A negative shape is clamped to 0 before the conversion, which would otherwise turn it into a
    // huge unsigned count.
    const unsigned yCount = unsigned(std::max(role("y_bin")->m_shape[0], 0));
    const unsigned xCount = unsigned(std::max(role("x_bin")->m_shape[0], 0));
    // Drops all layers and their samples, so the named layers can only be added afterwards. Keys 0
    // to n - 1 belong to the n cylinders.
    m_statTable.set_size(yCount, xCount, int(m_knockEntries.size()));
    m_statTable.row_headers.assign(yCount, 0);
    m_statTable.col_headers.assign(xCount, 0);
    for (int key : {LAYER_AVERAGE, LAYER_KNOCK_TABLE, LAYER_PROPOSED_TABLE, LAYER_DIFFERENCE})
        m_statTable.add_layer(key);
}

void KnockTuner::updateTableFromConfig()
{
    const Symbol& yBins = *role("y_bin");
    const Symbol& xBins = *role("x_bin");
    const Symbol& table = *role("table");
    for (unsigned i = 0; i < m_statTable.rows; ++i)
        m_statTable.row_headers[i] = int(m_stDataMgr->getDataFromViewerModel(yBins, 0, i));
    for (unsigned j = 0; j < m_statTable.cols; ++j)
        m_statTable.col_headers[j] = int(m_stDataMgr->getDataFromViewerModel(xBins, 0, j));
    // Each cell of the fresh layer gets exactly one sample, so its mean is the table value itself,
    // cut to an integer.
    StatTable<int>* knockTable = m_statTable.layer(LAYER_KNOCK_TABLE);
    for (unsigned i = 0; i < m_statTable.rows; ++i)
        for (unsigned j = 0; j < m_statTable.cols; ++j)
            knockTable->cells[i][j].add(int(m_stDataMgr->getDataFromViewerModel(table, i, j)));
}

bool KnockTuner::updateGainsFromConfig()
{
    m_currentGains.clear();
    m_proposedGains.clear();
    m_calculatedGains.clear();
    for (int entry : m_knockEntries)
    {
        const double index = m_stDataMgr->getDataFromViewerModel(*role(gainName(entry)), 0, 0);
        // Written as a negation so that NaN is refused too. With 8 gains, the indexes from 0 up to
        // but not including 8 pass.
        if (!(index >= 0) || index >= double(m_gainSteps.size()))
            return fail(wxString::Format("%s holds %g, which is none of its %u gains.", gainName(entry),
                                         index, unsigned(m_gainSteps.size())));
        m_currentGains.push_back(m_gainSteps[size_t(index)]);
        // The proposals start as the present gains, so there is a value to show before any run.
        m_proposedGains.push_back(m_currentGains.back());
    }
    return true;
}

wxArrayString KnockTuner::requiredNames() const
{
    wxArrayString names;
    for (const auto& entry : m_requiredValues)
        names.Add(entry.first);
    return names;
}

void KnockTuner::beginRun()
{
    if (!m_valid)
        return;
    // Working on a copy leaves m_statTable as it was if the run is broken off. The copy carries
    // the samples of earlier completed runs, so runs add up until prepare() rebuilds the tables.
    m_runTable = m_statTable;
    m_running = true;
}

void KnockTuner::processData(const DoubleHash& values, bool)
{
    if (!m_running)
        return;
    SymbolValueGetter getter;
    // A record the getter cannot serve in full adds no sample to any layer.
    if (!getter.get(m_requiredValues, values))
        return;
    const double x = m_requiredValues[role("x_rt")->getName()];
    const double y = m_requiredValues[role("y_rt")->getName()];
    // The y value picks the row and x the column, both cut to integers. With row headers 1000,
    // 2000 and 3000, a y of 1500.7 becomes 1500 and goes to row 1, 900 goes to row 0, and 3000 or
    // more is dropped.
    LinearTableStatCollector<int> collector(&m_runTable.row_headers, &m_runTable.col_headers);
    for (size_t i = 0; i < m_knockEntries.size(); ++i)
    {
        collector.table = m_runTable.layer(int(i));
        if (collector.table)
            collector.add(int(y), int(x), int(m_requiredValues[knockValueName(m_knockEntries[i])]));
    }
    collector.table = m_runTable.layer(LAYER_PROPOSED_TABLE);
    if (collector.table)
        collector.add(int(y), int(x), int(m_requiredValues[PROPOSED_KNOCK_NOISE_SYMBOL_NAME]));
}

void KnockTuner::finishRun(bool completed)
{
    // The exchange clears the flag even for a run that was broken off, and lets just one caller
    // per run go on to the evaluation.
    if (!m_running.exchange(false) || !completed)
        return;
    std::swap(m_statTable, m_runTable);
    m_runTable = {};
    // The order counts: setProposedGains() reads what calculateGains() stores.
    fillAvrgLayer();
    calculateGains();
    setProposedGains();
    m_evaluated = true;
}

void KnockTuner::fillAvrgLayer()
{
    StatTable<int>* average = m_statTable.layer(LAYER_AVERAGE);
    const int n = int(m_knockEntries.size());
    if (!average || n == 0)
        return;
    for (unsigned i = 0; i < m_statTable.rows; ++i)
        for (unsigned j = 0; j < m_statTable.cols; ++j)
        {
            // A cylinder without samples in this cell adds 0 but still counts in n. Means of 40,
            // 42, 44 and 0 give 126 / 4, stored as 31.
            int sum = 0;
            for (int key = 0; key < n; ++key)
                if (const StatTable<int>* layer = m_statTable.layer(key))
                    sum += layer->cellMean(i, j);
            average->cells[i][j].add(sum / n);
        }
}

void KnockTuner::calculateGains()
{
    const size_t n = m_knockEntries.size();
    std::vector<double> means(n, 0.0);
    double total = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const StatTable<int>* layer = m_statTable.layer(int(i));
        // Compares the cylinders over row 2, columns 1 to 5 alone. On a smaller table all means
        // stay 0, every quotient below is NaN, and the gains remain as they are.
        if (layer && m_statTable.rows >= 4 && m_statTable.cols >= 7)
            means[i] = layer->mean(2, 1, 3, 6);
        total += means[i];
    }
    const double target = n ? total / double(n) : 0.0;
    m_calculatedGains.assign(n, 0.0);
    // Scales each gain to bring its cylinder to the common mean. With gains of 1.0 and means of 40
    // and 60 the target is 50, giving 1.25 and about 0.83.
    for (size_t i = 0; i < n; ++i)
        m_calculatedGains[i] = m_currentGains[i] * target / means[i];
}

// Turns a calculated gain into a selectable step, rounding toward the current gain so that a
// proposal does not overshoot the calculation. It relies on m_gainSteps running from largest to
// smallest.
double KnockTuner::getProposedGainValue(double current, double calculated) const
{
    // NaN arises when both the cylinder mean and the target are 0; there is nothing to go by, so
    // the gain stays.
    if (m_gainSteps.empty() || std::isnan(calculated))
        return current;
    const double largest = m_gainSteps.front();
    const double smallest = m_gainSteps.back();
    if (calculated > largest)
        return largest;
    if (calculated < smallest)
        return smallest;
    if (std::fabs(current - calculated) < 1e-6)
        return current;
    if (current > calculated)
    {
        // Searching from the smallest step up finds the nearest one above the target: with steps
        // 3, 2, 1, a current gain of 3 and a calculated 1.4, the result is 2.
        for (auto it = m_gainSteps.rbegin(); it != m_gainSteps.rend(); ++it)
            if (*it > calculated)
                return *it;
    }
    else if (calculated > current)
    {
        // Searching from the largest step down finds the nearest one below: with the same steps, a
        // current gain of 1 and a calculated 2.6 also give 2.
        for (double step : m_gainSteps)
            if (step < calculated)
                return step;
    }
    return current;
}

void KnockTuner::setProposedGains()
{
    for (size_t i = 0; i < m_proposedGains.size() && i < m_calculatedGains.size(); ++i)
    {
        const double proposed = getProposedGainValue(m_currentGains[i], m_calculatedGains[i]);
        // Stored before the check below, because getKnockGainBitIdx() reads m_proposedGains.
        m_proposedGains[i] = proposed;
        // Only a selectable step can be written; anything else keeps the gain the ECU has.
        if (getKnockGainBitIdx(unsigned(i)) >= m_gainSteps.size())
            m_proposedGains[i] = m_currentGains[i];
    }
}

// Gives the position of the proposed gain in the step list, or the list's size when there is no
// match, which callers test for.
unsigned KnockTuner::getKnockGainBitIdx(unsigned i) const
{
    if (i >= m_proposedGains.size())
        return unsigned(m_gainSteps.size());
    for (size_t k = 0; k < m_gainSteps.size(); ++k)
        if (m_gainSteps[k] == m_proposedGains[i])
            return unsigned(k);
    return unsigned(m_gainSteps.size());
}

bool KnockTuner::accept()
{
    // Refuses while a run is still gathering and before a completed run has been evaluated.
    if (!m_valid || !m_evaluated || m_running)
        return false;
    acceptProposedGains();
    acceptProposedKnockNoiseTable();
    // Comes after both writes, so the viewers are updated once with all new values in place.
    mStDataMgrTune->updateRegisteredViewers();
    return true;
}

void KnockTuner::acceptProposedGains()
{
    for (size_t i = 0; i < m_knockEntries.size(); ++i)
    {
        const unsigned k = getKnockGainBitIdx(unsigned(i));
        if (k >= m_gainSteps.size())
            continue;
        const Symbol& gain = *role(gainName(m_knockEntries[i]));
        // The configuration receives the position of the step, not the gain itself.
        mStDataMgrTune->setModelData(gain, 0, 0, double(k));
        mStDataMgrTune->requestWrite(gain, 0, 0);
    }
}

void KnockTuner::acceptProposedKnockNoiseTable()
{
    const Symbol& table = *role("table");
    const StatTable<int>* noise = m_statTable.layer(LAYER_PROPOSED_TABLE);
    if (!noise)
        return;
    // For the table symbol, m_shape[1] counts the rows and m_shape[0] the columns.
    for (unsigned i = 0; i < unsigned(std::max(table.m_shape[1], 0)); ++i)
        for (unsigned j = 0; j < unsigned(std::max(table.m_shape[0], 0)); ++j)
        {
            // Cells the run never reached keep the value they have in the tuned configuration;
            // writing their mean would set them to 0. Positions outside the gathered layer also
            // count as empty.
            if (noise->cellEmpty(i, j))
                continue;
            mStDataMgrTune->setModelData(table, i, j, double(noise->cellMean(i, j)));
            mStDataMgrTune->requestWrite(table, i, j);
        }
}
