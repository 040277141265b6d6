#include "comm/device/LinkWork.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/Logger.h"
#include "config/UserLog.h"

std::atomic<int> LinkWork::s_endBoundMs{LinkWork::EndBoundMs};

void LinkWork::setEndBound(int ms)
{
    s_endBoundMs = ms > 0 ? ms : EndBoundMs;
}

wxString LinkWork::linkLooksAgain()
{
    return "what was running on the link is left behind, and the link looks for the ECU again once the port "
           "answers.";
}

namespace {
/// What the words say of the link once the cut-off pass was in a client's own pause: that ends at once.
wxString linkLooksAgainNow()
{
    return "what was running on the link is left behind, and the link looks for the ECU again.";
}
} // namespace

bool LinkWork::leaveBehind(CommunicationController2& worker, int waitedMs, const char* who,
                           const wxString& after)
{
    return leaveBehind(worker, worker.hold(), waitedMs, who, after);
}

bool LinkWork::leaveBehind(CommunicationController2& worker, const CommunicationController2::Hold& hold,
                           int waitedMs, const char* who, const wxString& after)
{
    const bool clean = worker.cutOffClients(CutOffBoundMs);
    if (hold.activity == CommunicationController2::ACTIVITY_PAUSE)
    {
        // Nothing of the port holds the worker: its pause ends with the cut-off, and the pass with it. No
        // fault of the ECU's to tell the user of.
        Logger::log(LOG_MESSAGE, wxString(who) + ": " +
                                     CommunicationController2::describeHold("ECU's", hold, waitedMs) +
                                     ": the pause is cut short and its step goes no further");
        return clean;
    }
    CommunicationController2::tellLeftBehind("ECU's", hold, waitedMs, clean, who, after);
    return clean;
}

bool LinkWork::endReplacedPass()
{
    CommunicationController2* worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (QuorDeviceControllerBase* controller = liveController())
            worker = controller->m_commController;
    }
    if (!worker || worker->isCalledFromWorker())
        return true;
    // The client registered since has not stopped the worker: a pass of the replaced one (this one's, as
    // likely as not) may still run, and calls its listener when it ends.
    const int boundMs = s_endBoundMs;
    bool cutOff = false;
    bool clean = false;
    CommunicationController2::Hold held;
    int waitedMs = 0;
    if (worker->awaitReplacedPass(boundMs, CutOffBoundMs, cutOff, clean, held, waitedMs))
        return true;
    if (!cutOff)
        return false;
    if (held.activity == CommunicationController2::ACTIVITY_PAUSE)
    {
        Logger::log(LOG_MESSAGE,
                    "LinkWork::end(): " + CommunicationController2::describeHold("ECU's", held, waitedMs) +
                        ": the pause is cut short and its step goes no further");
        return clean;
    }
    CommunicationController2::tellLeftBehind("ECU's", held, waitedMs, clean, "LinkWork::end()",
                                             linkLooksAgain());
    return false;
}

LinkWork::LinkWork(QuorDeviceControllerBase* controller, OperationUnit unit) : m_unit(std::move(unit))
{
    setController(controller);
}

LinkWork::~LinkWork()
{
    end();
}

void LinkWork::setController(QuorDeviceControllerBase* controller)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_controller = controller;
    m_controllerLifetime = controller ? controller->lifetime() : std::weak_ptr<const bool>();
}

QuorDeviceControllerBase* LinkWork::liveController() const
{
    return m_controllerLifetime.expired() ? nullptr : m_controller;
}

bool LinkWork::run(CommunicationControllerClient* client, bool start)
{
    std::lock_guard<std::mutex> guard(m_lock);
    QuorDeviceControllerBase* controller = liveController();
    if (m_ended || !controller)
    {
        delete client;
        return false;
    }
    if (client)
        client->reportThrough(reports());
    const std::uint64_t registration = controller->registerClient(client, m_unit);
    if (registration == 0)
        return false;
    m_registration = registration;
    if (start)
        controller->startCommControllerNow();
    return true;
}

bool LinkWork::admitted()
{
    std::lock_guard<std::mutex> guard(m_lock);
    QuorDeviceControllerBase* controller = liveController();
    return !m_ended && controller && controller->admitsOperation(m_unit);
}

void LinkWork::start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    QuorDeviceControllerBase* controller = liveController();
    if (!m_ended && controller)
        controller->startCommControllerNow();
}

bool LinkWork::holdsLink() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    QuorDeviceControllerBase* controller = liveController();
    return controller && controller->isCurrentRegistration(m_registration);
}

bool LinkWork::isEnded() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ended;
}

bool LinkWork::end()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_ended)
            return true;
        m_ended = true;
    }
    // From here on no report of the clients reaches the owner (those handed to its thread and not yet run
    // are dropped there), whatever becomes of their passes; and no run() registers a client: the last one is
    // the last there will be.
    m_reports.close();
    if (!holdsLink())
        return endReplacedPass();
    CommunicationController2* worker = m_controller->m_commController;
    if (worker && worker->isCalledFromWorker())
    {
        LOG_HERE(
            "ended from the link's own worker: its client runs on until the device controller replaces it");
        return true;
    }
    // A pass is bounded by the port's read time-out, so the wait normally ends well inside its bound. A port
    // call that blocks beyond it (the worker's read, or a client's own rate change or send) keeps the worker
    // in that pass: the worker is then cut off from every client registered so far (this one's among them),
    // so that nothing of them is called when the port lets go, and the clients stay with the device
    // controller until the worker has let go of them. A client's own pause is cut off at once: nothing of
    // the port holds the worker there.
    bool clean = true;
    int waitedMs = 0;
    if (worker && !worker->stopAndAwaitEndOrPause(s_endBoundMs, waitedMs))
    {
        const CommunicationController2::Hold held = worker->hold();
        const bool inPause = held.activity == CommunicationController2::ACTIVITY_PAUSE;
        const bool cutClean = leaveBehind(*worker, held, waitedMs, "LinkWork::end()",
                                          inPause ? linkLooksAgainNow() : linkLooksAgain());
        clean = inPause && cutClean;
    }
    else
    {
        LOG_HERE("the work on the link ended before its owner: the link goes back to the device controller");
    }
    m_controller->resume(0);
    return clean;
}
