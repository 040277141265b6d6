// SafeQueue: a double-ended queue under one mutex that carries requests from the GUI thread to a
// worker (trigger-frame and Modbus requests); every operation holds the mutex for its whole duration.
#pragma once

#include <deque>
#include <mutex>

template <class T> class SafeQueue
{
public:
    virtual ~SafeQueue() = default;

    void push_back(const T& item)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_items.push_back(item);
    }
    /// A copy of the first element; the queue must not be empty (the single consumer checks first).
    T front() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_items.front();
    }
    /// Removes the first element and returns it; the queue must not be empty.
    T pop_front()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        T item = m_items.front();
        m_items.pop_front();
        return item;
    }
    /// Moves the first element into `item` when there is one: check and take in one step.
    bool try_pop_front(T& item)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_items.empty())
            return false;
        item = m_items.front();
        m_items.pop_front();
        return true;
    }
    bool empty() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_items.empty();
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_items.size();
    }
    /// Moves the first element `pred` holds of into `item` when there is one; the others keep their order.
    template <class Pred> bool try_take_first(Pred pred, T& item)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (pred(*it))
            {
                item = *it;
                m_items.erase(it);
                return true;
            }
        return false;
    }
    /// How many elements `pred` holds of.
    template <class Pred> size_t count_if(Pred pred) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t count = 0;
        for (const T& item : m_items)
            count += pred(item) ? 1 : 0;
        return count;
    }
    /// Removes every element `pred` holds of; how many went.
    template <class Pred> size_t remove_if(Pred pred)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const size_t before = m_items.size();
        for (auto it = m_items.begin(); it != m_items.end();)
            it = pred(*it) ? m_items.erase(it) : it + 1;
        return before - m_items.size();
    }

private:
    mutable std::mutex m_lock;
    std::deque<T> m_items;
};
