// The device controller's road when its line ends: a lost line, one an operation told, a held port gone,
// and what the ended link still held (unfinished writes, an operation's requests, burns, commands) kept or
// told not sent.
#include "comm/device/QuorDeviceController.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "config/UserLog.h"

void QuorDeviceController::lineLost(bool wasConnected, bool portUnopened)
{
    // The writes the ECU answered before the line went are told ahead of its loss.
    if (m_tfController)
        m_tfController->deliverWriteAnswers();
    dropBurnsOfEndedLink();
    keepUnfinishedWrites();
    dropOperationOfEndedLink();
    // Whatever ECU answers the new connection tells who it is before anything is written to it.
    if (m_tfController)
        m_tfController->awaitIdentity();
    dropCommandsOfEndedLink();
    unitGone();
    // The link's own search follows, on its retry timer.
    m_resumeSearch = false;
    m_fsm->reset();
    disconnectInput();
    m_linkMode = 0;
    setUnknownDevice();
    if (!wasConnected)
        restoreConnectedDescription();
    if (wasConnected)
        sendDeviceControllerEvent(QDC_EVENT_DEVICE_DISCONNECTED);
    else if (portUnopened && m_reportPortError && !m_lossToldByOperation)
    {
        m_reportPortError = false;
        CommunicationEvent cannotOpen(CommunicationEvent::CANNOT_OPEN_PORT);
        if (m_eventHandler)
            m_eventHandler->AddPendingEvent(cannotOpen);
    }
    m_isWorking = true;
    startDetectingTimer();
}

void QuorDeviceController::lineLostUnderOperation()
{
    if (m_config.comm_enabled == 0)
        return;
    // The operation's runs on the line that went report nothing for the link from here; the ECU that went
    // is the one the stop kept, which the ECU found next is compared with.
    beginFreshRuns();
    m_isFirstDetection = false;
    // The operation told the loss of its line: a port still missing while the link looks again (a cable
    // replugged a second later) is that loss, not a port that cannot be opened, until an ECU answers.
    m_lossToldByOperation = true;
    lineLost(true, false);
}

bool QuorDeviceController::heldPortGone()
{
    // A worker that runs reads the port itself and tells its loss; a port the stop closed has no device to
    // look at.
    if (m_isWorking || m_config.comm_enabled == 0 || !m_commBase || !m_commBase->IsOpen() ||
        (m_commController && !m_commController->hasEnded()) || !m_commBase->isLost())
        return false;
    Logger::log(LOG_MESSAGE, "QuorDeviceController - the port held by an operation between its steps has "
                             "gone: the link goes on as after a pull");
    m_commBase->dropOutput();
    m_commBase->close();
    ++m_linkEnds;
    lineLostUnderOperation();
    return true;
}

void QuorDeviceController::keepUnfinishedWrites(const char* why)
{
    keepUnsentWrites(getClient(), why);
}

void QuorDeviceController::dropOperationOfEndedLink()
{
    if (!m_tfController)
        return;
    const OperationLoss loss = m_tfController->dropOperationRequests();
    if (loss.requests > 0)
        Logger::logf(LOG_MESSAGE, "%d frames of an operation the link ended are not sent on its return",
                     static_cast<int>(loss.requests));
    // Kept for the operation's owner, which tells what the ECU took.
    std::lock_guard<std::mutex> guard(m_writesLock);
    m_operationLoss.unsent += loss.unsent;
    m_operationLoss.unanswered += loss.unanswered;
}

void QuorDeviceController::dropCommandsOfEndedLink()
{
    if (!m_tfController)
        return;
    // Kept for nobody: sent whenever the ECU came back, a lock would engage unannounced.
    for (const wxString& name : m_tfController->dropCommandsEndingWithTheLink())
        tellNotSent(name, LinkLostBeforeItWent, false);
}

void QuorDeviceController::tellNotSent(const wxString& command, const wxString& why, bool unanswered)
{
    Logger::log(LOG_ERROR, (command.empty() ? wxString("A command") : command) +
                               (unanswered ? " was not confirmed: " : " was not sent: ") + why);
    wxVariantHash values;
    values["command"] = command;
    values["reason"] = why;
    values["unanswered"] = unanswered;
    tellWindow(CommandNotSent, values);
}

void QuorDeviceController::tellNotSent(const QuorCommand& command, const wxString& why)
{
    // The user gave no such command: a box about it would read as one of theirs gone, and would come again
    // with each of the program's later tries.
    if (command.programsOwn)
    {
        Logger::log(LOG_MESSAGE, command.givenBy + " not sent: " + why);
        return;
    }
    tellNotSent(command.givenBy, why, false);
}

void QuorDeviceController::tellWindow(const wxString& what, const wxVariantHash& values)
{
    if (!m_eventHandler)
        return;
    GeneralEvent event(0);
    event.SetString(what);
    event.SetValues(values);
    m_eventHandler->AddPendingEvent(event);
}

void QuorDeviceController::dropBurnsOfEndedLink()
{
    // A burn kept for the ECU's return would burn, long after the user was told of the loss, whatever the
    // RAM then holds; the user burns again once the ECU is back.
    BurnLoss loss;
    if (m_tfController)
        loss += m_tfController->dropWindowBurns();
    if (auto* client = dynamic_cast<Megatune*>(getClient()))
        loss += client->dropWindowBurns();
    {
        std::lock_guard<std::mutex> guard(m_writesLock);
        const size_t kept = m_unfinishedWrites.size();
        m_unfinishedWrites.erase(std::remove_if(m_unfinishedWrites.begin(), m_unfinishedWrites.end(),
                                                [](const std::unique_ptr<QuorCommand>& command) {
                                                    return command && !command->dropOnLinkLoss &&
                                                           dynamic_cast<BurnCommand*>(command.get());
                                                }),
                                 m_unfinishedWrites.end());
        loss.unsent += kept - m_unfinishedWrites.size();
    }
    if (loss.total() == 0)
        return;
    Logger::logf(LOG_ERROR,
                 "the link ended before the ECU confirmed %d burn(s) (%d sent and unanswered, %d unsent): "
                 "none is sent again",
                 static_cast<int>(loss.total()), static_cast<int>(loss.unanswered),
                 static_cast<int>(loss.unsent));
    wxVariantHash values;
    values["unsent"] = static_cast<long>(loss.unsent);
    values["unanswered"] = static_cast<long>(loss.unanswered);
    tellWindow(BurnsNotConfirmed, values);
}

void QuorDeviceController::keepUnsentWrites(CommunicationControllerClient* replaced)
{
    keepUnsentWrites(replaced, LinkLostBeforeItWent);
}

void QuorDeviceController::keepUnsentWrites(CommunicationControllerClient* replaced, const char* why)
{
    auto* client = dynamic_cast<Megatune*>(replaced);
    if (!client)
        return;
    OperationLoss loss;
    std::vector<std::unique_ptr<QuorCommand>> writes = client->takeUnfinishedWrites(&loss);
    {
        std::lock_guard<std::mutex> guard(m_writesLock);
        for (auto& command : writes)
            m_unfinishedWrites.push_back(std::move(command));
        m_operationLoss.unsent += loss.unsent;
        m_operationLoss.unanswered += loss.unanswered;
    }
    // Dying with the client unsaid, a lock's Send would be taken as sent; kept for a later client, it would
    // engage whenever an ECU answered again.
    int unnamed = 0;
    for (const wxString& name : client->dropCommandsEndingWithTheLink())
    {
        if (name.empty())
            ++unnamed;
        else
            tellNotSent(name, why, false);
    }
    if (unnamed > 0)
        Logger::logf(LOG_MESSAGE, "%d command(s) of the link's own not sent: %s", unnamed, why);
}
