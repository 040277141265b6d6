// Swaps a process-wide instance (the state behind a static-only registry) for a fresh one for the
// life of the object and puts the previous one back afterwards, so a test can work on its own state.
#pragma once

#include <memory>
#include <utility>

template <class T> class InstanceScope
{
public:
    template <class... Args>
    explicit InstanceScope(T*& slot, Args&&... args)
        : m_slot(slot), m_own(new T(std::forward<Args>(args)...)), m_previous(slot)
    {
        m_slot = m_own.get();
    }
    ~InstanceScope() { m_slot = m_previous; }
    InstanceScope(const InstanceScope&) = delete;
    InstanceScope& operator=(const InstanceScope&) = delete;

private:
    T*& m_slot;
    std::unique_ptr<T> m_own;
    T* m_previous;
};
