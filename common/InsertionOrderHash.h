// InsertionOrderHash: a map that iterates its entries in the order their keys were first used, for
// the modest tables (structure members, map-file symbols, rules, variables) whose order matters.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

template <class K, class V> class InsertionOrderHash
{
public:
    using KeyList = std::vector<K>;
    using ValueMap = std::map<K, V>;
    using value_type = typename ValueMap::value_type;

    // Walks the key list and looks each key up in the value map, so iteration follows first use.
    // It keeps a copy of the current key; keys added while iterating are visited too.
    template <class Owner, class Entry> class basic_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = typename InsertionOrderHash::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = Entry*;
        using reference = Entry&;

        basic_iterator(Owner* owner, size_t position) : m_owner(owner), m_position(position) { load(); }

        basic_iterator& operator++()
        {
            ++m_position;
            load();
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator before = *this;
            ++*this;
            return before;
        }
        Entry& operator*() const { return *m_owner->m_values.find(m_key); }
        Entry* operator->() const { return &**this; }
        bool operator==(const basic_iterator& other) const
        {
            return m_owner == other.m_owner && m_position == other.m_position;
        }
        bool operator!=(const basic_iterator& other) const { return !(*this == other); }

    private:
        void load()
        {
            if (m_position < m_owner->m_keys.size())
                m_key = m_owner->m_keys[m_position];
            else
                m_position = m_owner->m_keys.size();
        }

        Owner* m_owner;
        size_t m_position;
        K m_key{};
    };

    using iterator = basic_iterator<InsertionOrderHash, value_type>;
    using const_iterator = basic_iterator<const InsertionOrderHash, const value_type>;

    // The value of `key`, default-constructed and appended to the order when the key is new.
    V& operator[](const K& key)
    {
        auto found = m_values.find(key);
        if (found != m_values.end())
            return found->second;
        m_keys.push_back(key);
        return m_values.emplace(key, V()).first->second;
    }

    void clear()
    {
        m_keys.clear();
        m_values.clear();
    }

    size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    // Tests for a key without adding it.
    bool contains(const K& key) const { return m_values.find(key) != m_values.end(); }

    // The keys in first-use order and the values by key, for reading without inserting.
    const KeyList& keys() const { return m_keys; }
    const ValueMap& values() const { return m_values; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_keys.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_keys.size()); }

private:
    KeyList m_keys;
    ValueMap m_values;
};
