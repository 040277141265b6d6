#include "comm/device/tframe/TriggerFrameController.h"

#include "comm/device/DeviceLinkConstants.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "comm/device/tframe/QuorCommandTranslator.h"
#include "comm/device/tframe/RealtimeHandler.h"
#include "comm/device/tframe/TriggerFrameMemoryHandler.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/device/tframe/TriggerFrameSDCardHandler.h"
#include "comm/device/tframe/TriggerFrameSyncer.h"
#include "comm/device/tframe/TriggerLogTFHandler.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/MulticastManager.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

const int idTimerTFC = wxNewId();
const char* const TriggerFrameWriteLost = "WriteLost";
const char* const TriggerFrameBurnLost = "BurnLost";
const char* const TriggerFrameWriteConfirmed = "WriteConfirmed";

namespace {
constexpr int DeviceEventPageSynced = 9;
}

TriggerFrameController::TriggerFrameController(wxEvtHandler* owner, VEZADescriptor* descriptor,
                                               TriggerFramePageStore* config, CommunicationBase*)
    : m_eventHandler(owner), m_descriptor(descriptor), m_pageStore(config), m_timer(this, idTimerTFC)
{
    m_tfcc = std::make_unique<TriggerFrameCommunicationController>(this);
    m_memoryHandler = std::make_unique<TriggerFrameMemoryHandler>(this, m_tfcc.get(), descriptor);
    m_vezaPacketFactory = std::make_unique<VEZAPacketFactory>(descriptor);
    m_triggerFrameFactory = std::make_unique<TriggerFrameCommandFactory>(descriptor);
    m_memoryHandler->setVezaPacketFactory(m_vezaPacketFactory.get());
    m_memoryHandler->setTriggerFrameFactory(m_triggerFrameFactory.get());
    m_sdCardHandler = std::make_unique<TriggerFrameSDCardHandler>(this, m_tfcc.get());
    m_triggerLogHandler = std::make_unique<TriggerLogTFHandler>(nullptr, m_tfcc.get());
    m_translator = std::make_unique<QuorCommandTranslator>();

    Bind(wxEVT_TRIGGERFRAME, &TriggerFrameController::OnTriggerFrameEvent, this);
    Bind(wxEVT_GENERAL, &TriggerFrameController::OnGeneralEvent, this);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &TriggerFrameController::OnDeviceControllerEvent, this,
         DeviceEventPageSynced);
    Bind(wxEVT_INPUT, &TriggerFrameController::OnVEZAInputEvent, this);
    Bind(wxEVT_TRIGGER_FRAME_SYNCING, &TriggerFrameController::OnSyncing, this);
    Bind(wxEVT_TIMER, &TriggerFrameController::OnTimer, this, idTimerTFC);
}

TriggerFrameController::~TriggerFrameController()
{
    m_timer.Stop();
    // Events still queued for this handler must not reach it once it is gone.
    DeletePendingEvents();
}

void TriggerFrameController::setRelay(MulticastManager* relay)
{
    m_relay = relay;
    m_memoryHandler->setRelay(relay);
}

void TriggerFrameController::fetchFirmwareInfo()
{
    m_firmwareInfoHandler = std::make_unique<FirmwareInfoHandler>(m_tfcc.get(), this);
    m_firmwareInfoHandler->fetchFirmwareInfo();
}

void TriggerFrameController::startSync(bool syncing)
{
    m_syncing = true;
    if (!m_syncer)
    {
        m_syncer = std::make_unique<TriggerFrameSyncer>(this, this, m_pageStore, 0);
        m_syncer->setVezaPacketFactory(m_vezaPacketFactory.get());
    }
    // The number of answers to wait for is the number of pages actually read, from the same list the
    // read frames are built from; the description's page total may count pages that have no frame.
    const unsigned int pages = static_cast<unsigned int>(m_triggerFrameFactory->readAllPageIds().size());
    m_memoryHandler->setSyncing(true);
    m_syncStarting = true;
    if (syncing)
        m_syncer->sync(pages);
    else
        m_syncer->getAllPages(pages);
    m_syncStarting = false;
    m_syncer->setRead(m_memoryHandler->allPagesRead());
}

unsigned TriggerFrameController::allPagesRead() const
{
    return m_memoryHandler->allPagesRead();
}

bool TriggerFrameController::isOfReadBefore(const GeneralEvent& event) const
{
    const wxString text = event.GetString();
    // An end without a number is told by no read of this link's and taken as it stands.
    const bool ofAllPages =
        text == "FirmwareDataSynced" || text == "AllPagesReceived" || text == TriggerFramePagesLost;
    return ofAllPages && event.GetId() != 0 &&
           static_cast<unsigned>(event.GetId()) != m_memoryHandler->allPagesRead();
}

void TriggerFrameController::sync()
{
    startSync(true);
}

void TriggerFrameController::getAllPages()
{
    startSync(false);
}

bool TriggerFrameController::changeBaudrate(int rate, wxEvtHandler* handler)
{
    const int divisor = DeviceLink::baudDivisor(rate);
    if (divisor < 0)
    {
        // Its low eight bits would clock the ECU at a rate nobody asked for.
        Logger::log(LOG_ERROR, wxString::Format("Baud rate %d cannot be set in trigger-frame mode", rate));
        return false;
    }
    m_baudRateHandler = handler;
    m_brtoChange = rate;
    // The link's client re-clocks its port on the worker as the answer comes, in order with the traffic.
    m_tfcc->setRateOnAnswer(rate);
    const unsigned char payload = static_cast<unsigned char>(divisor);
    queueFrame(std::make_shared<TriggerFrameEx>(TriggerFrameEx::CHANGE_BAUDRATE_REQUEST, &payload, 1));
    return true;
}

void TriggerFrameController::enableRealtime()
{
    if (!m_realtimeHandler)
        m_realtimeHandler = std::make_unique<RealtimeHandler>(this, m_tfcc.get());
    const int delay = m_pageStore ? m_pageStore->rtDelay : 0;
    if (delay >= 1)
        m_realtimeHandler->enableDelayedMode(static_cast<unsigned int>(delay));
    else
        m_realtimeHandler->disableDelayedMode();
    if (m_sramSection && m_sramSection->readRealtimeEnabled)
        m_timer.Start(SramTimerMs);
}

void TriggerFrameController::disableRealtime()
{
    m_realtimeHandler.reset();
    // The section reads belong to realtime: left running they would fill the queue without end.
    m_timer.Stop();
}

void TriggerFrameController::enableRealtimeDelayedMode(unsigned int ms)
{
    if (m_realtimeHandler)
        m_realtimeHandler->enableDelayedMode(ms);
}

void TriggerFrameController::disableRealtimeDelayedMode()
{
    if (m_realtimeHandler)
        m_realtimeHandler->disableDelayedMode();
}

void TriggerFrameController::readSRAMAddress(int address, wxEvtHandler* handler)
{
    const unsigned char length = 16;
    m_memoryHandler->request(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::SRAM_READ_REQUEST, address & 0xFFFF, &length, 1),
        handler);
}

void TriggerFrameController::StartSDLogging()
{
    m_sdCardHandler->startLog();
}
void TriggerFrameController::StopSDLogging()
{
    m_sdCardHandler->stopLog();
}
void TriggerFrameController::EraseSDCard()
{
    m_sdCardHandler->eraseCard();
}
void TriggerFrameController::forgetSDCardRequests()
{
    m_sdCardHandler->forgetQueued();
}
void TriggerFrameController::GetSDBlock(unsigned int block)
{
    m_sdCardHandler->getBlock(block);
}
void TriggerFrameController::GetSDStatus()
{
    m_sdCardHandler->getStatus();
}

void TriggerFrameController::SetSDCardEventHandler(wxEvtHandler* handler)
{
    m_sdCardHandler->setEventHandler(handler);
}

void TriggerFrameController::enableTriggerLog()
{
    m_triggerLogHandler->enableTriggerLog();
}
void TriggerFrameController::disableTriggerLog(bool endToldAlready)
{
    m_triggerLogHandler->disableTriggerLog(endToldAlready);
}

void TriggerFrameController::registerForTimeoutEvent(wxEvtHandler* handler)
{
    if (std::find(m_timeoutListeners.begin(), m_timeoutListeners.end(), handler) == m_timeoutListeners.end())
        m_timeoutListeners.push_back(handler);
}

void TriggerFrameController::unregisterForTimeoutEvent(wxEvtHandler* handler)
{
    m_timeoutListeners.erase(std::remove(m_timeoutListeners.begin(), m_timeoutListeners.end(), handler),
                             m_timeoutListeners.end());
}

void TriggerFrameController::cleanup()
{
    disableRealtime();
    m_memoryHandler->cleanup();
    if (m_syncing)
    {
        m_syncing = false;
        m_memoryHandler->setSyncing(false);
    }
}

void TriggerFrameController::request(std::unique_ptr<QuorCommand> command)
{
    if (command && m_admission && !m_admission->admitsRequest(*command))
        return;
    request(command.get());
}

void TriggerFrameController::request(const QuorCommand* command)
{
    if (!command)
        return;
    // The frames the command becomes carry the ECU it was given for (the queue stamps them); those of the
    // link's own request (its read of the pages) carry none, whatever command's scope is open around it.
    std::optional<GivenForUnit> given;
    if (!command->unit.empty())
        given.emplace(command->unit, command->givenBy);
    else if (command->linksOwn)
        given.emplace(wxString(), wxString());
    if (m_syncing && !m_syncStarting && dynamic_cast<const ReadAllPageCommand*>(command))
    {
        // The link's own read of every page is under way and brings them all: a second one would replace
        // it, and the link would wait for an end that no longer comes.
        Logger::log(LOG_MESSAGE, "a read of all pages while the link reads them is left to that read");
        return;
    }
    if (typeid(*command) == typeid(StringCommand))
        requestStringCommand(static_cast<const StringCommand*>(command));
    else if (typeid(*command) == typeid(RawCommand))
        requestRawCommand(static_cast<const RawCommand*>(command));
    else
        m_memoryHandler->request(command);
}

void TriggerFrameController::requestStringCommand(const StringCommand* command)
{
    TriggerFrameExPtr frame;
    switch (m_translator->createTriggerFrame(*command, frame))
    {
    case QuorCommandTranslator::TEST_TOOLS:
        queueFrame(frame, !command->keepAcrossReconnect);
        break;
    case QuorCommandTranslator::BAUD_RATE:
        queueFrame(frame);
        break;
    case QuorCommandTranslator::EEPROM_CONTROL:
        // A store of an upload goes with the upload's writes when the link goes
        // (QuorCommand::dropOnLinkLoss).
        m_memoryHandler->request(frame, nullptr, command->dropOnLinkLoss);
        break;
    default:
        tellNotCarried(*command);
        break;
    }
}

void TriggerFrameController::requestRawCommand(const RawCommand* command)
{
    TriggerFrameExPtr frame;
    if (m_translator->createTriggerFrame(*command, frame) == QuorCommandTranslator::TEST_TOOLS)
        queueFrame(frame, !command->keepAcrossReconnect);
    else
        tellNotCarried(*command);
}

wxString TriggerFrameController::whyNotCarried(const QuorCommand& command) const
{
    const wxString what = m_translator->withoutFrameForm(command);
    return what.empty() ? wxString() : "an ECU on the trigger-frame link takes no " + what;
}

void TriggerFrameController::tellNotCarried(const QuorCommand& command)
{
    const wxString why = whyNotCarried(command);
    const wxString name = command.givenBy.empty() ? wxString("A command") : command.givenBy;
    Logger::log(LOG_ERROR, name + " was not sent: " + why);
    GeneralEvent event(0);
    event.SetString(QuorDeviceController::CommandNotSent);
    wxVariantHash values;
    values["command"] = command.givenBy;
    values["reason"] = why;
    event.SetValues(values);
    if (!m_eventHandler)
        return;
    // Told while the command is still being given, on the thread that gives it: what gave it may be
    // about to say it started.
    if (wxThread::IsMain())
        m_eventHandler->ProcessEvent(event);
    else
        m_eventHandler->AddPendingEvent(event);
}

void TriggerFrameController::queueFrame(const TriggerFrameExPtr& frame, bool endsWithTheLink)
{
    TriggerFrameRequest request(frame);
    request.endsWithTheLink = endsWithTheLink;
    m_tfcc->request(request);
}

void TriggerFrameController::sendTimeoutEvent()
{
    GeneralEvent event(0);
    event.SetString("TIMEOUT");
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
    for (wxEvtHandler* listener : m_timeoutListeners)
        if (listener != m_eventHandler)
            listener->AddPendingEvent(event);
}

void TriggerFrameController::sendRTCRCErrorPacket()
{
    if (!m_eventHandler)
        return;
    InputEvent event(0);
    event.SetPacket(VEZAPacket(0, VezaTypesHelper::VEZA_RT_CRC_ERROR, 0, nullptr, 0));
    m_eventHandler->AddPendingEvent(event);
}

void TriggerFrameController::reportLostRequest(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    const IntArray& body = frame->getData();
    const size_t n = body.size();
    const int type = frame->getType();
    GeneralEvent event(0);
    wxVariantHash values;
    int page = -1;
    if (type == TriggerFrameEx::SRAM_WRITE_REQUEST && n >= 5)
    {
        page = m_descriptor ? m_descriptor->getQdPageNo(body[n - 2]) : -1;
        const int offset = body[1] + (body[n - 3] == 0x7F ? 256 : 0);
        event.SetString(TriggerFrameWriteLost);
        values["page"] = static_cast<long>(page);
        values["offset"] = static_cast<long>(offset);
        Logger::log(LOG_ERROR,
                    wxString::Format("Write of page %d offset %d was not confirmed", page, offset));
    }
    else if (type == TriggerFrameEx::EEPROM_WRITE_REQUEST && n >= 4)
    {
        page = TriggerFrameFactory::EEPROM_PAGE;
        const int offset = ((body[n - 3] << 8) | body[n - 2]) - TriggerFrameFactory::EEPROM_PAGE_WRITE_BASE;
        event.SetString(TriggerFrameWriteLost);
        values["page"] = static_cast<long>(page);
        values["offset"] = static_cast<long>(offset);
        Logger::log(LOG_ERROR, wxString::Format("EEPROM write at offset %d was not confirmed", offset));
    }
    else if (type == TriggerFrameEx::EEPROM_CONTROL_REQUEST)
    {
        event.SetString(TriggerFrameBurnLost);
        Logger::log(LOG_ERROR, "EEPROM operation was not confirmed: " + frame->toString());
    }
    else
    {
        if (type == TriggerFrameEx::SRAM_READ_REQUEST || type == TriggerFrameEx::EEPROM_READ_REQUEST)
            m_memoryHandler->onRequestDropped(frame);
        return;
    }
    event.SetValues(values);
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
    if (page >= 0)
    {
        ReadPageCommand reread(page);
        m_memoryHandler->request(&reread);
    }
}

void TriggerFrameController::deliverWriteAnswers()
{
    for (const TriggerFrameExPtr& frame : m_tfcc->takeAnsweredWrites())
    {
        // Value, offset in the page's half, the half (0x7F the second) and the ECU's page id.
        const IntArray& body = frame->getData();
        const size_t n = body.size();
        if (n < 5)
            continue;
        wxVariantHash values;
        values["page"] = static_cast<long>(m_descriptor ? m_descriptor->getQdPageNo(body[n - 2]) : -1);
        values["offset"] = static_cast<long>((body[1] & 0xFF) + (body[n - 3] == 0x7F ? 256 : 0));
        values["value"] = static_cast<long>(body[0] & 0xFF);
        GeneralEvent event(0);
        event.SetString(TriggerFrameWriteConfirmed);
        event.SetValues(values);
        // Handed on now rather than queued: the owner may be about to tell that the link went, which
        // must reach the program after these.
        if (m_eventHandler)
            m_eventHandler->ProcessEvent(event);
    }
}

void TriggerFrameController::OnTriggerFrameEvent(TriggerFrameEvent& event)
{
    const TriggerFrameExPtr& frame = event.GetFrame();
    if (frame && frame->isSDCardErrorType())
    {
        m_sdCardHandler->onReceiveTriggerFrame(frame);
        return;
    }
    const int kind = event.GetId();
    if (kind == TriggerFrameEvent::FRAME_CRC_ERROR)
    {
        sendRTCRCErrorPacket();
        return;
    }
    if (kind == TriggerFrameCommunicationController::EVENT_WRITES_ANSWERED)
    {
        deliverWriteAnswers();
        return;
    }
    if (kind == TriggerFrameCommunicationController::EVENT_REQUEST_REFUSED)
    {
        m_refusal = frame;
        return;
    }
    if (kind == TriggerFrameCommunicationController::EVENT_REQUEST_DROPPED)
    {
        TriggerFrameExPtr refusal;
        refusal.swap(m_refusal);
        if (refusal)
            m_sdCardHandler->onRequestRefused(frame, refusal->getErrorCode());
        else
            m_sdCardHandler->onRequestDropped(frame, true);
        reportLostRequest(frame);
        return;
    }
    if (kind == TriggerFrameEvent::FRAME_TIMEOUT)
    {
        // A read of who answers that ran out of tries ends the link, in a recording too: a logger switched on
        // again here would go to whichever ECU answers.
        const bool identityRead = frame && frame->getType() == TriggerFrameEx::READ_ECU_DETAILS_REQUEST;
        if (m_tfcc->isTriggerLogMode() && !identityRead)
        {
            m_triggerLogHandler->reenableTriggerLog();
            return;
        }
        cleanup();
        m_sdCardHandler->onRequestDropped(frame);
        reportLostRequest(frame);
        sendTimeoutEvent();
        return;
    }
    if (!frame)
        return;
    const int type = frame->getType();
    if (m_tfcc->isTriggerLogMode())
    {
        if (type <= 97 && type != TriggerFrameEx::READ_REALTIME_RESPONSE)
        {
            if (m_triggerLogEventHandler)
                m_triggerLogEventHandler->AddPendingEvent(event);
            return;
        }
        if (type == TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE)
        {
            if (m_triggerLogEventHandler)
                m_triggerLogEventHandler->AddPendingEvent(event);
            return;
        }
    }
    switch (type)
    {
    case TriggerFrameEx::READ_REALTIME_RESPONSE:
        if (m_realtimeHandler)
        {
            m_realtimeHandler->onReceiveTriggerFrame(frame);
            if (m_relay)
                m_relay->add(std::make_shared<TriggerFrameEx>(*frame), -1);
        }
        break;
    case TriggerFrameEx::READ_ECU_DETAILS_RESPONSE:
        if (m_firmwareInfoHandler)
            m_firmwareInfoHandler->onReceiveTriggerFrame(frame);
        if (m_relay)
            m_relay->add(std::make_shared<TriggerFrameEx>(*frame), -1);
        break;
    case TriggerFrameEx::SDCARD_GETBLOCK_RESPONSE:
    case TriggerFrameEx::SDCARD_RESPONSE:
        m_sdCardHandler->onReceiveTriggerFrame(frame);
        break;
    case TriggerFrameEx::SRAM_READ_RESPONSE:
    case TriggerFrameEx::EEPROM_READ_RESPONSE:
        m_memoryHandler->onReceiveTriggerFrame(frame, event.GetRequest());
        break;
    case TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE:
        // The port was set to the new rate on the link's worker before this answer was posted.
        Logger::logf(LOG_MESSAGE, "m_brtoChange: %d", m_brtoChange);
        if (m_baudRateHandler)
        {
            GeneralEvent done(0);
            done.SetString("BaudRateChanged");
            done.SetInt(m_brtoChange);
            m_baudRateHandler->AddPendingEvent(done);
            m_baudRateHandler->AddPendingEvent(event);
            m_baudRateHandler = nullptr;
        }
        break;
    default:
        break;
    }
}

void TriggerFrameController::OnGeneralEvent(GeneralEvent& event)
{
    const wxString text = event.GetString();
    if (text == TriggerLogNoData)
    {
        if (m_eventHandler)
        {
            CommunicationEvent comm(event.GetInt() == 1 ? CommunicationEvent::COMMUNICATION_ERROR
                                                        : CommunicationEvent::TRIGGER_LOG_NO_DATA);
            m_eventHandler->AddPendingEvent(comm);
        }
        return;
    }
    if (text == TriggerLogBaudrateReset)
    {
        if (m_eventHandler)
        {
            CommunicationEvent comm(CommunicationEvent::TRIGGER_LOG_BAUDRATE_RESET);
            m_eventHandler->AddPendingEvent(comm);
        }
        return;
    }
    if (isOfReadBefore(event))
    {
        // The end of a read of the pages that a newer one replaced: the newer one tells its own.
        Logger::log(LOG_MESSAGE, "\"" + text + "\" of a read of the pages given up before, dropped");
        return;
    }
    // A read that lost pages cannot complete the synchronisation: end it, so that packets flow again,
    // and let the owner decide (the lost pages are named in the log). A read of one page lost is no end of
    // the synchronisation.
    if (text == "FirmwareDataSynced" || text == "AllPagesReceived" ||
        (text == TriggerFramePagesLost && event.GetId() != 0))
    {
        m_syncing = false;
        m_memoryHandler->setSyncing(false);
    }
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
}

void TriggerFrameController::OnVEZAInputEvent(InputEvent& event)
{
    if (!m_syncing && m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
}

void TriggerFrameController::OnDeviceControllerEvent(QuorDeviceControllerEvent& event)
{
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
}

void TriggerFrameController::OnSyncing(TriggerFrameSyncingEvent& event)
{
    // A page of a read given up since is no page of the read under way.
    if (m_syncing && m_syncer && static_cast<unsigned>(event.GetId()) == m_memoryHandler->allPagesRead())
        m_syncer->onSyncingEvent(event);
}

void TriggerFrameController::OnTimer(wxTimerEvent&)
{
    if (!m_sramSection || !m_realtimeHandler)
    {
        m_timer.Stop();
        return;
    }
    // One round of section reads at a time: a slow link skips ticks instead of piling requests up.
    if (m_memoryHandler->hasPendingSectionRead())
        return;
    for (const SramRealtimeStruct& rt : m_sramSection->realtimeStructs)
        for (const std::vector<SramReadPart>& parts : rt.vezaPacketParts)
            m_memoryHandler->readSramSection(parts);
}
