#include "comm/link/ReportHandle.h"

#include <wx/event.h>
#include <wx/thread.h>

namespace {
/// Where the reports wait for the program's loop, which runs them on its thread.
wxEvtHandler& ownersLoop()
{
    // Never destroyed: a worker may hand a report over as the program ends.
    static auto* loop = new wxEvtHandler();
    return *loop;
}

/// Runs a report on the owner's thread unless its gate is closed; `dropped` (if any) when it is.
void runUnlessClosed(const std::shared_ptr<ReportGate::State>& state, const std::function<void()>& report,
                     const std::function<void()>& dropped)
{
    {
        std::lock_guard<std::recursive_mutex> guard(state->running);
        if (!state->closed)
        {
            report();
            return;
        }
    }
    if (dropped)
        dropped();
}
} // namespace

ReportGate::ReportGate() : m_state(std::make_shared<State>())
{
    // Made on the owner's thread before any worker hands a report over.
    ownersLoop();
}

ReportGate::~ReportGate()
{
    close();
}

void ReportGate::close()
{
    std::lock_guard<std::recursive_mutex> guard(m_state->running);
    m_state->closed = true;
}

bool ReportGate::isClosed() const
{
    return m_state->closed;
}

bool ReportHandle::hand(const std::shared_ptr<ReportGate::State>& state, std::function<void()> report,
                        std::function<void()> dropped)
{
    if (state->closed)
        return false;
    if (wxThread::IsMain())
    {
        std::lock_guard<std::recursive_mutex> guard(state->running);
        if (state->closed)
            return false;
        report();
        return true;
    }
    ownersLoop().CallAfter([state, report, dropped] { runUnlessClosed(state, report, dropped); });
    return true;
}
