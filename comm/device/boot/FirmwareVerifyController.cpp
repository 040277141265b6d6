#include "comm/device/boot/FirmwareVerifyController.h"

#include "comm/device/DeviceModeSelectorHelper.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/ConfigDownloader.h"
#include "comm/device/boot/FirmwarePatchVerifier.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ProcessBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(FirmwareVerifyController, wxEvtHandler);
wxIMPLEMENT_DYNAMIC_CLASS(ConfigDownloadController, wxEvtHandler);

namespace {
void postTimeoutTo(wxEvtHandler* handler, wxObject* source, const wxString& reason = wxString())
{
    if (!handler)
        return;
    CommunicationEvent event(CommunicationEvent::TIMEOUT);
    event.SetEventObject(source);
    event.setReason(reason);
    handler->AddPendingEvent(event);
}
} // namespace

FirmwareVerifyController::FirmwareVerifyController() = default;

FirmwareVerifyController::FirmwareVerifyController(QuorDeviceControllerBase* controller,
                                                   wxEvtHandler* handler)
    : m_controller(controller), m_handler(handler)
{
}

void FirmwareVerifyController::verify(FirmwareData* image)
{
    start(OP_VERIFY, image);
}

void FirmwareVerifyController::checkFirmwarePatches()
{
    start(OP_PATCH_CHECK, nullptr);
}

void FirmwareVerifyController::upload(FirmwareData* image)
{
    start(OP_UPLOAD, image);
}

void FirmwareVerifyController::start(int operation, FirmwareData* image)
{
    m_operation = operation;
    if (operation != OP_PATCH_CHECK)
        m_image = image;
    CommunicationControllerClient* client = nullptr;
    if (m_controller->isBootMode())
        client = createOperationClient();
    else
        client = new DeviceModeSelector(this, this, m_controller->getCommunicationBase(),
                                        m_controller->getSupportedBaudrates(), m_controller->getDeviceMode(),
                                        ECUInfo::MODE_BOOT, nullptr,
                                        DeviceModeSelectorHelper::useDisplayCommands(*m_controller));
    m_controller->registerClient(client);
    m_controller->startCommControllerNow();
}

CommunicationControllerClient* FirmwareVerifyController::createOperationClient()
{
    switch (m_operation)
    {
    case OP_VERIFY:
        return new FirmwareVerifier(this, this, m_image);
    case OP_PATCH_CHECK:
        return new FirmwarePatchVerifier(this);
    default:
        return new FirmwareUploader(this, this, m_image, m_controller->getFirmwareInfo().getBootType());
    }
}

void FirmwareVerifyController::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    if (mode != ECUInfo::MODE_BOOT)
    {
        // The dialog waits for a result: a switch that ended elsewhere is a failure to reach the bootloader.
        LOG_HERE(wxString::Format("mode switch ended in mode %d", int(mode)));
        postTimeout();
        return;
    }
    m_controller->registerClient(createOperationClient());
    m_controller->startCommControllerNow();
}

void FirmwareVerifyController::OnFirmwareVerifyEvent(FirmwareVerifyEvent& event)
{
    if (m_handler)
        m_handler->AddPendingEvent(event);
}

void FirmwareVerifyController::OnFirmwareUploaderEvent(FirmwareUploadEvent& event)
{
    if (m_handler)
        m_handler->AddPendingEvent(event);
}

void FirmwareVerifyController::OnTimeout()
{
    LOG_HERE();
    postTimeout();
}

void FirmwareVerifyController::postTimeout()
{
    postTimeoutTo(m_handler, this);
}

void FirmwareVerifyController::abort()
{
    m_controller->abortClient();
}

ConfigDownloadController::ConfigDownloadController() = default;

ConfigDownloadController::ConfigDownloadController(QuorDeviceControllerBase* controller,
                                                   wxEvtHandler* handler)
    : m_controller(controller), m_handler(handler)
{
}

void ConfigDownloadController::start()
{
    if (m_controller->isManMode())
    {
        startDownload();
        return;
    }
    m_controller->registerClient(new DeviceModeSelector(
        this, this, m_controller->getCommunicationBase(), m_controller->getSupportedBaudrates(),
        m_controller->getDeviceMode(), ECUInfo::MODE_MAN, nullptr, false));
    m_controller->startCommControllerNow();
}

void ConfigDownloadController::startDownload()
{
    m_controller->registerClient(new ConfigDownloader(this, this, this));
    m_controller->startCommControllerNow();
}

void ConfigDownloadController::receive(const VEZAPacket& packet)
{
    if (!m_handler)
        return;
    InputEvent event(0);
    event.SetPacket(packet);
    m_handler->AddPendingEvent(event);
}

void ConfigDownloadController::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    if (mode != ECUInfo::MODE_MAN)
    {
        LOG_HERE(wxString::Format("mode switch ended in mode %d", int(mode)));
        postTimeoutTo(m_handler, this, "the ECU did not switch into its menu (Man mode)");
        return;
    }
    startDownload();
}

void ConfigDownloadController::OnConfigDownloaded()
{
    if (!m_handler)
        return;
    InputEvent event(0);
    event.SetPacket(VEZAPacket(0, VezaTypesHelper::VEZA_TABLES_END, 0, nullptr, 0));
    m_handler->AddPendingEvent(event);
}

void ConfigDownloadController::OnConfigDownloadFailed(const wxString& reason)
{
    m_failReason = reason;
}

void ConfigDownloadController::OnTimeout()
{
    LOG_HERE(m_failReason);
    // The mode switch times out without a word of its own.
    postTimeoutTo(m_handler, this,
                  m_failReason.empty() ? wxString("the ECU did not answer the switch into its menu (Man mode)")
                                       : m_failReason);
    m_failReason.clear();
}
