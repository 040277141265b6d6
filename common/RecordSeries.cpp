#include "common/RecordSeries.h"

#include <algorithm>

namespace {
// A column may hold this many empty slots beyond twice its values (or the records reserved for it) before
// an index goes to the side map.
constexpr int64_t kSlack = 4096;
} // namespace

void RecordSeries::reserve(int first, size_t count)
{
    m_reserved = count;
    if (m_values.empty() && m_side.empty())
    {
        m_first = first;
        m_values.assign(count, 0.0);
        m_present.assign((count + 63) / 64, 0);
        return;
    }
    m_values.reserve(count);
    m_present.reserve((count + 63) / 64);
}

void RecordSeries::adopt(int first, Column&& values)
{
    clear();
    m_first = first;
    m_values = std::move(values);
    m_present.assign((m_values.size() + 63) / 64, ~uint64_t(0));
    // The bits past the last record stay clear, so a later write there counts as a new value.
    if (const size_t tail = m_values.size() & 63)
        m_present.back() = (uint64_t(1) << tail) - 1;
    m_count = m_values.size();
    m_reserved = m_values.size();
}

bool RecordSeries::has(int index) const
{
    if (inColumn(index))
        return present(static_cast<size_t>(index - m_first));
    return m_side.count(index) != 0;
}

bool RecordSeries::makeRoom(int index)
{
    if (inColumn(index))
        return true;
    if (m_side.count(index))
        return false;
    const int64_t limit = 2 * static_cast<int64_t>(std::max(m_count, m_reserved)) + kSlack;
    if (m_values.empty())
    {
        m_first = index;
        m_values.assign(1, 0.0);
        m_present.assign(1, 0);
        return true;
    }
    const int64_t size = static_cast<int64_t>(m_values.size());
    if (index >= m_first)
    {
        const int64_t wanted = static_cast<int64_t>(index) - m_first + 1;
        if (wanted > limit)
            return false;
        m_values.resize(static_cast<size_t>(wanted), 0.0);
        m_present.resize(static_cast<size_t>((wanted + 63) / 64), 0);
        return true;
    }
    const int64_t shift = static_cast<int64_t>(m_first) - index;
    if (size + shift > limit)
        return false;
    // An index before the column: the column moves up by `shift` slots, its bits with it.
    Column values(static_cast<size_t>(size + shift), 0.0);
    std::vector<uint64_t> bits(static_cast<size_t>((size + shift + 63) / 64), 0);
    for (size_t slot = 0; slot < m_values.size(); ++slot)
    {
        const size_t to = slot + static_cast<size_t>(shift);
        values[to] = m_values[slot];
        if (present(slot))
            bits[to >> 6] |= uint64_t(1) << (to & 63);
    }
    m_values.swap(values);
    m_present.swap(bits);
    m_first = index;
    return true;
}

double& RecordSeries::insert(int index)
{
    if (!makeRoom(index))
    {
        auto inserted = m_side.emplace(index, 0.0);
        if (inserted.second)
            ++m_count;
        return inserted.first->second;
    }
    return slotValue(static_cast<size_t>(index - m_first));
}

size_t RecordSeries::erase(int index)
{
    if (inColumn(index))
    {
        const size_t slot = static_cast<size_t>(index - m_first);
        if (!present(slot))
            return 0;
        m_present[slot >> 6] &= ~(uint64_t(1) << (slot & 63));
        --m_count;
        return 1;
    }
    const size_t erased = m_side.erase(index);
    m_count -= erased;
    return erased;
}

void RecordSeries::clear()
{
    m_values.clear();
    m_present.clear();
    m_side.clear();
    m_first = 0;
    m_count = 0;
    m_reserved = 0;
}

RecordSeries::const_iterator::const_iterator(const RecordSeries* owner, size_t slot,
                                             std::map<int, double>::const_iterator side)
    : m_owner(owner), m_slot(slot), m_side(side)
{
}

void RecordSeries::const_iterator::settle()
{
    const size_t size = m_owner->m_values.size();
    while (m_slot < size && !m_owner->present(m_slot))
        ++m_slot;
    if (m_slot < size)
    {
        m_side = m_owner->m_side.begin();
        m_current = {m_owner->m_first + static_cast<int>(m_slot), m_owner->m_values[m_slot]};
    }
    else if (m_side != m_owner->m_side.end())
        m_current = *m_side;
}

RecordSeries::const_iterator& RecordSeries::const_iterator::operator++()
{
    if (m_slot < m_owner->m_values.size())
        ++m_slot;
    else if (m_side != m_owner->m_side.end())
        ++m_side;
    settle();
    return *this;
}

RecordSeries::const_iterator RecordSeries::begin() const
{
    const_iterator it(this, 0, m_side.begin());
    it.settle();
    return it;
}

RecordSeries::const_iterator RecordSeries::end() const
{
    return const_iterator(this, m_values.size(), m_side.end());
}

RecordSeries::const_iterator RecordSeries::find(int index) const
{
    if (inColumn(index))
    {
        const size_t slot = static_cast<size_t>(index - m_first);
        if (!present(slot))
            return end();
        const_iterator it(this, slot, m_side.begin());
        it.settle();
        return it;
    }
    auto side = m_side.find(index);
    if (side == m_side.end())
        return end();
    const_iterator it(this, m_values.size(), side);
    it.settle();
    return it;
}
