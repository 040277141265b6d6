#include "wizards/FirmwareDirector.h"

#include "canvas/bcProgressDialog.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/device/boot/IHexParser.h"
#include "comm/link/CommunicationController2.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "firmware/config/FirmwareConfigItem.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

#include <algorithm>

namespace {
/// Start flags of the device controller: leave the bootloader (2) and skip the reconnection shortcut (4).
constexpr int directorStartFromScratch = 6;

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

/// Reads the image of the last "firmware" item of the chosen items; null with the reason when none was
/// chosen or it cannot be used.
std::unique_ptr<FirmwareData> directorReadChosenImage(ECUInfo::Device device, FirmwareConfigItemArray& items,
                                                      wxString& error)
{
    wxString hexPath;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->m_type == "firmware")
            hexPath = items[i]->getAbsolutePath();
    if (hexPath.empty())
    {
        error = "File not found!\n(no firmware file was chosen)";
        return nullptr;
    }
    return directorReadHex(device, hexPath, error);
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
    closeProgress();
}

wxString FirmwareDirector::markerImagePath(int bootType)
{
    const char* extension = nullptr;
    switch (bootType)
    {
    case ECUInfo::BOOT_CHEX:
        extension = "chex";
        break;
    case ECUInfo::BOOT_CHEX2:
        extension = "chex2";
        break;
    case ECUInfo::BOOT_UHEX:
        extension = "uhex";
        break;
    default:
        return wxString();
    }
    return DirHelper::GetPath(DH_CONFIG, true) + "fw" + DirHelper::Separ() + "markerword_erase." + extension;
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

void FirmwareDirector::beginUpload(bool patchOnly)
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    m_markerPending = false;
    m_verifyAfterUpload = false;
    m_markerImage.reset();
    m_patchUpload = patchOnly;
    m_foundPatches.clear();
    m_operation = OP_UPLOAD;
}

void FirmwareDirector::uploadFirmware(FirmwareConfigItemArray& items)
{
    beginUpload(false);
    const ECUInfo::Device device = m_controller->getDevice();
    wxString error;
    m_image = directorReadChosenImage(device, items, error);
    for (size_t i = 0; error.empty() && i < items.size(); ++i)
    {
        FirmwareConfigItem* item = items[i];
        if (!item || item->m_type != "firmware_patch")
            continue;
        std::unique_ptr<FirmwareData> patch = directorReadHex(
            device, patchFileToRead(m_controller->getFirmwareInfo().getBootType(), item->getAbsolutePath()),
            error);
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
    const wxString markerPath = markerImagePath(m_controller->getFirmwareInfo().getBootType());
    if (!markerPath.empty())
    {
        wxString markerError;
        if (wxFileName::FileExists(markerPath))
            m_markerImage = directorReadHex(device, markerPath, markerError);
        if (m_markerImage)
        {
            LOG_HERE("Marker file: " + markerPath);
            m_markerPending = true;
        }
        else
        {
            // These bootloaders take a firmware only over a flash whose marker word was erased first: without
            // the image nothing is sent, so the device keeps its old firmware.
            const wxString refusal = "The marker-word erase image this bootloader needs is missing or "
                                     "unreadable:\n" +
                                     markerPath + (markerError.empty() ? "" : "\n" + markerError);
            LOG_HERE("Error: hex File does not exist: " + markerPath + " " + markerError);
            notify(refusal, "Upload Firmware", wxOK | wxICON_ERROR);
            FirmwareUploadEvent notice(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
            fail(refusal, notice);
            return;
        }
    }
    startUpload(m_markerPending ? m_markerImage.get() : m_image.get());
}

wxString FirmwareDirector::patchFilePath(int bootType, const wxString& path)
{
    if (bootType != ECUInfo::BOOT_UHEX)
        return path;
    wxFileName name(path);
    name.SetExt("u" + name.GetExt());
    return name.GetFullPath();
}

wxString FirmwareDirector::patchFileToRead(int bootType, const wxString& path)
{
    // Patches shipped in one form only (the sensor-table files) are read as they were chosen.
    const wxString twin = patchFilePath(bootType, path);
    return wxFileName::FileExists(twin) ? twin : path;
}

void FirmwareDirector::uploadFirmwarePatch(FirmwareConfigItemArray& items)
{
    beginUpload(true);
    const int bootType = m_controller->getFirmwareInfo().getBootType();
    wxString error;
    if (bootType != ECUInfo::BOOT_UHEX)
        error = "uhex bootloader only!\n";
    const ECUInfo::Device device = m_controller->getDevice();
    // The patch pages go alone, addressed by page number, over the flash as it is: nothing is erased.
    m_image = std::make_unique<FirmwareData>(device);
    m_image->m_type = 2;
    m_image->m_eraseBeforeUpload = false;
    for (size_t i = 0; error.empty() && i < items.size(); ++i)
    {
        FirmwareConfigItem* item = items[i];
        if (!item || item->m_type != "firmware_patch")
            continue;
        const wxString path = patchFileToRead(bootType, item->getAbsolutePath());
        LOG_HERE("Patch file: " + path);
        std::unique_ptr<FirmwareData> patch = directorReadHex(device, path, error);
        if (patch)
            m_image->addPatch(patch.get());
    }
    if (error.empty() && m_image->pageCount() == 0)
        error = "No patch files selected";
    if (error.empty())
        m_image->validateForUpload(error);
    if (!error.empty())
    {
        notify(error, "Upload Firmware Patch", wxOK | wxICON_ERROR);
        FirmwareUploadEvent notice(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        fail(error, notice);
        return;
    }
    startUpload(m_image.get());
}

void FirmwareDirector::startUpload(FirmwareData* image)
{
    // The marker image travels without a window of its own: the firmware's follows it.
    if (!m_markerPending)
        openProgress(true, image->pageCount());
    m_verifyController->upload(image);
}

void FirmwareDirector::startVerify()
{
    openProgress(false, m_image->pageCount());
    m_progressWatch.Start();
    m_verifyController->verify(m_image.get());
}

void FirmwareDirector::openProgress(bool upload, int maximum)
{
    closeProgress();
    if (!m_showDialogs)
        return;
    const wxString title = "ECU ( " + m_controller->getDeviceAsString() +
                           (upload ? " ) flash upload progress!" : " ) flash verify progress!");
    m_progressDlg =
        new bcProgressDialog(title, "Page index: ", std::max(maximum, 1), dynamic_cast<wxWindow*>(m_parent),
                             wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
                                 wxPD_REMAINING_TIME | wxPD_SMOOTH);
    m_progressDlg->DisableAbortButton();
}

void FirmwareDirector::closeProgress()
{
    if (!m_progressDlg)
        return;
    m_progressDlg->Destroy();
    m_progressDlg = nullptr;
}

void FirmwareDirector::showPage(int index, int count)
{
    if (!m_progressDlg)
        return;
    if (!m_progressDlg->Update(std::min(index, m_progressDlg->GetMaxValue()),
                               wxString::Format("Page index: %d / %d", index, count)))
        m_verifyController->abort();
}

void FirmwareDirector::verifyFirmware(FirmwareConfigItemArray& items)
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    m_operation = OP_VERIFY;
    m_verifyAfterUpload = false;
    m_patchUpload = false;
    wxString error;
    m_image = directorReadChosenImage(m_controller->getDevice(), items, error);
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
    if (code == FirmwareUploadEvent::ERASING_PAGES_FAILED ||
        code == FirmwareUploadEvent::UPLOADING_PAGES_FAILED)
    {
        closeProgress();
        m_failureReason = code == FirmwareUploadEvent::ERASING_PAGES_FAILED
                              ? "Erasing the flash pages failed."
                              : "Uploading the flash pages failed.";
        m_leftInBootMode = true;
        m_operation = OP_NONE;
        SendEvent(event);
        finish();
        return;
    }
    if (code == FirmwareUploadEvent::ERASING_PAGES && m_progressDlg)
        m_progressDlg->Pulse("Erasing pages... ");
    else if (code == FirmwareUploadEvent::PAGE_UPLOADED && m_progressDlg)
    {
        showPage(event.GetPageIndex(), event.GetPageCount());
        m_progressDlg->DisableAbortButton();
    }
    else if (code == FirmwareUploadEvent::DISCONNECTED && m_progressDlg)
    {
        m_progressDlg->Pulse("Device disconnected.\n" + wxString::Format("Page index: %d / %d",
                                                                         event.GetPageIndex(),
                                                                         event.GetPageCount()));
        m_progressDlg->EnableAbortButton();
    }
    if (code != FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED)
    {
        SendEvent(event);
        return;
    }
    if (m_markerPending)
    {
        // The marker-word erase image is in: the firmware follows on the same line.
        m_markerPending = false;
        event.SetParam("marker_uploaded", true);
        SendEvent(event);
    }
    else
    {
        SendEvent(event);
        // The verification runs on the same line once the worker has let go of the uploader.
        closeProgress();
        m_operation = OP_VERIFY;
        m_verifyAfterUpload = true;
    }
    m_controller->SetDeviceMode(ECUInfo::MODE_BOOT);
    afterWorker();
}

void FirmwareDirector::afterWorker()
{
    m_workerWaitStart = wxGetLocalTimeMillis();
    m_workerTimer.Start(20);
}

void FirmwareDirector::OnWorkerTimer(wxTimerEvent&)
{
    CommunicationController2* worker = m_controller->m_commController;
    const bool ended = !worker || worker->hasEnded();
    if (!ended && (wxGetLocalTimeMillis() - m_workerWaitStart).ToLong() < WorkerEndBoundMs)
        return;
    m_workerTimer.Stop();
    if (m_resumeAfterWorker)
    {
        m_resumeAfterWorker = false;
        finish();
    }
    else if (m_operation == OP_VERIFY)
        startVerify();
    else if (m_operation == OP_UPLOAD)
        startUpload(m_image.get());
}

void FirmwareDirector::OnFirmwareVerify(FirmwareVerifyEvent& event)
{
    if (m_operation != OP_VERIFY && m_operation != OP_PATCH_CHECK)
        return;
    const int code = event.GetId();
    const bool verify = m_operation == OP_VERIFY;
    if (code == FirmwareVerifyEvent::PAGE_VERIFIED || code == FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED)
    {
        if (code == FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED && !event.GetMessage().empty())
            m_foundPatches.insert(event.GetMessage());
        if (m_progressWatch.Time() >= ProgressIntervalMs || event.GetPageIndex() == 0)
        {
            m_progressWatch.Start();
            showPage(event.GetPageIndex(), event.GetPageCount());
        }
    }
    else if (code == FirmwareVerifyEvent::DISCONNECTED && m_progressDlg)
    {
        m_progressDlg->Pulse("Device disconnected.\n" + wxString::Format("Page index: %d / %d",
                                                                         event.GetPageIndex(),
                                                                         event.GetPageCount()));
        m_progressDlg->EnableAbortButton();
    }
    if (code == FirmwareVerifyEvent::FAILED || code == FirmwareVerifyEvent::SUCCEEDED ||
        code == FirmwareVerifyEvent::DISCONNECTED)
    {
        // The verifier goes on looking for a lost device by itself: the operation ends here, so it stops.
        if (code == FirmwareVerifyEvent::DISCONNECTED)
            m_verifyController->abort();
        closeProgress();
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
        {
            const bool same = code == FirmwareVerifyEvent::SUCCEEDED;
            // A verify the lost device cut short compared nothing: it must not read as a different flash.
            wxString text = same ? "Result: Firmware is identical."
                            : code == FirmwareVerifyEvent::DISCONNECTED
                                ? "Result: Device disconnected. The firmware could not be verified."
                                : "Result: Firmware is different.";
            if (!m_foundPatches.empty())
            {
                text += "\n\nFound patches:\n";
                for (const wxString& name : m_foundPatches)
                    text += name + "\n";
            }
            notify(text, "Firmware verify", wxOK | (same ? wxICON_INFORMATION : wxICON_ERROR));
        }
        m_foundPatches.clear();
        SendEvent(event);
        if (code == FirmwareVerifyEvent::DISCONNECTED)
        {
            // The link goes back to detection only once the aborted verifier has left the worker: a client
            // replaced while it is still in its step would be deleted under it.
            m_verifyAfterUpload = false;
            m_resumeAfterWorker = true;
            afterWorker();
            return;
        }
        if (verify && code == FirmwareVerifyEvent::SUCCEEDED && !m_patchUpload)
        {
            if (m_skipUploadedEvent)
                m_skipUploadedEvent = false;
            else if (m_parent)
            {
                FirmwareUploadedEvent uploaded;
                m_parent->AddPendingEvent(uploaded);
            }
            // The device runs another firmware now: it is detected and identified from scratch, leaving its
            // bootloader, so that its new version and description are taken and a connect is announced.
            if (m_verifyAfterUpload)
            {
                m_verifyAfterUpload = false;
                m_controller->start(directorStartFromScratch);
                return;
            }
        }
        m_verifyAfterUpload = false;
        finish();
        return;
    }
    SendEvent(event);
}

void FirmwareDirector::OnCommunication(CommunicationEvent& event)
{
    onCommunicationEvent(event);
}

bool FirmwareDirector::isDeviceConnected() const
{
    return m_controller && m_controller->isConnected();
}

void FirmwareDirector::onCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    if (m_operation == OP_NONE)
        return;
    const bool lost = event.GetId() != CommunicationEvent::TIMEOUT;
    const wxString what = linkStopText(m_operation, event.GetId());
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

wxString FirmwareDirector::linkStopText(Operation operation, int communicationEventId)
{
    const wxString what = operation == OP_UPLOAD        ? "Firmware upload"
                          : operation == OP_PATCH_CHECK ? "Firmware patch check"
                                                        : "Firmware verify";
    switch (communicationEventId)
    {
    case CommunicationEvent::TIMEOUT:
        return what + " stopped: the ECU did not answer in time.";
    case CommunicationEvent::COMMUNICATION_ERROR:
        return what + " stopped: the link to the ECU reported an error.";
    default:
        return what + " stopped: the connection to the ECU was lost.";
    }
}

void FirmwareDirector::fail(const wxString& reason, wxEvent& notice)
{
    LOG_HERE(reason);
    m_failureReason = reason;
    // Once the device went into its bootloader for an upload or a verify, it stays there on failure.
    m_leftInBootMode = m_reachedBoot || m_operation == OP_VERIFY;
    m_operation = OP_NONE;
    m_markerPending = false;
    m_verifyAfterUpload = false;
    m_resumeAfterWorker = false;
    m_workerTimer.Stop();
    closeProgress();
    SendEvent(notice);
    finish();
}

void FirmwareDirector::finish()
{
    m_controller->resume(0);
}
