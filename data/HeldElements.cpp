#include "data/HeldElements.h"

#include <cmath>
#include <cstring>

namespace {
/// A float, a bit field or a formula has no integer raw number: its value stands for its bytes.
bool hasRawNumber(const Symbol& symbol)
{
    return !symbol.m_float && symbol.m_bitLo == -1 && symbol.m_expr.empty();
}

/// Equal as a grid compares what it shows, a value that reads as no number (nan) alike.
bool sameShown(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

void HeldElements::reset(size_t count)
{
    m_shown.assign(count, 0.0);
    m_raw.assign(count, 0);
    m_value.assign(count, 0.0);
}

void HeldElements::hold(STDataMgrBase& mgr, const Symbol& symbol, size_t at, unsigned row, unsigned col,
                        double shown)
{
    if (at >= m_shown.size())
        return;
    m_shown[at] = shown;
    if (hasRawNumber(symbol))
        m_raw[at] = mgr.getRawModelData(symbol, row, col);
    else
        m_value[at] = mgr.getDataFromViewerModel(symbol, row, col);
}

bool HeldElements::untouched(size_t at, double shown) const
{
    return at < m_shown.size() && sameShown(m_shown[at], shown);
}

void HeldElements::keep(STDataMgrBase& mgr, const Symbol& symbol, size_t at, unsigned row, unsigned col) const
{
    if (at >= m_shown.size())
        return;
    if (!hasRawNumber(symbol))
    {
        // The value taken from the element's bytes gives them back (a float is its value).
        if (!sameBits(mgr.getDataFromViewerModel(symbol, row, col), m_value[at]))
            mgr.setModelData(symbol, row, col, m_value[at]);
        return;
    }
    if (mgr.getRawModelData(symbol, row, col) != m_raw[at])
        mgr.setRawModelData(symbol, row, col, m_raw[at]);
}
