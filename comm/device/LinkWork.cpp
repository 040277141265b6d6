#include "comm/device/LinkWork.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"
#include "common/Logger.h"
#include "config/UserLog.h"

std::atomic<int> LinkWork::s_endBoundMs{LinkWork::EndBoundMs};

void LinkWork::setEndBound(int ms)
{
    s_endBoundMs = ms > 0 ? ms : EndBoundMs;
}

void LinkWork::tellLeftBehind(int waitedMs, bool clean, const char* who, const wxString& after)
{
    CommunicationController2::tellLeftBehind("ECU's", waitedMs, clean, who, after);
}

wxString LinkWork::linkLooksAgain()
{
    return "what was running on the link is left behind, and the link looks for the ECU again once the port "
           "answers.";
}

bool LinkWork::leaveBehind(CommunicationController2& worker, int waitedMs, const char* who,
                           const wxString& after)
{
    const bool clean = worker.cutOffClients(CutOffBoundMs);
    tellLeftBehind(waitedMs, clean, who, after);
    return clean;
}

void LinkWork::endReplacedPass()
{
    CommunicationController2* worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (QuorDeviceControllerBase* controller = liveController())
            worker = controller->m_commController;
    }
    if (!worker || worker->isCalledFromWorker())
        return;
    // The client registered since has not stopped the worker: a pass of the replaced one (this one's, as
    // likely as not) may still run, and calls its listener when it ends.
    const int boundMs = s_endBoundMs;
    bool cutOff = false;
    bool clean = false;
    if (!worker->awaitReplacedPass(boundMs, CutOffBoundMs, cutOff, clean) && cutOff)
        tellLeftBehind(boundMs, clean, "LinkWork::end()", linkLooksAgain());
}

LinkWork::LinkWork(QuorDeviceControllerBase* controller)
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
    m_registration = controller->registerClient(client);
    if (start)
        controller->startCommControllerNow();
    return true;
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

void LinkWork::end()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_ended)
            return;
        m_ended = true;
    }
    // From here on no run() registers a client: the last one is the last there will be.
    if (!holdsLink())
    {
        endReplacedPass();
        return;
    }
    CommunicationController2* worker = m_controller->m_commController;
    if (worker && worker->isCalledFromWorker())
    {
        LOG_HERE(
            "ended from the link's own worker: its client runs on until the device controller replaces it");
        return;
    }
    // A pass is bounded by the port's read time-out, so the wait normally ends well inside its bound. A port
    // call that blocks beyond it (the worker's read, or a client's own rate change or send) keeps the worker
    // in that pass: the worker is then cut off from every client registered so far (this one's among them),
    // so that nothing of them is called when the port lets go, and the clients stay with the device
    // controller until the worker has let go of them.
    const int boundMs = s_endBoundMs;
    if (worker && !worker->stopAndAwaitEnd(boundMs))
        leaveBehind(*worker, boundMs, "LinkWork::end()", linkLooksAgain());
    else
        LOG_HERE("the work on the link ended before its owner: the link goes back to the device controller");
    m_controller->resume(0);
}
