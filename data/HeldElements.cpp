#include "data/HeldElements.h"

void HeldElements::reset(size_t count)
{
    m_shown.assign(count, 0.0);
    m_raw.assign(count, 0);
}

void HeldElements::hold(STDataMgrBase& mgr, const Symbol& symbol, size_t at, unsigned row, unsigned col,
                        double shown)
{
    if (at >= m_shown.size())
        return;
    m_shown[at] = shown;
    m_raw[at] = mgr.getRawModelData(symbol, row, col);
}

bool HeldElements::untouched(size_t at, double shown) const
{
    return at < m_shown.size() && m_shown[at] == shown;
}

void HeldElements::keep(STDataMgrBase& mgr, const Symbol& symbol, size_t at, unsigned row, unsigned col) const
{
    if (at >= m_raw.size() || mgr.getRawModelData(symbol, row, col) == m_raw[at])
        return;
    mgr.setRawModelData(symbol, row, col, m_raw[at]);
}
