// What a viewer of an array showed of each element at its last refresh, with the raw number the edited copy
// held then: an element whose shown value the user left alone goes back as that raw number, whatever the
// viewer's digits made of it (a cell shown as 14 for the ECU's 14.25 is not written as 14).
#pragma once

#include "data/STDataMgr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class HeldElements
{
public:
    /// Forgets every element; `count` follow, each held before it is asked about.
    void reset(size_t count);
    size_t size() const { return m_shown.size(); }
    /// Element `at` (`row`, `col` of `symbol`) shows `shown` while the edited copy holds its raw number.
    void hold(STDataMgrBase& mgr, const Symbol& symbol, size_t at, unsigned row, unsigned col, double shown);
    /// True while the viewer still shows what it showed at the refresh (the user did not change it); a
    /// value that reads as no number shows alike.
    bool untouched(size_t at, double shown) const;
    /// Puts the held raw number back where the edited copy now holds another (a block changed and
    /// brought back before the viewer was refreshed); an element equal to it is left alone.
    void keep(STDataMgrBase& mgr, const Symbol& symbol, size_t at, unsigned row, unsigned col) const;

private:
    std::vector<double> m_shown;
    std::vector<int64_t> m_raw;
    /// The value, for an element without a raw number of its own.
    std::vector<double> m_value;
};
