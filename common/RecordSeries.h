// The values of one channel over a span of log records: record index to value, kept as one contiguous
// column (the index is the position) with a bit per record telling which indexes hold a value. A graph of
// 200 channels over a long log holds tens of millions of values; a node per value would cost more than the
// values and their computation together.
//
// Reads like an int-to-double map: operator[] makes an absent entry (0.0), find() gives end() for an
// absent one, iteration yields (index, value) pairs by value. Indexes far outside the column's dense span
// go to a small side map, so an odd index never makes the column huge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/// Allocator whose value-less construction leaves a number unset: a column sized for a pass that writes
/// every slot is not filled with zeros first (a pass over a long log would touch its memory twice).
template <class T> struct UnsetAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

class RecordSeries
{
public:
    using value_type = std::pair<int, double>;
    /// The values of consecutive records; sized without setting them.
    using Column = std::vector<double, UnsetAllocator<double>>;

    RecordSeries() = default;

    // Room for `count` records from index `first` on, made once before a pass fills them.
    void reserve(int first, size_t count);
    /// Replaces everything held by `values`, the records `first`, `first` + 1 ... each holding a value.
    void adopt(int first, Column&& values);

    double& operator[](int index)
    {
        // A slot of the column (reserved or grown) is marked in place on its first write, with no call.
        if (inColumn(index))
            return slotValue(static_cast<size_t>(index - m_first));
        return insert(index);
    }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    size_t count(int index) const { return has(index) ? 1 : 0; }
    size_t erase(int index);
    void clear();

    class const_iterator
    {
    public:
        const value_type& operator*() const { return m_current; }
        const value_type* operator->() const { return &m_current; }
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const
        {
            return m_slot == other.m_slot && m_side == other.m_side;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class RecordSeries;
        const_iterator(const RecordSeries* owner, size_t slot, std::map<int, double>::const_iterator side);
        void settle();

        const RecordSeries* m_owner = nullptr;
        size_t m_slot = 0; // position in the column; the column's length once the side map is reached
        std::map<int, double>::const_iterator m_side;
        value_type m_current{0, 0.0};
    };
    using iterator = const_iterator;

    const_iterator begin() const;
    const_iterator end() const;
    const_iterator find(int index) const;

private:
    bool inColumn(int index) const
    {
        return index >= m_first &&
               static_cast<int64_t>(index) - m_first < static_cast<int64_t>(m_values.size());
    }
    bool present(size_t slot) const { return (m_present[slot >> 6] >> (slot & 63)) & 1u; }
    // The value of a column slot, made present (0.0) when it was absent.
    double& slotValue(size_t slot)
    {
        uint64_t& word = m_present[slot >> 6];
        const uint64_t bit = uint64_t(1) << (slot & 63);
        if (!(word & bit))
        {
            word |= bit;
            m_values[slot] = 0.0;
            ++m_count;
        }
        return m_values[slot];
    }
    bool has(int index) const;
    // Makes `index` a slot of the column when that keeps the column dense; false sends it to the side map.
    bool makeRoom(int index);
    double& insert(int index);

    int m_first = 0;
    Column m_values;
    std::vector<uint64_t> m_present;
    std::map<int, double> m_side;
    size_t m_count = 0;
    size_t m_reserved = 0;
};
