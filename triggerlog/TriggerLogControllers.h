// The capture controllers of a trigger-log recording: TriggerLogControllerTF on a trigger-frame link
// (the logger switched by trigger-frame requests, raw link bytes and frames routed to the manager) and
// TriggerLogControllerMan in every other mode (the ECU brought into menu mode, the menu-mode client run).
#pragma once

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/CommunicationControllerClient.h"
#include "data/QuorCommand.h"
#include "firmware/id/ECUInfo.h"

#include <wx/event.h>

#include <atomic>
#include <memory>

class CommunicationEvent;
class GeneralEvent;
class QuorDeviceControllerBase;
class TriggerFrameController;
class TriggerFrameEvent;
class TriggerLogReader;

class TriggerLogControllerBase : public wxEvtHandler
{
public:
    TriggerLogControllerBase();
    ~TriggerLogControllerBase() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void changeBaudrate(int baudRate, wxEvtHandler* doneHandler) = 0;
    virtual void reenableRealtime() {}
    virtual void responseToStop(const GeneralEvent& event) = 0;
    virtual void responseToBadPassword(const GeneralEvent& event) = 0;
    virtual void responseToBaudrateChange(const GeneralEvent& event) = 0;
    virtual void responseToAnotherEcu(const GeneralEvent&) {}

    void OnGeneralEvent(GeneralEvent& event);

protected:
    /// Posts "chb_finished" to the window that asked for a baud change, when one did.
    void postBaudChangeFinished();

    wxEvtHandler* m_baudChangeHandler = nullptr;
};

class TriggerLogControllerTF : public TriggerLogControllerBase, public RawInputListener
{
public:
    /// Stops the link's realtime polling for as long as this controller lives. The logger's switches go to
    /// the ECU of `unit` only (the one the recording was given for).
    TriggerLogControllerTF(TriggerFrameController* controller, wxEvtHandler* handler,
                           const OperationUnit& unit);
    ~TriggerLogControllerTF() override;

    void start() override;
    void stop() override;
    void changeBaudrate(int baudRate, wxEvtHandler* doneHandler) override;
    void reenableRealtime() override;
    /// Ends the recording whose link went, or on which another ECU answers, its end told already: the
    /// switch-off goes to the ECU it was given for only, unannounced when another answers.
    void abandon();
    void responseToStop(const GeneralEvent&) override {}
    void responseToBadPassword(const GeneralEvent&) override {}
    void responseToBaudrateChange(const GeneralEvent&) override { postBaudChangeFinished(); }
    /// Link worker thread: hands the block on to the manager as a MemBufferEvent, nothing else.
    void OnRawInput(const wxMemoryBuffer& bytes) override;
    void OnTriggerFrame(TriggerFrameEvent& event);

private:
    TriggerFrameController* m_triggerFrameController;
    wxEvtHandler* m_eventHandler;
    const OperationUnit m_unit;
    bool m_registered = false;
};

class TriggerLogControllerMan : public TriggerLogControllerBase
{
public:
    /// How long the end waits for the reader's pass to put the ECU's stop on the line unless set otherwise
    /// (a pass is bounded by the port's read time-out, far shorter).
    static constexpr int StopBoundMs = CommunicationController2::OwnerEndBoundMs;
    /// Sets that wait for the whole process (tests shorten it); 0 or less restores StopBoundMs.
    static void setStopBound(int ms);

    explicit TriggerLogControllerMan(QuorDeviceControllerBase* dev);
    /// Asks the reader to stop the ECU's logger and waits up to the bound for it; a port that blocks longer
    /// is told to the user and left to the link. Cuts the clients it started off from itself: what they
    /// still report is dropped.
    ~TriggerLogControllerMan() override;

    void start() override;
    void stop() override;
    /// The recording's link went under it: the ECU's logger is asked to stop, for the unit it was started on
    /// only, and the end waits for no pass of the reader (the port may be gone).
    void abandon();
    void changeBaudrate(int baudRate, wxEvtHandler* doneHandler) override;
    void responseToStop(const GeneralEvent& event) override;
    void responseToBadPassword(const GeneralEvent& event) override;
    void responseToBaudrateChange(const GeneralEvent& event) override;
    void OnCommunicationEvent(CommunicationEvent& event);
    /// Whether the link ended under the recording, by the link's own end: a run of the recording's failed
    /// on the port (it went, or could not be opened), or the port closed after it had been seen open. A
    /// port not open yet is no loss: the recording's first client opens it on the link's worker, which may
    /// take seconds. Called by the recording's watch, each call a look at the port.
    bool linkEnded();
    /// The reader found another ECU than the one the recording was started on (GUI thread). After the
    /// user's stop, the stop that was not sent is told here; otherwise the recording's watch ends it.
    void responseToAnotherEcu(const GeneralEvent& event) override;
    /// The serial number the reader read of another ECU than the recording's; empty while none answered.
    const wxString& anotherEcu() const { return m_anotherEcu; }
    /// The serial number of the ECU the reader records from ("UNKNOWN" or empty where it was not read).
    const wxString& recordedEcu() const { return m_recordedEcu; }

    /// The menu-mode client that the controller created last; null while the mode switch runs.
    TriggerLogReader* getReader() const { return m_reader; }

    /// The guarded way from the link's worker to this controller (defined beside the controller).
    class ClientRelay;

private:
    void registerDeviceModeSelector();
    void startReader();
    /// GUI thread: the mode switch reached `mode`.
    void onDeviceModeSelected(ECUInfo::EcuMode mode);

    QuorDeviceControllerBase* m_deviceController;
    std::shared_ptr<ClientRelay> m_relay;
    TriggerLogReader* m_reader = nullptr;
    /// The name the recording is told by when it is not run.
    static constexpr const char* RecordName = "Tools > Record triggerlog";
    /// The ECU the recording under way was given for (taken by start()).
    OperationUnit m_unit;
    // Asked for while the mode switch still ran: a stop ends the recording before any reader starts, a
    // baud change waits for the reader.
    bool m_stopPending = false;
    int m_pendingBaudRate = -1;
    // The reader read another serial number after the log went silent: the recording's link is taken as
    // lost, so that the link's own search names the ECU that answers.
    bool m_anotherEcuAnswered = false;
    wxString m_anotherEcu;
    wxString m_recordedEcu;
    /// The user's stop was handed to the reader.
    bool m_stopAsked = false;
    bool m_abandoned = false;
    /// The first registration of the link's worker that runs a client of this recording.
    long m_runsFrom = 0;
    /// The recording's port was seen open by a look of linkEnded().
    bool m_portSeenOpen = false;

    static std::atomic<int> s_stopBoundMs;
};
