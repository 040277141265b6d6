/*
 * Stands between a trigger-frame controller and the owner of the link. Calls go down to the
 * controller or its request queue, and events come back up through ProcessEvent, which fills the
 * owner's configuration before passing them on. Pages are first collected in the adapter's own
 * store and reach the configuration only when a read is complete. Most calls to the queue tolerate
 * a missing controller or queue and then return an empty result.
 */
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"

#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

TriggerFrameLinkAdapter::TriggerFrameLinkAdapter(wxEvtHandler* owner, VEZADescriptor* descriptor,
                                                 MegatuneConfig* config)
    : m_owner(owner), m_config(config)
{
    if (m_config)
        m_store.rtDelay = m_config->rtDelay;
    // The controller reports to this adapter, which hands every report on to the owner.
    m_controller = std::make_unique<TriggerFrameController>(this, descriptor, &m_store, nullptr);
}

TriggerFrameLinkAdapter::~TriggerFrameLinkAdapter()
{
    // The controller holds pointers to this adapter and to m_store, so it goes first, while both
    // still exist; events it leaves queued here are then discarded.
    m_controller.reset();
    DeletePendingEvents();
}

CommunicationControllerClient* TriggerFrameLinkAdapter::createClient(CommunicationBase* port)
{
    // A baud change re-clocks the port the new client runs on, from that client on the link's worker.
    return new TriggerFrameCommunicationClient(m_controller->getQueue(), port);
}

bool TriggerFrameLinkAdapter::isClient(const CommunicationControllerClient* client) const
{
    return dynamic_cast<const TriggerFrameCommunicationClient*>(client) != nullptr;
}

void TriggerFrameLinkAdapter::fetchFirmwareInfo()
{
    m_controller->fetchFirmwareInfo();
}

void TriggerFrameLinkAdapter::startRead()
{
    // Emptied before the controller starts the read, so that pages of an earlier read cannot be
    // published as part of this one. The page sizes are kept.
    m_store.pages.clear();
    if (m_config)
        m_store.rtDelay = m_config->rtDelay;
}

void TriggerFrameLinkAdapter::sync()
{
    startRead();
    m_controller->sync();
}

void TriggerFrameLinkAdapter::getAllPages()
{
    startRead();
    m_controller->getAllPages();
}

void TriggerFrameLinkAdapter::changeBaudrate(int rate, wxEvtHandler* handler)
{
    // The controller is asked first in every case; the handler matters only after a refusal. A
    // rate of 3891, for example, is refused, and the handler gets its time-out through the event
    // queue, not from inside this call.
    if (m_controller->changeBaudrate(rate, handler) || !handler)
        return;
    // Nothing was sent, so no answer will come: the waiting step hears of it as a time-out.
    GeneralEvent event(0);
    event.SetString("TIMEOUT");
    handler->AddPendingEvent(event);
}

void TriggerFrameLinkAdapter::enableRealtime()
{
    // The delay may have been changed since the last read, and the controller sees only the copy
    // in the store.
    if (m_config)
        m_store.rtDelay = m_config->rtDelay;
    m_controller->enableRealtime();
}

void TriggerFrameLinkAdapter::request(std::unique_ptr<QuorCommand> command)
{
    m_controller->request(std::move(command));
}

wxString TriggerFrameLinkAdapter::whyNotCarried(const QuorCommand& command) const
{
    return m_controller->whyNotCarried(command);
}

void TriggerFrameLinkAdapter::readSRAMAddress(int address, wxEvtHandler* handler)
{
    m_controller->readSRAMAddress(address, handler);
}

// Takes both direct and queued events of the controller. The base class is not called, so the
// result is the owner's, except that a dropped event counts as handled and one without an owner as
// unhandled.
bool TriggerFrameLinkAdapter::ProcessEvent(wxEvent& event)
{
    if (m_config && event.GetEventType() == wxEVT_GENERAL)
    {
        const wxString text = static_cast<GeneralEvent&>(event).GetString();
        if (m_controller->isOfReadBefore(static_cast<GeneralEvent&>(event)))
        {
            // Queued here before a newer read of the pages began: the owner hears of that one only.
            Logger::log(LOG_MESSAGE, "\"" + text + "\" of a read of the pages given up before, dropped");
            return true;
        }
        // The owner reads the pages when it hears the read is complete, so they are in place first.
        if (text == "FirmwareDataSynced" || text == "AllPagesReceived")
        {
            // Pages are replaced as a whole, sizes are merged: with sizes for pages 1 and 2 in the
            // configuration and only page 2 in the store, the size of page 1 stays.
            m_config->pages = m_store.pages;
            for (const auto& size : m_store.pageSizes)
                m_config->pageSizes[size.first] = size.second;
        }
    }
    if (!m_owner)
        return false;
    return m_owner->ProcessEvent(event);
}

void TriggerFrameLinkAdapter::detachOwner()
{
    // The configuration is let go together with the owner, so later events neither write to it nor
    // reach anyone. The controller itself stays in place.
    m_owner = nullptr;
    m_config = nullptr;
    DeletePendingEvents();
}

OperationLoss TriggerFrameLinkAdapter::dropOperationRequests()
{
    TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr;
    return queue ? queue->dropOperationRequests() : OperationLoss();
}

BurnLoss TriggerFrameLinkAdapter::dropWindowBurns()
{
    TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr;
    return queue ? queue->dropWindowBurns() : BurnLoss();
}

std::vector<wxString> TriggerFrameLinkAdapter::dropCommandsEndingWithTheLink()
{
    // An empty list means either that nothing was dropped or that there is no queue.
    std::vector<wxString> names;
    if (TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr)
        for (const std::string& name : queue->dropCommandsEndingWithTheLink())
            names.push_back(wxString(name));
    return names;
}

OperationWrites TriggerFrameLinkAdapter::queuedOperationWrites()
{
    TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr;
    return queue ? queue->queuedOperationWrites() : OperationWrites();
}

OperationWrites TriggerFrameLinkAdapter::withdrawOperationWrites()
{
    TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr;
    return queue ? queue->withdrawOperationWrites() : OperationWrites();
}

void TriggerFrameLinkAdapter::awaitIdentity()
{
    if (TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr)
        queue->awaitIdentity();
}

void TriggerFrameLinkAdapter::identityMatched(const wxString& unit)
{
    if (TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr)
        queue->identityMatched(unit.ToStdString());
}

void TriggerFrameLinkAdapter::tellRecordingOfAnotherEcu(const wxString& unit)
{
    wxEvtHandler* recording = m_controller ? m_controller->triggerLogEventHandler() : nullptr;
    if (!recording)
        return;
    GeneralEvent another(0);
    another.SetString("TRIGGER_LOG_ANOTHER_ECU");
    another.SetVariant(wxVariant(unit));
    // Runs the recording's handler before returning and bypasses the owner; the unit travels as
    // the event's variant.
    recording->ProcessEvent(another);
}

size_t TriggerFrameLinkAdapter::anotherEcu(const wxString& unit)
{
    TriggerFrameCommunicationController* queue = m_controller ? m_controller->getQueue() : nullptr;
    // Zero is also the answer when there is no queue.
    return queue ? queue->anotherEcu(unit.ToStdString()) : 0;
}

void TriggerFrameLinkAdapter::deliverWriteAnswers()
{
    if (m_controller)
        m_controller->deliverWriteAnswers();
}
