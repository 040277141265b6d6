// Operation controllers of the bootloader and the text menu: FirmwareVerifyController runs a firmware
// verify, patch check or upload after bringing the device into boot mode; ConfigDownloadController reads
// the configuration dump after bringing it into Man mode. Both post what the clients report.
#pragma once

#include "comm/device/boot/FirmwareData.h"
#include "comm/link/CommunicationControllerClient.h"

#include <wx/event.h>

class QuorDeviceControllerBase;

class FirmwareVerifyController : public wxEvtHandler,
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

    FirmwareVerifyController();
    FirmwareVerifyController(QuorDeviceControllerBase* controller, wxEvtHandler* handler);

    /// Compares the device's page checksums with the image (not owned; it must outlive the operation).
    void verify(FirmwareData* image);
    /// Finds which sensor-table patches the device carries.
    void checkFirmwarePatches();
    /// Writes the image into the device.
    void upload(FirmwareData* image);
    /// Interrupts a running verify or upload; the patch check and the mode switch run on.
    void abort();

    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) override;
    void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) override;
    void OnTimeout() override;

private:
    void start(int operation, FirmwareData* image);
    CommunicationControllerClient* createOperationClient();
    void postTimeout();

    QuorDeviceControllerBase* m_controller = nullptr;
    wxEvtHandler* m_handler = nullptr;
    FirmwareData* m_image = nullptr;
    int m_operation = OP_VERIFY;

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
