#include "comm/device/boot/FirmwareVerifyController.h"

#include "comm/device/DeviceModeSelectorHelper.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/PortScanner.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/ConfigDownloader.h"
#include "comm/device/boot/FirmwarePatchVerifier.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ProcessBase.h"

#include <wx/thread.h>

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
/// Whether the link has lost the ECU the work was given for (a cable pulled before its step reached the
/// line): the operation then ends with its time-out of OperationEnd::linkLostBeforeItsStep, and the link
/// tells nothing of it.
bool lostTheEcu(const LinkWork& link, const QuorDeviceControllerBase* controller)
{
    return controller && !link.isEnded() && controller->looksForTheEcuOf(link.unit());
}

/// Runs an operation's next step (`first`: its first, nothing of it went before); when the link refuses it
/// (another ECU answers, or the link has lost the ECU) the operation ends with its time-out, and as another
/// ECU answers the link it had lent goes back to the device controller.
void runStep(LinkWork& link, QuorDeviceControllerBase* controller, CommunicationControllerClient* client,
             wxEvtHandler* handler, wxObject* source, bool first = false)
{
    // No resume then: the device controller, which heard of the lost line, finds whichever ECU comes and asks
    // who it is, where a resume would take that one for the ECU that went.
    if (lostTheEcu(link, controller))
    {
        delete client;
        postTimeoutTo(handler, source, OperationEnd::linkLostBeforeItsStep(!first));
        return;
    }
    if (link.run(client))
        return;
    if (controller && !link.isEnded())
        controller->resume(0);
    postTimeoutTo(handler, source, FirmwareVerifyController::NotRunReason);
}
} // namespace

const char* const FirmwareVerifyController::NotRunReason =
    "another ECU answers than the one the command was given for: nothing was sent";

LinkTakeover::LinkTakeover() = default;

LinkTakeover::~LinkTakeover() = default;

void LinkTakeover::take(QuorDeviceControllerBase* controller, std::function<void()> then)
{
    cancel();
    m_controller = controller;
    // A resume of the link still under way after the transfer before (or a detection) would start the
    // controller's own client beside the operation's when its next report came: the link is taken from
    // it first, and the operation's client runs once the worker has let go of the client it runs now.
    controller->lendLink();
    CommunicationController2* worker = controller->m_commController;
    if (worker && worker->isRunning())
        worker->stop();
    if (!worker || worker->hasEnded())
    {
        then();
        return;
    }
    m_waiting = true;
    m_wait.start(controller, [this, then = std::move(then)](bool ended) {
        m_waiting = false;
        if (!ended)
            LOG_HERE(
                "the link's worker did not let go of its client in time; the operation starts all the same");
        if (then)
            then();
    });
}

void LinkTakeover::cancel()
{
    m_wait.cancel();
    m_waiting = false;
}

bool LinkTakeover::giveBack()
{
    if (!m_waiting)
        return false;
    cancel();
    LOG_HERE("the operation went while it waited for the link's worker: the link goes back to the device "
             "controller");
    m_controller->resume(0);
    return true;
}

FirmwareVerifyController::FirmwareVerifyController() = default;

FirmwareVerifyController::FirmwareVerifyController(QuorDeviceControllerBase* controller,
                                                   wxEvtHandler* handler, OperationUnit unit)
    : m_controller(controller), m_handler(handler), m_link(controller, std::move(unit))
{
}

FirmwareVerifyController::~FirmwareVerifyController()
{
    // Gone while its take waited for the worker (a wizard closed in its first moments): nothing of it ran,
    // so nothing of it ends with a resume, and the link lent for it would stay lent for good.
    m_takeover.giveBack();
    m_link.end();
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
    m_aborted = false;
    // The link lost the ECU, or another ECU answers than the one the command was given for: the link is not
    // even lent.
    if (lostTheEcu(m_link, m_controller))
    {
        postTimeoutTo(m_handler, this, OperationEnd::linkLostBeforeItsStep(false));
        return;
    }
    if (!m_link.admitted())
    {
        postTimeoutTo(m_handler, this, FirmwareVerifyController::NotRunReason);
        return;
    }
    m_takeover.take(m_controller, [this] { begin(); });
}

void FirmwareVerifyController::begin()
{
    if (m_aborted)
        return;
    CommunicationControllerClient* client = nullptr;
    if (m_controller->getDeviceMode() == ECUInfo::MODE_UNKNOWN)
    {
        // The controller was still finding the device, or bringing it back into the mode it had: where it
        // is now (its bootloader, its firmware, on the way between) is found before anything is sent to it.
        CommunicationBase* port = m_controller->getCommunicationBase();
        client = new PortScanner(this, port, m_controller->getSupportedBaudrates(), nullptr,
                                 port ? static_cast<unsigned>(port->getBaudRate()) : 0);
    }
    else
        client = createClientFrom(m_controller->getDeviceMode());
    runStep(m_link, m_controller, client, m_handler, this, true);
}

CommunicationControllerClient* FirmwareVerifyController::createClientFrom(ECUInfo::EcuMode mode)
{
    if (mode == ECUInfo::MODE_BOOT)
        return createOperationClient();
    return new DeviceModeSelector(this, this, m_controller->getCommunicationBase(),
                                  m_controller->getSupportedBaudrates(), mode, ECUInfo::MODE_BOOT, nullptr,
                                  DeviceModeSelectorHelper::useDisplayCommands(*m_controller));
}

void FirmwareVerifyController::OnDeviceFound(PortScannerEvent& event)
{
    if (m_aborted)
        return;
    if (!wxThread::IsMain())
    {
        // Found on the link's worker at the scan's end: the device record belongs to the window thread,
        // which reads it at any time, and the next step is chosen from it there.
        const PortScannerEvent found = event;
        CallAfter([this, found] {
            PortScannerEvent copy = found;
            OnDeviceFound(copy);
        });
        return;
    }
    DeviceInfo& record = m_controller->m_deviceInfo;
    record.setDevice(event.m_device);
    record.setDeviceMode(event.m_mode);
    record.m_serialConfig.setBaudRate(static_cast<long>(event.m_baudRate));
    runStep(m_link, m_controller, createClientFrom(event.m_mode), m_handler, this);
}

void FirmwareVerifyController::OnDeviceNotFound()
{
    LOG_HERE("the device was not found on the link");
    if (!m_aborted)
        postTimeout();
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
    runStep(m_link, m_controller, createOperationClient(), m_handler, this);
}

void FirmwareVerifyController::OnFirmwareVerifyEvent(FirmwareVerifyEvent& event)
{
    if (!m_handler)
        return;
    // A check that gave up says why in the event's result text (its message is a patch name).
    if (event.GetId() == FirmwareVerifyEvent::FAILED && event.GetResultText().empty() &&
        !m_failReason.empty())
    {
        FirmwareVerifyEvent told(event);
        told.SetResultText(m_failReason);
        m_failReason.clear();
        m_handler->AddPendingEvent(told);
        return;
    }
    m_handler->AddPendingEvent(event);
}

void FirmwareVerifyController::OnFirmwareUploaderEvent(FirmwareUploadEvent& event)
{
    if (m_handler)
        m_handler->AddPendingEvent(event);
}

void FirmwareVerifyController::OnFirmwareVerifyGaveUp(const wxString& reason)
{
    m_failReason = reason;
}

void FirmwareVerifyController::OnTimeout()
{
    LOG_HERE(m_failReason);
    postTimeoutTo(m_handler, this, m_failReason);
    m_failReason.clear();
}

void FirmwareVerifyController::postTimeout()
{
    postTimeoutTo(m_handler, this);
}

void FirmwareVerifyController::abort()
{
    m_aborted = true;
    m_takeover.cancel();
    m_controller->abortClient();
}

ConfigDownloadController::ConfigDownloadController() = default;

ConfigDownloadController::ConfigDownloadController(QuorDeviceControllerBase* controller,
                                                   wxEvtHandler* handler, OperationUnit unit)
    : m_controller(controller), m_handler(handler), m_link(controller, std::move(unit))
{
}

ConfigDownloadController::~ConfigDownloadController()
{
    m_takeover.giveBack();
    m_link.end();
}

void ConfigDownloadController::start()
{
    if (lostTheEcu(m_link, m_controller))
    {
        postTimeoutTo(m_handler, this, OperationEnd::linkLostBeforeItsStep(false));
        return;
    }
    if (!m_link.admitted())
    {
        postTimeoutTo(m_handler, this, FirmwareVerifyController::NotRunReason);
        return;
    }
    m_takeover.take(m_controller, [this] { begin(); });
}

void ConfigDownloadController::cancel()
{
    m_takeover.cancel();
}

void ConfigDownloadController::begin()
{
    if (m_controller->getDeviceMode() == ECUInfo::MODE_UNKNOWN)
    {
        // The link was still finding the device or bringing it back: a switch from a mode not known could
        // send the menu's commands to a bootloader.
        postTimeoutTo(m_handler, this, "the ECU's mode was not known when the download was to start");
        return;
    }
    if (m_controller->isManMode())
    {
        startDownload(true);
        return;
    }
    runStep(m_link, m_controller,
            new DeviceModeSelector(this, this, m_controller->getCommunicationBase(),
                                   m_controller->getSupportedBaudrates(), m_controller->getDeviceMode(),
                                   ECUInfo::MODE_MAN, nullptr, false),
            m_handler, this, true);
}

void ConfigDownloadController::startDownload(bool first)
{
    runStep(m_link, m_controller, new ConfigDownloader(this, this, this), m_handler, this, first);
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
    startDownload(false);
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
                  m_failReason.empty()
                      ? wxString("the ECU did not answer the switch into its menu (Man mode)")
                      : m_failReason);
    m_failReason.clear();
}
