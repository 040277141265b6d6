// Operation controllers of the bootloader and the text menu: FirmwareVerifyController runs a firmware
// verify, patch check or upload after bringing the device into boot mode; ConfigDownloadController reads
// the configuration dump after bringing it into Man mode. Both post what the clients report.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/device/boot/FirmwareData.h"
#include "comm/device/boot/WorkerWait.h"
#include "comm/link/CommunicationControllerClient.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>

class QuorDeviceControllerBase;

/// How an operation controller takes the link from the device controller (lendLink): what the controller
/// was doing (a resume after the transfer before, a detection) ends, the link's worker lets go of its
/// client, and only then is the operation's first client asked for. The client the operation replaces
/// leaves its unsent writes and burns with the device controller, for the client after the operation.
class LinkTakeover : public wxEvtHandler
{
public:
    /// How long an operation waits for the link's worker to let go of the device controller's client.
    static constexpr int WorkerEndBoundMs = WorkerWait::BoundMs;

    LinkTakeover();
    ~LinkTakeover() override;

    /// Takes the link of `controller` and calls `then` (GUI thread) once its worker is free, or after the
    /// bound when it is not; at once when no worker runs.
    void take(QuorDeviceControllerBase* controller, std::function<void()> then);
    /// A take still waiting for the worker calls nothing; the link stays lent, for the caller to give back.
    void cancel();
    /// A take still waiting for the worker calls nothing, and the link it lent goes back to the device
    /// controller (resume): the operation goes before anything of it ran on the link, and no one else would
    /// give it back. Whether a take was waiting.
    bool giveBack();

private:
    WorkerWait m_wait;
    QuorDeviceControllerBase* m_controller = nullptr;
    /// Between a take that found the worker busy and the call of its `then` (or a cancel).
    bool m_waiting = false;
};

/// Each operation takes the link from the device controller first (LinkTakeover); a device whose mode the
/// controller cannot tell is found by a port scan of the operation's own.
class FirmwareVerifyController : public wxEvtHandler,
                                 public PortScannerListener,
                                 public DeviceModeSelectorListener,
                                 public FirmwareVerifierListener,
                                 public FirmwareUploaderListener,
                                 public TimeoutListener
{
public:
    enum Operation
    {
        OP_VERIFY = 0,
        OP_UPLOAD = 1,
        OP_PATCH_CHECK = 2
    };

    /// The reason of the time-out an operation (this one's or a configuration download's) ends with when the
    /// link does not run it: another ECU answers than the one it was given for, and the link told the user.
    static const char* const NotRunReason;

    FirmwareVerifyController();
    /// `unit`: the ECU the command was given for; none of the operation's clients reaches another.
    FirmwareVerifyController(QuorDeviceControllerBase* controller, wxEvtHandler* handler, OperationUnit unit);
    /// Ends what the operation runs on the link (LinkWork::end): its clients report here. One still waiting
    /// for the link's worker gives the link back.
    ~FirmwareVerifyController() override;

    /// Compares the device's page checksums with the image (not owned; it must outlive the operation).
    void verify(FirmwareData* image);
    /// Finds which sensor-table patches the device carries.
    void checkFirmwarePatches();
    /// Writes the image into the device.
    void upload(FirmwareData* image);
    /// Interrupts a running verify or upload; the patch check and the mode switch run on. An operation that
    /// is still waiting for the link, or finding the device, does not start.
    void abort();
    /// Whether the link's client is the last one this operation ran: its end then gives the link back.
    bool holdsLink() const { return m_link.holdsLink(); }

    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) override;
    /// Keeps the verifier's reason for the time-out that follows on the same thread.
    void OnFirmwareVerifyGaveUp(const wxString& reason) override;
    void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) override;
    /// Posts the TIMEOUT CommunicationEvent, with the reason of a verify that gave up.
    void OnTimeout() override;

private:
    void start(int operation, FirmwareData* image);
    /// The operation's first client, once the link's worker is free: a scan, a mode switch or the operation.
    void begin();
    /// The operation's client, or the switch into boot mode from `mode` that comes before it.
    CommunicationControllerClient* createClientFrom(ECUInfo::EcuMode mode);
    CommunicationControllerClient* createOperationClient();
    void postTimeout();

    QuorDeviceControllerBase* m_controller = nullptr;
    wxEvtHandler* m_handler = nullptr;
    FirmwareData* m_image = nullptr;
    int m_operation = OP_VERIFY;
    /// Set by abort(), read by the scan's report.
    std::atomic<bool> m_aborted{false};
    /// Written and read by the reports of its clients (the owner's thread), between the verify's end and its
    /// time-out.
    wxString m_failReason;
    LinkTakeover m_takeover;
    /// Made through no command (a registry's default), the operation is the link's own.
    LinkWork m_link{nullptr, OperationUnit::linksOwn()};

    wxDECLARE_DYNAMIC_CLASS(FirmwareVerifyController);
};

class ConfigDownloadController : public wxEvtHandler,
                                 public VezaPacketReceiver,
                                 public DeviceModeSelectorListener,
                                 public ConfigDownloadListener,
                                 public TimeoutListener
{
public:
    ConfigDownloadController();
    /// `unit`: the ECU the command was given for; none of the download's clients reaches another.
    ConfigDownloadController(QuorDeviceControllerBase* controller, wxEvtHandler* handler, OperationUnit unit);
    /// Ends what the download runs on the link (LinkWork::end): its clients report here. One still waiting
    /// for the link's worker, not cancelled, gives the link back.
    ~ConfigDownloadController() override;

    void setDeviceController(QuorDeviceControllerBase* controller)
    {
        m_controller = controller;
        m_link.setController(controller);
    }
    void setEventHandler(wxEvtHandler* handler) { m_handler = handler; }

    /// Takes the link as a firmware verify does (LinkTakeover) and starts the download on it, after a switch
    /// into Man mode when needed; returns at once. The link is given back by the device controller's resume.
    void start();
    /// A download still waiting for the link does not start.
    void cancel();

    /// Each line becomes a posted InputEvent of type 140.
    void receive(const VEZAPacket& packet) override;
    /// A mode switch that did not reach Man mode is reported as the time-out.
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    /// Posts an InputEvent of type 143, the end of the configuration.
    void OnConfigDownloaded() override;
    /// Keeps the downloader's reason for the time-out that follows on the same thread.
    void OnConfigDownloadFailed(const wxString& reason) override;
    /// Posts the TIMEOUT CommunicationEvent with the reason of the failure.
    void OnTimeout() override;

private:
    /// The download's first client, once the link is the download's.
    void begin();
    /// `first`: no mode switch went before it.
    void startDownload(bool first);

    /// Written and read by the reports of its clients (the owner's thread), between the failure and its
    /// time-out.
    wxString m_failReason;

    QuorDeviceControllerBase* m_controller = nullptr;
    wxEvtHandler* m_handler = nullptr;
    LinkTakeover m_takeover;
    /// Made through no command (a registry's default), the operation is the link's own.
    LinkWork m_link{nullptr, OperationUnit::linksOwn()};

    wxDECLARE_DYNAMIC_CLASS(ConfigDownloadController);
};
