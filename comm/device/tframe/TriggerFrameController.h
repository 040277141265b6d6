// The link object of an ECU in trigger-frame mode (GUI thread): owns the request queue, the frame
// factories, the command translator and the handlers of realtime data, firmware details, SD card,
// memory and trigger log, routes every answer to its handler, forwards their results to its owner and
// turns time-outs, CRC errors and lost writes into events the rest of the program understands.
#pragma once

#include "comm/device/tframe/TriggerFrameCommandFactory.h"
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/GeneralEvent.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class CommunicationBase;
class FirmwareInfoHandler;
struct TriggerFramePageStore;
class QuorCommandTranslator;
class QuorDeviceControllerEvent;
class RealtimeHandler;
class RequestAdmission;
class TriggerFrameMemoryHandler;
class MulticastManager;
class TriggerFrameSDCardHandler;
class TriggerFrameSyncer;
class TriggerLogTFHandler;
class VEZAPacketFactory;

extern const int idTimerTFC;

/// Names of the events by which a write or a burn that never reached the ECU is reported.
extern const char* const TriggerFrameWriteLost;
extern const char* const TriggerFrameBurnLost;
/// Name of the event by which an SRAM write the ECU answered is told, with its program page, its offset
/// in the page and the byte written ("page", "offset", "value").
extern const char* const TriggerFrameWriteConfirmed;

class TriggerFrameController : public wxEvtHandler, public CommandRequestBase
{
public:
    static constexpr int SramTimerMs = 500;

    /// The port is never called here (the window thread): a rate change is set on it by the link's client on
    /// the worker (TriggerFrameCommunicationController::rateOnAnswer).
    TriggerFrameController(wxEvtHandler* owner, VEZADescriptor* descriptor, TriggerFramePageStore* config,
                           CommunicationBase* port);
    ~TriggerFrameController() override;

    void setEventHandler(wxEvtHandler* owner) { m_eventHandler = owner; }
    /// The description's SRAM section that the 500 ms timer reads; not owned, null for none.
    void setSramSection(const SramSection* section) { m_sramSection = section; }
    /// Where answers are also cached for peer programs; not owned, null for none.
    void setRelay(MulticastManager* relay);
    TriggerFrameCommunicationController* getQueue() { return m_tfcc.get(); }
    TriggerFrameMemoryHandler* getMemoryHandler() { return m_memoryHandler.get(); }

    void fetchFirmwareInfo();
    void sync();
    void getAllPages();
    /// The number of the latest read of all pages (TriggerFrameMemoryHandler::allPagesRead).
    unsigned allPagesRead() const;
    /// Whether `event` ends or reports a read of all pages other than the latest (its id is the read's).
    bool isOfReadBefore(const GeneralEvent& event) const;
    /// False (nothing queued) for a rate whose divisor does not fit the one-byte payload.
    bool changeBaudrate(int rate, wxEvtHandler* handler);
    /// A handler that goes away before the change it asked for is answered.
    void forgetBaudRateHandler(wxEvtHandler* handler)
    {
        if (m_baudRateHandler == handler)
            m_baudRateHandler = nullptr;
    }
    /// The divisor byte for a rate; -1 when the rate cannot be set (0 or less, or 3891 and below).
    void enableRealtime();
    void disableRealtime();
    void enableRealtimeDelayedMode(unsigned int ms);
    void disableRealtimeDelayedMode();
    bool isRealTimeEnabled() const { return m_realtimeHandler != nullptr; }
    bool isSramTimerRunning() const { return m_timer.IsRunning(); }
    void readSRAMAddress(int address, wxEvtHandler* handler);
    void readFullEeprom(wxEvtHandler*) {}
    void StartSDLogging();
    void StopSDLogging();
    void EraseSDCard();
    void GetSDBlock(unsigned int block);
    /// The card's requests still queued are not sent (TriggerFrameSDCardHandler::forgetQueued).
    void forgetSDCardRequests();
    void GetSDStatus();
    void SetSDCardEventHandler(wxEvtHandler* handler);
    void enableTriggerLog();
    /// `endToldAlready`: the recording was told ended (TriggerFrameRequest::endToldAlready).
    void disableTriggerLog(bool endToldAlready = false);
    void SetTriggerLogEventHandler(wxEvtHandler* handler) { m_triggerLogEventHandler = handler; }
    /// The recording's handler (null while none records).
    wxEvtHandler* triggerLogEventHandler() const { return m_triggerLogEventHandler; }
    /// Tells the owner, at once and in order, of every SRAM write the ECU answered and no event told yet;
    /// called as the answers come, and by the owner before it reports the end of the link.
    void deliverWriteAnswers();
    void registerForTimeoutEvent(wxEvtHandler* handler);
    void unregisterForTimeoutEvent(wxEvtHandler* handler);
    void cleanup();

    void request(std::unique_ptr<QuorCommand> command) override;
    /// Asked for every request before it becomes frames, whoever hands it here; not owned, null for none.
    void setAdmission(RequestAdmission* admission) { m_admission = admission; }
    /// Why this link cannot carry `command`, in the words the user is told ("an ECU on the trigger-frame
    /// link takes no reboot command"); empty when it can.
    wxString whyNotCarried(const QuorCommand& command) const;
    void requestStringCommand(const StringCommand* command);
    void requestRawCommand(const RawCommand* command);

    void OnTriggerFrameEvent(TriggerFrameEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    void OnVEZAInputEvent(InputEvent& event);
    void OnDeviceControllerEvent(QuorDeviceControllerEvent& event);
    void OnSyncing(TriggerFrameSyncingEvent& event);
    void OnTimer(wxTimerEvent& event);

private:
    void request(const QuorCommand* command);
    void sendTimeoutEvent();
    void sendRTCRCErrorPacket();
    void startSync(bool syncing);
    /// A write or burn that was sent without a confirmed result: reported, and its page read again so
    /// that the device copy shows what the ECU really holds.
    void reportLostRequest(const TriggerFrameExPtr& frame);
    /// Queues `frame`; `endsWithTheLink` for a command kept for nobody
    /// (TriggerFrameRequest::endsWithTheLink).
    void queueFrame(const TriggerFrameExPtr& frame, bool endsWithTheLink = false);
    /// A command given that has no frame form: nothing goes to the ECU, and the owner is told at once
    /// (QuorDeviceController::CommandNotSent), so that what gave it knows it went nowhere.
    void tellNotCarried(const QuorCommand& command);

    std::unique_ptr<TriggerFrameCommunicationController> m_tfcc;
    std::unique_ptr<TriggerFrameMemoryHandler> m_memoryHandler;
    std::unique_ptr<TriggerFrameSDCardHandler> m_sdCardHandler;
    /// The ECU's error answer that ended the request whose drop is reported next.
    TriggerFrameExPtr m_refusal;
    std::unique_ptr<TriggerLogTFHandler> m_triggerLogHandler;
    std::unique_ptr<RealtimeHandler> m_realtimeHandler;
    std::unique_ptr<FirmwareInfoHandler> m_firmwareInfoHandler;
    std::unique_ptr<TriggerFrameSyncer> m_syncer;
    std::unique_ptr<TriggerFrameCommandFactory> m_triggerFrameFactory;
    std::unique_ptr<VEZAPacketFactory> m_vezaPacketFactory;
    wxEvtHandler* m_eventHandler;
    VEZADescriptor* m_descriptor;
    TriggerFramePageStore* m_pageStore;
    std::unique_ptr<QuorCommandTranslator> m_translator;
    wxEvtHandler* m_triggerLogEventHandler = nullptr;
    const SramSection* m_sramSection = nullptr;
    MulticastManager* m_relay = nullptr;
    RequestAdmission* m_admission = nullptr;
    int m_brtoChange = 0;
    bool m_syncing = false;
    /// The link's own read of every page is being asked for (its request is not another read).
    bool m_syncStarting = false;
    wxTimer m_timer;
    wxEvtHandler* m_baudRateHandler = nullptr;
    std::vector<wxEvtHandler*> m_timeoutListeners;
};
