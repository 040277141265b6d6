#include "comm/link/ReportHandle.h"

#include <chrono>
#include <thread>

ReportGate::ReportGate() : m_state(std::make_shared<State>()) {}

ReportGate::~ReportGate()
{
    close();
}

bool ReportGate::close()
{
    if (m_state->closed)
        return true;
    // Tried every millisecond rather than through a timed mutex, whose waits the thread checkers of the test
    // builds do not all see. The lock is recursive: a report that ends its own owner closes the gate from
    // inside itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(CloseBoundMs);
    while (!m_state->reporting.try_lock())
    {
        if (std::chrono::steady_clock::now() >= until)
        {
            m_state->closed = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_state->closed = true;
    m_state->reporting.unlock();
    return true;
}

bool ReportGate::isClosed() const
{
    return m_state->closed;
}
