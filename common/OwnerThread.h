// OwnerThread: the one thread that may change an object, for what the window thread owns and others only
// read through it (the process-wide description, its symbols, the data managers). A change on another thread
// is told as a failed assertion: the program logs it, the test executables fail the running test with it.
#pragma once

#include <atomic>
#include <thread>

class OwnerThread
{
public:
    OwnerThread() = default;
    /// A copy belongs to no thread until it is bound (a copy is made for another user).
    OwnerThread(const OwnerThread&) {}
    OwnerThread& operator=(const OwnerThread&) { return *this; }

    /// From now on only the calling thread may change the object.
    void bindToThisThread()
    {
        m_owner = std::this_thread::get_id();
        m_told = false;
    }
    /// Whether the calling thread may change the object: any thread while it is unbound.
    bool mayChange() const;
    /// Asserts mayChange(); `change` names the change for the message ("SymbolMgr::clear"). The first change
    /// made on a wrong thread is told, not each of the thousands a parse makes after it.
    void check(const char* change) const;

private:
    std::atomic<std::thread::id> m_owner{};
    mutable std::atomic<bool> m_told{false};
};
