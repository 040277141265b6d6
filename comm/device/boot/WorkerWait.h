// The wait for the link's worker to let go of the client it runs, before the next client is registered: a
// client registered while the worker still finishes the one before loses its first answers.
#pragma once

#include "comm/link/CommunicationController2.h"

#include <wx/event.h>
#include <wx/longlong.h>
#include <wx/timer.h>

#include <functional>

class QuorDeviceControllerBase;

/// Looks at the worker of a device controller every 20 ms (GUI thread) until it has ended or the bound has
/// passed, then calls what was given once.
class WorkerWait : public wxEvtHandler
{
public:
    /// How long a wait lasts at the most.
    static constexpr int BoundMs = 20000;

    WorkerWait();
    ~WorkerWait() override;

    /// Starts a wait on the worker of `controller` (none counts as ended), replacing one under way; `then`
    /// is told whether the worker ended (false: the bound passed first). The first look is 20 ms on.
    void start(QuorDeviceControllerBase* controller, std::function<void(bool ended)> then);
    /// A wait under way calls nothing.
    void cancel();

    /// Whether the worker of `controller` has ended (or there is none).
    static bool workerEnded(QuorDeviceControllerBase* controller);
    /// What the worker of `controller` is in now and for how long (nothing, when there is none).
    static CommunicationController2::Hold workerHold(QuorDeviceControllerBase* controller);

private:
    void OnTimer(wxTimerEvent& event);

    QuorDeviceControllerBase* m_controller = nullptr;
    std::function<void(bool)> m_then;
    wxTimer m_timer{this};
    wxLongLong m_start;
};
