#include "wizards/FirmwareDirector.h"

#include "canvas/bcProgressDialog.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/FirmwareImageCheck.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/device/boot/IHexParser.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "firmware/config/FirmwareConfigItem.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/utils.h>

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

/// The first "firmware" item of the chosen items; null with the reason when none was chosen.
const FirmwareConfigItem* directorChosenFirmware(FirmwareConfigItemArray& items, wxString& error)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->m_type == "firmware")
        {
            LOG_HERE("hexfile: " + items[i]->getAbsolutePath());
            return items[i];
        }
    LOG_HERE("hexfile: ");
    LOG_HERE("Error: hex File does not exist!");
    error = "File not found!\n";
    return nullptr;
}

/// Reads the image of the chosen firmware item; null with the reason when none was chosen or it cannot be
/// used.
std::unique_ptr<FirmwareData> directorReadChosenImage(ECUInfo::Device device, FirmwareConfigItemArray& items,
                                                      wxString& error)
{
    const FirmwareConfigItem* chosen = directorChosenFirmware(items, error);
    if (!chosen)
        return nullptr;
    std::unique_ptr<FirmwareData> image = directorReadHex(device, chosen->getAbsolutePath(), error);
    if (!image && error.StartsWith("File not found!"))
        LOG_HERE("Error: hex File does not exist!");
    return image;
}

/// The image that is flashed: read and checked whole (every record's checksum, every page inside the
/// device's flash, the identity it carries equal to the version chosen), so that a damaged download or
/// another firmware's image is refused before the device is switched to its bootloader or erased.
std::unique_ptr<FirmwareData> directorReadImageToFlash(ECUInfo::Device device, FirmwareConfigItemArray& items,
                                                       wxString& error)
{
    const FirmwareConfigItem* chosen = directorChosenFirmware(items, error);
    if (!chosen)
        return nullptr;
    const wxString path = chosen->getAbsolutePath();
    if (!wxFileName::FileExists(path))
    {
        LOG_HERE("Error: hex File does not exist!");
        error = "File not found!\n" + path;
        return nullptr;
    }
    return FirmwareImageCheck::Read(path, device, chosen->m_version, error);
}
/// The name of an operation no menu gave.
const char UnnamedOperation[] = "The firmware's verify or upload";
} // namespace

FirmwareDirector::FirmwareDirector(wxEvtHandler* parent, QuorDeviceControllerBase* controller)
    : m_parent(parent), m_controller(controller),
      m_verifyController(std::make_unique<FirmwareVerifyController>(
          controller, this,
          controller ? controller->unitGivenNow(UnnamedOperation) : OperationUnit::linksOwn()))
{
    // The name goes with the command as it is given (the menu item): the operation's boxes come later.
    if (controller)
        m_commandName = controller->unitGivenNow(UnnamedOperation).givenBy();
    if (m_commandName == UnnamedOperation)
        m_commandName.clear();
    Bind(wxEVT_FIRMWARE_UPLOAD, &FirmwareDirector::OnFirmwareUpload, this);
    Bind(wxEVT_FIRMWARE_VERIFY, &FirmwareDirector::OnFirmwareVerify, this);
    Bind(wxEVT_COMMUNICATION, &FirmwareDirector::OnCommunication, this);
}

FirmwareDirector::~FirmwareDirector()
{
    // An abort or a lost device left the link's return to the worker's end, which comes no more. The verify
    // controller's end gives the link back while the link's client is its own; when none of its clients
    // ran (the operation was aborted while it waited for the worker), the director does.
    const bool resumeOwed = m_resumeAfterWorker && !m_verifyController->holdsLink();
    m_workerWait.cancel();
    closeProgress();
    // Gone with an operation under way (its window closed at once, mid-check or mid-transfer, or before an
    // aborted client left the worker): the verify controller ends it and gives the link back.
    m_verifyController.reset();
    if (resumeOwed)
    {
        m_resumeAfterWorker = false;
        finish();
    }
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
        wxMessageBox(text, caption, style, ModalQueue::OwnerFor(nullptr));
}

void FirmwareDirector::saveMode()
{
    m_savedMode = m_controller->getDeviceMode();
    LOG_HERE(ECUInfo::getStateAsString(m_savedMode));
}

void FirmwareDirector::postToParent(wxEvent& event)
{
    if (m_parent)
        m_parent->AddPendingEvent(event);
}

wxString FirmwareDirector::cancelledText(bool upload)
{
    return upload ? "Firmware upload has been cancelled." : "Firmware verify has been cancelled.";
}

wxString FirmwareDirector::notFinishedText(const wxString& why) const
{
    const wxString name = !m_commandName.empty()          ? m_commandName
                          : m_isUpload                    ? wxString("Firmware upload")
                          : m_operation == OP_PATCH_CHECK ? wxString("Firmware patch check")
                                                          : wxString("Firmware verify");
    wxString text = OperationEnd::text(name, why, wxString());
    if (m_pageCount > 0)
        text += wxString::Format(" (at page %d of %d)", m_pageIndex, m_pageCount);
    return text + ".";
}

wxString FirmwareDirector::verifyResultText(bool identical, const std::set<wxString>& foundPatches)
{
    wxString text = identical ? "Firmware verify has been finished\nResult: Firmware is identical."
                              : "Firmware verify has been finished.\nResult: Firmware is different.";
    if (!foundPatches.empty())
    {
        text += "\n\nFound patches:\n";
        for (const wxString& name : foundPatches)
            text += name + "\n";
    }
    return text;
}

void FirmwareDirector::beginUpload(bool patchOnly)
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    m_markerPending = false;
    m_verifyAfterUpload = false;
    m_markerImage.reset();
    m_imageRefused = false;
    m_patchUpload = patchOnly;
    m_isUpload = true;
    m_foundPatches.clear();
    m_operation = OP_UPLOAD;
    saveMode();
}

void FirmwareDirector::uploadFirmware(FirmwareConfigItemArray& items)
{
    beginUpload(false);
    const ECUInfo::Device device = m_controller->getDevice();
    wxString error;
    m_image = directorReadImageToFlash(device, items, error);
    const int bootType = m_controller->getFirmwareInfo().getBootType();
    for (size_t i = 0; error.empty() && i < items.size(); ++i)
    {
        FirmwareConfigItem* item = items[i];
        if (!item || item->m_type != "firmware_patch")
            continue;
        const wxString path = patchFileToRead(bootType, item->getAbsolutePath());
        LOG_HERE("Patch file: " + path);
        // A chosen patch that cannot be read stops the upload: the firmware without the sensor table the
        // user picked would read that sensor wrong, and its verify would still call it identical.
        std::unique_ptr<FirmwareData> patch = directorReadHex(device, path, error);
        if (patch)
            m_image->addPatch(patch.get());
        else if (error.StartsWith("File not found!"))
            LOG_HERE("Warning: Patch File not found:" + path + "!");
    }
    if (error.empty())
        m_image->validateForUpload(error);
    if (!error.empty())
    {
        // Nothing reached the device: it runs its old firmware as before.
        m_imageRefused = true;
        notify(error, "Upload Firmware", wxOK | wxICON_ERROR);
        FirmwareUploadEvent notice(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        fail(error, notice);
        return;
    }
    LOG_HERE(ECUInfo::getBootTypeAsString(bootType));
    const wxString markerPath = markerImagePath(bootType);
    if (!markerPath.empty())
    {
        wxString markerError;
        if (wxFileName::FileExists(markerPath))
            m_markerImage = directorReadHex(device, markerPath, markerError);
        if (m_markerImage)
        {
            LOG_HERE("Marker file: " + markerPath);
            m_markerImage->printFirmwareData();
            m_markerPending = true;
        }
        else
        {
            // The upload client erases the whole flash and handles the marker page itself: the image only
            // clears the marker word beforehand, so the firmware goes without it.
            LOG_HERE("Error: hex File does not exist: " + markerPath);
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
    {
        // Refused before the link was asked for anything: it is left as it is.
        LOG_HERE("BootType isn't ECUInfo::BOOT_UHEX !");
        error = "uhex bootloader only!\n";
        notify(error, "Upload Firmware Patch", wxOK | wxICON_ERROR);
        m_failureReason = error;
        m_operation = OP_NONE;
        FirmwareUploadEvent notice(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        SendEvent(notice);
        return;
    }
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
        if (!wxFileName::FileExists(path))
        {
            // Only the patches are written: one that is gone leaves its pages as they are.
            LOG_HERE("Warning: Patch File not found:" + path + "!");
            continue;
        }
        std::unique_ptr<FirmwareData> patch = directorReadHex(device, path, error);
        if (patch)
            m_image->addPatch(patch.get());
    }
    if (error.empty() && m_image->pageCount() == 0)
    {
        LOG_HERE("No patch files selected.");
        error = "No patch files selected";
    }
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
    m_pageIndex = m_pageCount = 0;
    // The marker image travels without a window of its own: the firmware's follows it.
    FirmwareUploadEvent started(FirmwareUploadEvent::UPLOADING_STARTED);
    postToParent(started);
    if (!m_markerPending)
        openProgress(true, image->pageCount());
    m_verifyController->upload(image);
}

void FirmwareDirector::startVerify()
{
    m_pageIndex = m_pageCount = 0;
    openProgress(false, m_image->pageCount());
    m_progressWatch.Start();
    m_verifyController->verify(m_image.get());
    FirmwareVerifyEvent started(FirmwareVerifyEvent::VERIFYING_STARTED);
    postToParent(started);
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
    m_isUpload = false;
    m_foundPatches.clear();
    saveMode();
    wxString error;
    m_image = directorReadChosenImage(m_controller->getDevice(), items, error);
    if (!error.empty())
    {
        // Nothing was asked of the device: the link goes back to detecting it.
        notify(error, "Verify Firmware", wxOK | wxICON_ERROR);
        FirmwareVerifyEvent notice(FirmwareVerifyEvent::FAILED);
        m_operation = OP_NONE;
        m_failureReason = error;
        SendEvent(notice);
        finish();
        return;
    }
    startVerify();
}

void FirmwareDirector::checkFirmwarePatches()
{
    m_failureReason.clear();
    m_leftInBootMode = false;
    m_reachedBoot = false;
    m_isUpload = false;
    if (!m_controller->isK7())
    {
        // Only the k7 ECU carries sensor patches: the check is over at once.
        FirmwareVerifyEvent done(FirmwareVerifyEvent::SUCCEEDED);
        if (m_parent)
            m_parent->AddPendingEvent(done);
        return;
    }
    saveMode();
    m_pageIndex = m_pageCount = 0;
    m_operation = OP_PATCH_CHECK;
    m_verifyController->checkFirmwarePatches();
    FirmwareVerifyEvent started(FirmwareVerifyEvent::VERIFYING_STARTED);
    postToParent(started);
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
    if (code == FirmwareUploadEvent::PAGE_UPLOADED)
    {
        m_pageIndex = event.GetPageIndex();
        m_pageCount = event.GetPageCount();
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
    m_workerWait.start(m_controller, [this](bool) { OnWorkerFree(); });
}

void FirmwareDirector::OnWorkerFree()
{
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
        m_pageIndex = event.GetPageIndex();
        m_pageCount = event.GetPageCount();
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
            // A patch check that failed says why: the ECU did not answer in time, or it refused a page.
            const wxString why = event.GetResultText();
            m_failureReason =
                code == FirmwareVerifyEvent::FAILED
                    ? (verify        ? wxString("The firmware in the ECU differs from the uploaded one.")
                       : why.empty() ? wxString("Firmware patch check stopped.")
                                     : "Firmware patch check stopped: " + why + ".")
                    : wxString("Device disconnected.");
            m_leftInBootMode = verify;
        }
        const bool same = code == FirmwareVerifyEvent::SUCCEEDED;
        // A verify the lost device cut short compared nothing: it must not read as a different flash.
        const wxString text = code == FirmwareVerifyEvent::DISCONNECTED
                                  ? notFinishedText("the connection to the ECU was lost") +
                                        " The firmware could not be verified."
                                  : verifyResultText(same, m_foundPatches);
        if (verify && m_showDialogs)
            notify(text, "Firmware verify", wxOK | (same ? wxICON_INFORMATION : wxICON_ERROR));
        m_foundPatches.clear();
        // The windows that show the transfer themselves read the same text.
        if (verify)
            event.SetResultText(text);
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
        // Only a verified full upload put new firmware on the device: a verify on its own changed nothing.
        if (verify && code == FirmwareVerifyEvent::SUCCEEDED && !m_patchUpload && m_verifyAfterUpload &&
            !m_suppressUploadedEvent)
        {
            FirmwareUploadedEvent uploaded(0);
            postToParent(uploaded);
        }
        restartAfterResult();
        m_verifyAfterUpload = false;
        return;
    }
    SendEvent(event);
}

void FirmwareDirector::abort()
{
    if (m_operation == OP_NONE)
        return;
    const bool upload = m_operation == OP_UPLOAD;
    const wxString reason = cancelledText(upload);
    LOG_HERE(reason);
    m_failureReason = reason;
    m_leftInBootMode = m_reachedBoot || m_operation == OP_VERIFY;
    m_operation = OP_NONE;
    m_markerPending = false;
    m_verifyAfterUpload = false;
    m_workerWait.cancel();
    closeProgress();
    m_verifyController->abort();
    if (upload)
    {
        FirmwareUploadEvent notice(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        SendEvent(notice);
    }
    else
    {
        FirmwareVerifyEvent notice(FirmwareVerifyEvent::FAILED);
        SendEvent(notice);
    }
    // The link resumes once the aborted client has left the worker.
    m_resumeAfterWorker = true;
    afterWorker();
}

void FirmwareDirector::OnCommunication(CommunicationEvent& event)
{
    onCommunicationEvent(event);
}

bool FirmwareDirector::isDeviceConnected() const
{
    return m_controller && m_controller->isConnected();
}

bool FirmwareDirector::isPortGone() const
{
    CommunicationBase* port = m_controller ? m_controller->getCommunicationBase() : nullptr;
    if (!port)
        return false;
    // A network peer or a port of another kind has no device file to ask.
    const wxString name = port->getPortName();
    return name.StartsWith("/") && !wxFileName::Exists(name, wxFILE_EXISTS_ANY);
}

void FirmwareDirector::onCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    if (m_operation == OP_NONE)
        return;
    // The client's time-out can come before the port's error that a pulled cable makes: a time-out whose
    // port has gone meanwhile lost its device.
    // Not run on another ECU than the one it was given for: the link told the user, nothing reached that ECU,
    // and the link stays with it as it is.
    const bool notRun = event.getReason() == FirmwareVerifyController::NotRunReason;
    // One that found the link looking for the ECU it was given for lost it before its step went: told as a
    // loss (the link told nothing of it), and the link, which heard of the lost line, finds whichever ECU
    // comes as it is.
    const bool lostBefore = OperationEnd::isLostBeforeItsStep(event.getReason());
    const bool timedOut = event.GetId() == CommunicationEvent::TIMEOUT && !isPortGone() && !lostBefore;
    const bool lost = !timedOut;
    const int stop = event.GetId() == CommunicationEvent::TIMEOUT && lost
                         ? int(CommunicationEvent::REMOVE_USB)
                         : event.GetId();
    // What stopped the operation, and which one it was, goes to the log, to getFailureReason() and to the
    // box: nothing was cancelled, and a patch check is no verify.
    wxString what = linkStopText(m_operation, stop);
    // A verify that gave up says why (its bootloader answered too late, or stopped answering).
    const wxString reason = timedOut && m_operation != OP_UPLOAD ? event.getReason() : wxString();
    if (!reason.empty() || notRun)
        what = what.BeforeFirst(':') + ": " + event.getReason() + ".";
    if (m_showLinkStopBox && !notRun)
    {
        // The box names the command as its menu does; the windows and the failure reason keep the words of
        // the step that stopped.
        wxString why = what.AfterFirst(':').Trim(false);
        if (why.EndsWith("."))
            why.RemoveLast();
        notify(notFinishedText(why), "Communication Error", wxOK | wxICON_ERROR);
    }
    m_restartByTimeout = timedOut && !notRun;
    m_linkKept = notRun || lostBefore;
    if (m_operation == OP_UPLOAD)
    {
        FirmwareUploadEvent notice(lost ? FirmwareUploadEvent::DISCONNECTED
                                        : FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
        fail(lost ? wxString("Device disconnected.") : what, notice);
    }
    else
    {
        // A verify the link ended compared nothing: its windows must not read it as a different flash. Why a
        // verify gave up travels in the notice's message, for the windows that tell it.
        FirmwareVerifyEvent notice(FirmwareVerifyEvent::DISCONNECTED);
        if (!reason.empty())
            notice.SetMessage(reason);
        fail(lost ? wxString("Device disconnected.") : what, notice);
    }
    m_restartByTimeout = false;
    m_linkKept = false;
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
    m_leftInBootMode = m_reachedBoot || (m_operation == OP_VERIFY && !m_linkKept);
    m_operation = OP_NONE;
    m_markerPending = false;
    m_verifyAfterUpload = false;
    m_resumeAfterWorker = false;
    m_workerWait.cancel();
    closeProgress();
    SendEvent(notice);
    finish();
}

void FirmwareDirector::finish()
{
    // A time-out goes to the device controller, which counts the failed attempts and either detects the
    // device again or says it cannot connect.
    if (m_linkKept)
        return;
    if (m_restartByTimeout)
        m_controller->timeout();
    else
        m_controller->resume(0);
}

void FirmwareDirector::restartAfterResult()
{
    const bool fullUpload = m_isUpload && !m_patchUpload && m_verifyAfterUpload;
    if (fullUpload && m_failureReason.empty())
    {
        // The device runs another firmware now: it is detected and identified from scratch, leaving its
        // bootloader, so that its new version and description are taken and a connect is announced.
        m_controller->start(directorStartFromScratch);
        return;
    }
    if (fullUpload)
    {
        // The flash differs from the image just written: leaving the bootloader would start a broken
        // firmware on the engine. Detection finds the device in its bootloader and asks the user.
        finish();
        return;
    }
    if (m_savedMode == ECUInfo::MODE_UNKNOWN)
        finish();
    else
        m_controller->resumeToMode(static_cast<ECUInfo::EcuMode>(m_savedMode), 0);
}
