#include "comm/device/QuorDeviceControllerBase.h"

#include "comm/link/CommunicationController2.h"
#include "common/Logger.h"
#include "common/ProcessBase.h"

wxDEFINE_EVENT(QDC_DELETE_RETIRED_CLIENTS, wxThreadEvent);

QuorDeviceControllerBase::QuorDeviceControllerBase()
{
    Bind(QDC_DELETE_RETIRED_CLIENTS, &QuorDeviceControllerBase::onDeleteRetired, this);
    Bind(wxEVT_TIMER, &QuorDeviceControllerBase::onRetiredTimer, this, RetiredTimerId);
}

QuorDeviceControllerBase::~QuorDeviceControllerBase()
{
    Unbind(QDC_DELETE_RETIRED_CLIENTS, &QuorDeviceControllerBase::onDeleteRetired, this);
    Unbind(wxEVT_TIMER, &QuorDeviceControllerBase::onRetiredTimer, this, RetiredTimerId);
    m_retiredTimer.Stop();
    // The concrete controller has destroyed its worker (which waits until its thread has left every client).
    m_commController = nullptr;
    deleteRetiredClients();
}

CommunicationControllerClient* QuorDeviceControllerBase::exchangeClient(CommunicationControllerClient* client,
                                                                        std::uint64_t* registration)
{
    std::lock_guard<std::mutex> guard(m_clientLock);
    CommunicationControllerClient* previous = m_client;
    m_client = client;
    ++m_registrations;
    if (registration)
        *registration = m_registrations;
    return previous;
}

bool QuorDeviceControllerBase::abortClient()
{
    std::lock_guard<std::mutex> guard(m_clientLock);
    auto* interruptable = dynamic_cast<Interruptable*>(m_client);
    if (interruptable)
        interruptable->Abort();
    return interruptable != nullptr;
}

std::uint64_t QuorDeviceControllerBase::registerClient(CommunicationControllerClient* client,
                                                       const OperationUnit& unit)
{
    if (!admitsOperation(unit))
    {
        delete client;
        return 0;
    }
    std::uint64_t registration = 0;
    CommunicationControllerClient* replaced = exchangeClient(client, &registration);
    keepUnsentWrites(replaced);
    retire(replaced);
    if (client)
    {
        client->m_baseTimeout = static_cast<int>(m_baseTimeout);
        client->m_timeout = static_cast<int>(m_timeout);
        client->m_interWriteDelay = static_cast<int>(m_interWriteDelay);
    }
    if (m_commController)
        m_commController->registerClient(client);
    QueueEvent(new wxThreadEvent(QDC_DELETE_RETIRED_CLIENTS));
    return registration;
}

void QuorDeviceControllerBase::startCommControllerNow()
{
    if (m_commController)
        m_commController->start(50);
}

void QuorDeviceControllerBase::deleteRetiredClients()
{
    std::vector<std::unique_ptr<CommunicationControllerClient>> retired;
    bool kept = false;
    {
        std::lock_guard<std::mutex> guard(m_retiredLock);
        retired.swap(m_retired);
        // A replaced client is never taken up by the worker again: once it does not use it, it never will.
        for (auto& client : retired)
            if (m_commController && m_commController->isUsing(client.get()))
            {
                m_retired.push_back(std::move(client));
                kept = true;
            }
    }
    if (kept && !m_keptTold)
        Logger::log(LOG_MESSAGE,
                    "QuorDeviceController - a replaced client is kept until the link's worker has "
                    "let go of it");
    m_keptTold = kept;
    if (kept && !m_retiredTimer.IsRunning())
        m_retiredTimer.StartOnce(RetiredRetryMs);
}

size_t QuorDeviceControllerBase::retiredCount()
{
    std::lock_guard<std::mutex> guard(m_retiredLock);
    return m_retired.size();
}

void QuorDeviceControllerBase::onRetiredTimer(wxTimerEvent&)
{
    deleteRetiredClients();
}

void QuorDeviceControllerBase::retire(CommunicationControllerClient* client)
{
    if (!client)
        return;
    std::lock_guard<std::mutex> guard(m_retiredLock);
    m_retired.emplace_back(client);
}

std::vector<std::unique_ptr<CommunicationControllerClient>> QuorDeviceControllerBase::takeRetiredClients()
{
    std::lock_guard<std::mutex> guard(m_retiredLock);
    std::vector<std::unique_ptr<CommunicationControllerClient>> retired;
    retired.swap(m_retired);
    return retired;
}

void QuorDeviceControllerBase::onDeleteRetired(wxThreadEvent&)
{
    deleteRetiredClients();
}
