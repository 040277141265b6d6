#include "dialogs/core/CamshaftTableLockViewer.h"

#include "common/Logger.h"
#include "config/QDPreferences.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <cmath>

const char* const CamshaftTableLockViewer::InletTable = "camshaft_angle1_table";
const char* const CamshaftTableLockViewer::ExhaustTable = "camshaft_angle2_table";
const char* const CamshaftTableLockViewer::EnabledKey = "/gauges/vvti_camshaft_lock_enabled";
const char* const CamshaftTableLockViewer::DifferenceKey = "/gauges/vvti_camshaft_lock_difference";

bool CamshaftTableLockViewer::isEnabled()
{
    return QDPreferences::GetValueLong(EnabledKey) != 0;
}

double CamshaftTableLockViewer::cell(const Table& table, int row, int col)
{
    return m_dataMgr->getDataFromViewerModel(table.symbol, row, col);
}

void CamshaftTableLockViewer::takeSnapshot(Table& table)
{
    table.snapshot.assign(size_t(table.rows()) * table.cols(), 0.0);
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c)
            table.snapshot[size_t(r) * table.cols() + c] = cell(table, r, c);
}

void CamshaftTableLockViewer::initialize()
{
    SymbolMgr* symbols = m_symbols;
    if (!symbols && MTConfigHelper::getMTConfigData())
        symbols = &MTConfigHelper::getMTConfigData()->getSymbolMgr();
    const Symbol* inlet = symbols ? symbols->getSymbol(InletTable) : nullptr;
    const Symbol* exhaust = symbols ? symbols->getSymbol(ExhaustTable) : nullptr;
    if (!inlet || !exhaust || inlet->m_order == 0 || exhaust->m_order == 0)
        return;
    // A table past 32 x 32 cannot be kept cell for cell; the lock stays off rather than write zeros.
    for (const Symbol* s : {inlet, exhaust})
        if (s->m_shape[0] > MaxSide || s->m_shape[1] > MaxSide || s->m_shape[0] < 1 || s->m_shape[1] < 1)
        {
            if (!m_refused)
                Logger::log(LOG_WARNING, "Camshaft table lock off: " + s->getName() +
                                             wxString::Format(" has %d x %d cells, more than the lock keeps.",
                                                              s->m_shape[1], s->m_shape[0]));
            m_refused = true;
            return;
        }
    m_inlet = Table{*inlet, {}, {}, {}};
    m_exhaust = Table{*exhaust, {}, {}, {}};
    takeSnapshot(m_inlet);
    takeSnapshot(m_exhaust);
    m_initialized = true;
}

bool CamshaftTableLockViewer::hasChanged(Table& table)
{
    table.changes.clear();
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c)
        {
            double& seen = table.snapshot[size_t(r) * table.cols() + c];
            const double now = cell(table, r, c);
            if (std::fabs(now - seen) <= 1e-6)
                continue;
            seen = now;
            if (table.echoes.erase({r, c}))
                continue;
            table.changes.push_back({r, c});
        }
    return !table.changes.empty();
}

void CamshaftTableLockViewer::copyChanges(Table& from, Table& to, double offset)
{
    for (const Cell& at : from.changes)
    {
        if (at.first >= to.rows() || at.second >= to.cols())
            continue;
        double value = cell(from, at.first, at.second) + offset;
        if (value > to.symbol.m_hi)
            value = to.symbol.m_hi;
        if (value < to.symbol.m_lo)
            value = to.symbol.m_lo;
        // A copy that leaves the cell as it was comes back as no change: marking it would swallow the
        // user's next real edit of that cell.
        if (std::fabs(value - cell(to, at.first, at.second)) <= 1e-6)
            continue;
        m_dataMgr->setModelData(to.symbol, at.first, at.second, value);
        m_dataMgr->requestWrite(to.symbol, at.first, at.second);
        to.echoes.insert(at);
    }
    from.changes.clear();
    m_dataMgr->updateRegisteredViewers();
}

void CamshaftTableLockViewer::update()
{
    if (!m_dataMgr)
        return;
    m_difference = QDPreferences::GetValueDouble(DifferenceKey, wxVariant(0.0));
    if (!m_initialized)
    {
        initialize();
        return;
    }
    if (!isEnabled())
    {
        takeSnapshot(m_inlet);
        takeSnapshot(m_exhaust);
        m_inlet.echoes.clear();
        m_exhaust.echoes.clear();
        return;
    }
    if (hasChanged(m_inlet))
        copyChanges(m_inlet, m_exhaust, -m_difference);
    else if (hasChanged(m_exhaust))
        copyChanges(m_exhaust, m_inlet, m_difference);
}

void CamshaftTableLockViewer::updateModel()
{
    // The lock shows no cell a user could change: its snapshots are only what the edited copy held at its
    // last refresh, and its copies went into the edited copy when it made them. Putting a snapshot back
    // would write that old value over whatever came since and before the refresh that tells the lock of
    // it (another window's Send, a read of the ECU, the lock's own copy), so every cell stays as the
    // edited copy holds it, and requestWrite() sends only what differs from the ECU.
}

void CamshaftTableLockViewer::requestWrite()
{
    if (!m_dataMgr || !m_initialized)
        return;
    for (Table* t : {&m_inlet, &m_exhaust})
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->cols(); ++c)
                m_dataMgr->requestWrite(t->symbol, r, c);
}

std::vector<Symbol*> CamshaftTableLockViewer::getSymbols()
{
    if (!m_initialized)
        return {};
    return {new Symbol(m_inlet.symbol), new Symbol(m_exhaust.symbol)};
}
