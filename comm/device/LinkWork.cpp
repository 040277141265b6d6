#include "comm/device/LinkWork.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/WorkerWait.h"
#include "comm/link/CommunicationController2.h"
#include "common/Logger.h"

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
        return;
    CommunicationController2* worker = m_controller->m_commController;
    if (worker && worker->isCalledFromWorker())
    {
        LOG_HERE(
            "ended from the link's own worker: its client runs on until the device controller replaces it");
        return;
    }
    // A pass is bounded by the port's read time-out, so the wait ends; until it does, the client may still
    // call its listener, which must not be gone.
    while (worker && !worker->stopAndAwaitEnd(WorkerWait::BoundMs))
        LOG_HERE("the link's worker is still in its client's step; waiting for it to let go");
    LOG_HERE("the work on the link ended before its owner: the link goes back to the device controller");
    m_controller->resume(0);
}
