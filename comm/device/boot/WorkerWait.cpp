/*
 * Polls a controller's worker from a timer and reports once to a callback whether it ended.
 * start() arms the timer, OnTimer() returns early until the worker has ended or the bound has
 * passed, and cancel() disarms without a report.
 */
#include "comm/device/boot/WorkerWait.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"

#include <wx/time.h>

WorkerWait::WorkerWait()
{
    Bind(wxEVT_TIMER, &WorkerWait::OnTimer, this);
}

WorkerWait::~WorkerWait()
{
    m_timer.Stop();
}

void WorkerWait::start(QuorDeviceControllerBase* controller, std::function<void(bool ended)> then)
{
    m_controller = controller;
    m_then = std::move(then);
    m_start = wxGetLocalTimeMillis();
    m_timer.Start(20);
}

void WorkerWait::cancel()
{
    m_timer.Stop();
    m_then = nullptr;
}

bool WorkerWait::workerEnded(QuorDeviceControllerBase* controller)
{
    CommunicationController2* worker = controller ? controller->m_commController : nullptr;
    return !worker || worker->hasEnded();
}

CommunicationController2::Hold WorkerWait::workerHold(QuorDeviceControllerBase* controller)
{
    CommunicationController2* worker = controller ? controller->m_commController : nullptr;
    return worker ? worker->hold() : CommunicationController2::Hold();
}

void WorkerWait::OnTimer(wxTimerEvent&)
{
    const bool ended = workerEnded(m_controller);
    if (!ended && (wxGetLocalTimeMillis() - m_start).ToLong() < BoundMs)
        return;
    m_timer.Stop();
    // Moved out and cleared before the call, so that `next` may start() another wait on this
    // object without its new callback being lost.
    std::function<void(bool)> next = std::move(m_then);
    m_then = nullptr;
    if (next)
        next(ended);
}
