// Operation controllers of the bootloader and the text menu: FirmwareVerifyController runs a firmware
// verify, patch check or upload after bringing the device into boot mode; ConfigDownloadController reads
// the configuration dump after bringing it into Man mode. Both post what the clients report.
#pragma once

#include "comm/device/boot/FirmwareData.h"
#include "comm/link/CommunicationControllerClient.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>

class QuorDeviceControllerBase;

/// Each operation takes the link from the device controller first (lendLink): what the controller was doing
/// (a resume after the transfer before, a detection) ends, the link's worker lets go of its client, and only
/// then does the operation's first client run; a device whose mode the controller cannot tell is found by a
/// port scan of the operation's own.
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

    /// How long an operation waits for the link's worker to let go of the device controller's client.
    static constexpr int WorkerEndBoundMs = 20000;

    FirmwareVerifyController();
    FirmwareVerifyController(QuorDeviceControllerBase* controller, wxEvtHandler* handler);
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

    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) override;
    void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) override;
    void OnTimeout() override;

private:
    void start(int operation, FirmwareData* image);
    /// The operation's first client, once the link's worker is free: a scan, a mode switch or the operation.
    void begin();
    void OnWorkerTimer(wxTimerEvent& event);
    /// The operation's client, or the switch into boot mode from `mode` that comes before it.
    CommunicationControllerClient* createClientFrom(ECUInfo::EcuMode mode);
    CommunicationControllerClient* createOperationClient();
    void postTimeout();

    QuorDeviceControllerBase* m_controller = nullptr;
    wxEvtHandler* m_handler = nullptr;
    FirmwareData* m_image = nullptr;
    int m_operation = OP_VERIFY;
    /// Set by abort() (GUI thread), read by the scan's report (worker).
    std::atomic<bool> m_aborted{false};
    wxTimer m_workerTimer{this};
    wxLongLong m_workerWaitStart;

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
    ConfigDownloadController(QuorDeviceControllerBase* controller, wxEvtHandler* handler);

    void setDeviceController(QuorDeviceControllerBase* controller) { m_controller = controller; }
    void setEventHandler(wxEvtHandler* handler) { m_handler = handler; }

    /// Starts the download (after a switch into Man mode when needed); returns at once.
    void start();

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
    void startDownload();

    /// Written and read on the link's worker thread only, between the failure and its time-out.
    wxString m_failReason;

    QuorDeviceControllerBase* m_controller = nullptr;
    wxEvtHandler* m_handler = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ConfigDownloadController);
};
