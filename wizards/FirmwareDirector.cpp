#include "wizards/FirmwareDirector.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/device/boot/IHexParser.h"
#include "comm/link/CommunicationController2.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "firmware/config/FirmwareConfigItem.h"

#include <wx/msgdlg.h>
#include <wx/time.h>

namespace {
FirmwareDirector::Notifier& directorNotifier()
{
    static FirmwareDirector::Notifier notifier;
    return notifier;
}

/// Reads one hex file; null with the reason when it cannot be used.
std::unique_ptr<FirmwareData> directorReadHex(ECUInfo::Device device, const wxString& path, wxString& error)
{
    IHexParser reader(device);
    const int read = reader.parse(path, true);
    std::unique_ptr<FirmwareData> image(reader.getFirmwareData());
    if (read != 0 && read != IHexParser::ERROR_BAD_RECORD)
        error = "File not found!\n" + path;
    else if (read != 0)
        error = "The firmware file cannot be read: " + reader.getError() + "\n" + path;
    else
        return image;
    return nullptr;
}
} // namespace

FirmwareDirector::FirmwareDirector(wxEvtHandler* parent, QuorDeviceControllerBase* controller)
    : m_parent(parent), m_controller(controller),
      m_verifyController(std::make_unique<FirmwareVerifyController>(controller, this)), m_workerTimer(this)
{
    Bind(wxEVT_FIRMWARE_UPLOAD, &FirmwareDirector::OnFirmwareUpload, this);
    Bind(wxEVT_FIRMWARE_VERIFY, &FirmwareDirector::OnFirmwareVerify, this);
    Bind(wxEVT_COMMUNICATION, &FirmwareDirector::OnCommunication, this);
    Bind(wxEVT_TIMER, &FirmwareDirector::OnWorkerTimer, this);
}

FirmwareDirector::~FirmwareDirector()
{
    m_workerTimer.Stop();
}

FirmwareDirector::Notifier FirmwareDirector::SetNotifier(Notifier notifier)
{
    Notifier previous = directorNotifier();
    directorNotifier() = std::move(notifier);
    return previous;
}

void FirmwareDirector::notify(const wxString& text, const wxString& caption, long style)
{
    if (directorNotifier())
        directorNotifier()(text, caption, style);
    else
        wxMessageBox(text, caption, style);
}

void FirmwareDirector::uploadFirmware(FirmwareConfigItemArray& items)
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    m_operation = OP_UPLOAD;
    const ECUInfo::Device device = m_controller->getDevice();
    wxString hexPath;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->m_type == "firmware")
            hexPath = items[i]->getAbsolutePath();
    wxString error;
    if (hexPath.empty())
        error = "File not found!\n(no firmware file was chosen)";
    else
        m_image = directorReadHex(device, hexPath, error);
    for (size_t i = 0; error.empty() && i < items.size(); ++i)
    {
        FirmwareConfigItem* item = items[i];
        if (!item || item->m_type != "firmware_patch")
            continue;
        std::unique_ptr<FirmwareData> patch = directorReadHex(device, item->getAbsolutePath(), error);
        if (patch)
            m_image->addPatch(patch.get());
    }
    if (error.empty())
        m_image->validateForUpload(error);
    if (!error.empty())
    {
        // Nothing reached the device: it runs its old firmware as before.
        notify(error, "Upload Firmware", wxOK | wxICON_ERROR);
        FirmwareUploadEvent notice(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        fail(error, notice);
        return;
    }
    m_verifyController->upload(m_image.get());
}

void FirmwareDirector::verifyFirmware(FirmwareConfigItemArray& items)
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    m_operation = OP_VERIFY;
    wxString hexPath;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->m_type == "firmware")
            hexPath = items[i]->getAbsolutePath();
    wxString error;
    if (hexPath.empty())
        error = "File not found!\n(no firmware file was chosen)";
    else
        m_image = directorReadHex(m_controller->getDevice(), hexPath, error);
    if (!error.empty())
    {
        // Nothing was asked of the device: the link goes back to detecting it.
        notify(error, "Firmware verify", wxOK | wxICON_ERROR);
        FirmwareVerifyEvent notice(FirmwareVerifyEvent::FAILED);
        m_operation = OP_NONE;
        m_failureReason = error;
        SendEvent(notice);
        finish();
        return;
    }
    m_verifyController->verify(m_image.get());
}

void FirmwareDirector::checkFirmwarePatches()
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    if (!m_controller->isK7())
    {
        // Only the k7 ECU carries sensor patches: the check is over at once.
        FirmwareVerifyEvent done(FirmwareVerifyEvent::SUCCEEDED);
        if (m_parent)
            m_parent->AddPendingEvent(done);
        return;
    }
    m_operation = OP_PATCH_CHECK;
    m_verifyController->checkFirmwarePatches();
}

void FirmwareDirector::OnFirmwareUpload(FirmwareUploadEvent& event)
{
    if (m_operation != OP_UPLOAD)
        return;
    m_reachedBoot = true;
    const int code = event.GetId();
    if (code == FirmwareUploadEvent::ERASING_PAGES_FAILED || code == FirmwareUploadEvent::UPLOADING_PAGES_FAILED)
    {
        m_failureReason = code == FirmwareUploadEvent::ERASING_PAGES_FAILED ? "Erasing the flash pages failed."
                                                                           : "Uploading the flash pages failed.";
        m_leftInBootMode = true;
        m_operation = OP_NONE;
        SendEvent(event);
        finish();
        return;
    }
    SendEvent(event);
    if (code == FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED &&
        !event.GetParam("marker_uploaded", false).GetBool())
    {
        // The verification runs on the same line once the worker has let go of the uploader.
        m_operation = OP_VERIFY;
        m_controller->SetDeviceMode(ECUInfo::MODE_BOOT);
        m_workerWaitStart = wxGetLocalTimeMillis();
        m_workerTimer.Start(20);
    }
}

void FirmwareDirector::OnWorkerTimer(wxTimerEvent&)
{
    CommunicationController2* worker = m_controller->m_commController;
    const bool ended = !worker || worker->hasEnded();
    if (!ended && (wxGetLocalTimeMillis() - m_workerWaitStart).ToLong() < WorkerEndBoundMs)
        return;
    m_workerTimer.Stop();
    if (m_operation == OP_VERIFY)
        m_verifyController->verify(m_image.get());
}

void FirmwareDirector::OnFirmwareVerify(FirmwareVerifyEvent& event)
{
    if (m_operation != OP_VERIFY && m_operation != OP_PATCH_CHECK)
        return;
    const int code = event.GetId();
    const bool verify = m_operation == OP_VERIFY;
    if (code == FirmwareVerifyEvent::FAILED || code == FirmwareVerifyEvent::SUCCEEDED ||
        code == FirmwareVerifyEvent::DISCONNECTED)
    {
        m_operation = OP_NONE;
        if (code != FirmwareVerifyEvent::SUCCEEDED)
        {
            m_failureReason = code == FirmwareVerifyEvent::FAILED
                                  ? (verify ? "The firmware in the ECU differs from the uploaded one."
                                            : "The patch check gave up.")
                                  : "Device disconnected.";
            m_leftInBootMode = verify;
        }
        if (verify && m_showDialogs)
            notify(code == FirmwareVerifyEvent::SUCCEEDED ? "Result: Firmware is identical."
                                                          : "Result: Firmware is different.",
                   "Firmware verify", wxOK | wxICON_INFORMATION);
        SendEvent(event);
        if (verify && code == FirmwareVerifyEvent::SUCCEEDED)
        {
            if (m_skipUploadedEvent)
                m_skipUploadedEvent = false;
            else if (m_parent)
            {
                FirmwareUploadedEvent uploaded;
                m_parent->AddPendingEvent(uploaded);
            }
        }
        finish();
        return;
    }
    SendEvent(event);
}

void FirmwareDirector::OnCommunication(CommunicationEvent& event)
{
    onCommunicationEvent(event);
}

void FirmwareDirector::onCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    if (m_operation == OP_NONE)
        return;
    const bool lost = event.GetId() != CommunicationEvent::TIMEOUT;
    const wxString what = m_operation == OP_UPLOAD ? "Firmware upload has been cancelled."
                                                    : m_operation == OP_PATCH_CHECK
                                                          ? "The firmware patch check has been cancelled."
                                                          : "Firmware verify has been cancelled.";
    notify(what, "Communication Error", wxOK | wxICON_ERROR);
    if (m_operation == OP_UPLOAD)
    {
        FirmwareUploadEvent notice(lost ? FirmwareUploadEvent::DISCONNECTED
                                        : FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        fail(lost ? wxString("Device disconnected.") : what, notice);
    }
    else
    {
        FirmwareVerifyEvent notice(lost ? FirmwareVerifyEvent::DISCONNECTED : FirmwareVerifyEvent::FAILED);
        fail(lost ? wxString("Device disconnected.") : what, notice);
    }
}

void FirmwareDirector::fail(const wxString& reason, wxEvent& notice)
{
    LOG_HERE(reason);
    m_failureReason = reason;
    // Once the device went into its bootloader for an upload or a verify, it stays there on failure.
    m_leftInBootMode = m_reachedBoot || m_operation == OP_VERIFY;
    m_operation = OP_NONE;
    m_workerTimer.Stop();
    SendEvent(notice);
    finish();
}

void FirmwareDirector::finish()
{
    m_controller->resume(0);
}
