// The connection state machine of the device controller: the listener of every client that sets up a
// link, the states that decide report by report which step comes next, and the narrow set of steps
// (DeviceControllerSteps) through which they act on the controller.
#pragma once

#include "comm/device/DeviceInfo.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/DeviceEvents.h"

#include <wx/event.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class InputEvent;

/// What the states may ask of the device controller; the controller implements it, tests record it.
class DeviceControllerSteps
{
public:
    virtual ~DeviceControllerSteps() = default;

    virtual DeviceInfo& linkDeviceInfo() = 0;
    virtual void setMegatuneFirmwareVersion(const FirmwareVersion& version) = 0;
    virtual void sendDeviceControllerEvent(QuorDeviceControllerEventType kind) = 0;

    virtual void checkPassword(bool announce) = 0;
    virtual void fetchFirmwareVersion() = 0;
    virtual void fetchFirmwareInfo() = 0;
    virtual void sync() = 0;
    virtual void connect() = 0;
    virtual void getAllPages() = 0;
    virtual void reconnect() = 0;
    virtual void initTriggerFrameMode() = 0;
    virtual void syncTriggerFrameMode() = 0;
    virtual void getAllPagesTriggerFrameMode() = 0;
    virtual void connectTriggerFrameMode() = 0;
    virtual void selectMegatuneMode() = 0;
    virtual void selectMegatuneMode2() = 0;
    virtual void selectDeviceMode(ECUInfo::EcuMode mode) = 0;
    virtual bool hasPreferredBaudrate() const = 0;
    virtual void changeToPreferredBaudrate() = 0;
    virtual void baudrateChanged() = 0;
    virtual void detectBootState() = 0;
    virtual void deviceFound() = 0;
    virtual void deviceNotFound() = 0;
    virtual bool isDeviceResumed() const = 0;
    virtual bool isBaudrateResumed() const = 0;
    virtual void resumeBaudrate() = 0;
    virtual void deviceResumed() = 0;
    /// The identity the link read before it went on talking (a resume, a gap in the stream): the same ECU
    /// goes on, another is taken as a new unit.
    virtual void identityRead(const FirmwareInfo& info) = 0;
    virtual bool isDeviceReconnected() const = 0;
    virtual bool isUseSerialComm() const = 0;
    virtual bool isLeaveBootModeEnabled() const = 0;
    virtual void timeout() = 0;
    /// Hands a packet of a running read-all to the controller; true when the read has ended.
    virtual bool processPage(InputEvent& event) = 0;
};

class QuorDeviceControllerFSM;

class QuorDeviceControllerState : public PortScannerListener,
                                  public FirmwareInfoFetcherListener,
                                  public MegatuneSyncerListener,
                                  public TimeoutListener,
                                  public DeviceModeSelectorListener,
                                  public BaudRateSelectorListener,
                                  public PasswordCheckerListener,
                                  public BootStateListener,
                                  public FirmwareVersionFetcherListener
{
public:
    explicit QuorDeviceControllerState(QuorDeviceControllerFSM* fsm) : m_fsm(fsm) {}
    ~QuorDeviceControllerState() override = default;

    void OnDeviceFound(PortScannerEvent&) override {}
    void OnDeviceNotFound() override {}
    void OnFirmwareInfoFetched(const FirmwareInfo&) override {}
    void OnFirmwareDataSynced() override {}
    void OnTimeout() override {}
    void OnDeviceModeSelected(ECUInfo::EcuMode) override {}
    void OnBaudrateChanged(unsigned) override {}
    void OnDeviceProtected(const wxString&) override {}
    void OnDeviceNotProtected(const wxString&) override {}
    virtual void OnAllPageReceived() {}
    void OnBootStateDetected(const FirmwareInfo&) override {}
    void OnFirmwareVersion(const FirmwareVersion&) override {}

    virtual const char* name() const = 0;
    /// Whether the link reads the ECU in this state on its way to "connected" (its identity, its firmware's
    /// data, its pages): a command that needs the ECU waits while it does. Each state says it.
    virtual bool readsTheEcu() const = 0;

protected:
    QuorDeviceControllerFSM* m_fsm;
};

class Detecting : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnBaudrateChanged(unsigned baudRate) override;
    void OnBootStateDetected(const FirmwareInfo& info) override;
    void OnMegatuneMode();
    const char* name() const override { return "Detecting"; }
    bool readsTheEcu() const override { return false; }
    unsigned m_timeoutCount = 0;
};

class Resuming : public QuorDeviceControllerState
{
public:
    Resuming(QuorDeviceControllerFSM* fsm, bool flag) : QuorDeviceControllerState(fsm), m_flag(flag) {}
    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnBaudrateChanged(unsigned baudRate) override;
    void OnDeviceProtected(const wxString& text) override;
    void OnDeviceNotProtected(const wxString& text) override;
    void OnAllPageReceived() override;
    const char* name() const override { return "Resuming"; }
    bool readsTheEcu() const override { return true; }
    bool m_flag;
};

class CheckingPassword : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnDeviceProtected(const wxString& text) override;
    void OnDeviceNotProtected(const wxString& text) override;
    const char* name() const override { return "CheckingPassword"; }
    bool readsTheEcu() const override { return true; }
};

class FetchingFirmwareVersion : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnFirmwareVersion(const FirmwareVersion& version) override;
    const char* name() const override { return "FetchingFirmwareVersion"; }
    bool readsTheEcu() const override { return true; }
};

class FetchingFirmwareInfo : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnFirmwareInfoFetched(const FirmwareInfo& info) override;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnAllPageReceived() override;
    const char* name() const override { return "FetchingFirmwareInfo"; }
    bool readsTheEcu() const override { return true; }
};

class Syncing : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnFirmwareDataSynced() override;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    const char* name() const override { return "Syncing"; }
    bool readsTheEcu() const override { return true; }
};

class InitTriggerFrameMode : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnFirmwareInfoFetched(const FirmwareInfo& info) override;
    void OnFirmwareDataSynced() override;
    void OnTimeout() override;
    void OnBaudrateChanged(unsigned baudRate) override;
    void OnAllPageReceived() override;
    const char* name() const override { return "InitTriggerFrameMode"; }
    bool readsTheEcu() const override { return true; }
};

class BootMode : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    const char* name() const override { return "BootMode"; }
    bool readsTheEcu() const override { return false; }
};

class Connected : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    /// The running link read the ECU's identity again (after a gap in its answers).
    void OnFirmwareInfoFetched(const FirmwareInfo& info) override;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnBaudrateChanged(unsigned baudRate) override;
    const char* name() const override { return "Connected"; }
    bool readsTheEcu() const override { return false; }
};

/// The ECU is found and its frame link runs, and its pages are read before the window hears that it is
/// connected (a resume): not connected until they are all in; a time-out ends it as a lost link.
class ReadingPages : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnTimeout() override;
    const char* name() const override { return "ReadingPages"; }
    bool readsTheEcu() const override { return true; }
};

/// The link is back from a resume and asks who answers before anything else goes to it: not connected
/// until the ECU told its serial number (QuorDeviceController::identityRead).
class ConfirmingIdentity : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnFirmwareInfoFetched(const FirmwareInfo& info) override;
    void OnTimeout() override;
    const char* name() const override { return "ConfirmingIdentity"; }
    bool readsTheEcu() const override { return true; }
};

/// The link is lent to an operation controller (a firmware transfer): the reports of the controller's own
/// clients that are still on their way are dropped, so none of them starts a step under the operation.
class LinkLent : public QuorDeviceControllerState
{
public:
    using QuorDeviceControllerState::QuorDeviceControllerState;
    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnTimeout() override;
    const char* name() const override { return "LinkLent"; }
    bool readsTheEcu() const override { return false; }
};

class QuorDeviceControllerFSM : public wxEvtHandler,
                                public PortScannerListener,
                                public FirmwareInfoFetcherListener,
                                public MegatuneSyncerListener,
                                public TimeoutListener,
                                public DeviceModeSelectorListener,
                                public BaudRateSelectorListener,
                                public PasswordCheckerListener,
                                public BootStateListener,
                                public FirmwareVersionFetcherListener
{
public:
    explicit QuorDeviceControllerFSM(DeviceControllerSteps* controller);
    ~QuorDeviceControllerFSM() override;

    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnFirmwareInfoFetched(const FirmwareInfo& info) override;
    void OnFirmwareDataSynced() override;
    void OnTimeout() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnBaudrateChanged(unsigned baudRate) override;
    void OnDeviceProtected(const wxString& text) override;
    void OnDeviceNotProtected(const wxString& text) override;
    void OnBootStateDetected(const FirmwareInfo& info) override;
    void OnFirmwareVersion(const FirmwareVersion& version) override;
    void OnAllPageReceived();
    void OnVEZAInput(InputEvent& event);

    /// Makes `state` current. The replaced state may be running the handler that calls this, so it is
    /// deleted once that handler has returned.
    void setState(QuorDeviceControllerState* state);
    void reset();
    void setConnectedState();
    /// Makes Connected current if the pages are read (ReadingPages); whether it did, once for each read.
    bool endReadingPages();
    void resume(bool flag);
    /// Makes LinkLent current once no state handles a report; whether the state it replaced had settled
    /// (connected or in boot mode), so that the device's record tells the mode the device is in.
    bool lend();
    bool isLent() const { return m_lent; }
    bool isConnected() const;
    bool isDetecting() const;
    /// The ECU is found and its pages are read before it is told connected (ReadingPages).
    bool isReadingPages() const;
    /// The ECU answers and the link reads it (its identity, its firmware's data, its pages) on the way to
    /// "connected": from the ECU found or a resume started until it is told connected.
    bool isReadingTheEcu() const;
    bool isBootMode() const;
    QuorDeviceControllerState* getState() const { return m_state.get(); }
    /// True while a state handles a report (on whichever thread the report came).
    bool isHandling() const { return m_depth > 0; }
    /// Changes with every reset, resume and lend: what was asked for under another value is void.
    unsigned epoch() const { return m_epoch.load(); }

    DeviceInfo getDeviceInfo() const;
    void setDevice(ECUInfo::Device device);
    void setDeviceMode(ECUInfo::EcuMode mode);
    void setBaudrate(unsigned baudRate);
    void setFirmwareInfo(const FirmwareInfo& info);
    void setFirmwareVersion(const FirmwareVersion& version);
    void setSeriaNumber(const wxString& text);

    DeviceControllerSteps* steps() const { return m_controller; }
    void bootModeFound();
    void sendDeviceReconnectedEvent();
    void sendDeviceProtectedEvent();
    void sendCannotLeaveBootMode();

private:
    /// Hands `report` to the current state on the window thread; from another thread it is queued there.
    template <class Call> void forward(const char* report, Call call);

    std::unique_ptr<QuorDeviceControllerState> m_state;
    // Set with every state change; read by the controller's users on any thread.
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_lent{false};
    // Held while a state handles a report and while the state changes (recursive: a handler changes the
    // state it runs in). The reports are handled on the window thread; a change asked from elsewhere still
    // waits for the handler that runs.
    std::recursive_mutex m_stateLock;
    DeviceControllerSteps* m_controller;
    std::vector<std::unique_ptr<QuorDeviceControllerState>> m_retired;
    std::atomic<int> m_depth{0};
    // Counts the machine's resets, resumes and lends: a report queued from the worker before one is void.
    std::atomic<unsigned> m_epoch{0};
};
