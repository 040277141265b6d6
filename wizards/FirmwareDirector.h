// FirmwareDirector: runs a firmware upload (followed by its verification), or a patch check, on the
// connected device through the verify controller, and hands every notice on to the windows registered in
// its container. Whatever way an operation ends, the registered windows hear the end: a lost link is a
// DISCONNECTED notice, any other failure a FAILED one whose reason getFailureReason() tells. On bootloaders
// that need it a marker-word erase image travels before the firmware; with its dialogs on, the director shows
// its own progress window while pages are written and verified. After a verified upload the device controller
// detects the device from scratch (its firmware changed) and the parent hears FirmwareUploadedEvent; a
// verification of its own, a patch upload or check resumes the link in the mode the device had; anything
// that ends without a result resumes it (a link time-out through the device controller's timeout()). The
// parent hears each transfer start (UPLOADING_STARTED, VERIFYING_STARTED).
#pragma once

#include "comm/device/boot/WorkerWait.h"
#include "common/EventHandlerContainer.h"
#include <set>

#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class CommunicationEvent;
class FirmwareConfigItemArray;
class FirmwareData;
class FirmwareUploadEvent;
class FirmwareVerifyController;
class FirmwareVerifyEvent;
class QuorDeviceControllerBase;
class bcProgressDialog;

class FirmwareDirector : public wxEvtHandler, public EventHandlerContainer
{
public:
    enum Operation
    {
        OP_NONE = 0,
        OP_UPLOAD,
        OP_VERIFY,
        OP_PATCH_CHECK
    };
    /// How long the link's worker may take to finish the upload's client before the next transfer starts.
    static constexpr int WorkerEndBoundMs = WorkerWait::BoundMs;
    /// Least time between two page read-outs of the verification in the progress window.
    static constexpr int ProgressIntervalMs = 100;

    /// Shows a message box (text, caption, wx icon style); replaceable so no box blocks a test.
    using Notifier = std::function<void(const wxString& text, const wxString& caption, long style)>;

    /// `parent` receives the FirmwareUploadedEvent after a verified upload; neither pointer is owned.
    FirmwareDirector(wxEvtHandler* parent, QuorDeviceControllerBase* controller);
    ~FirmwareDirector() override;

    /// Reads the image and the patches of the items, uploads them and then verifies the flash. The image of
    /// the "firmware" item passes the whole check for the item's version first (FirmwareImageCheck): one
    /// that fails is flashed nowhere, and the box and the failure reason say why.
    void uploadFirmware(FirmwareConfigItemArray& items);
    /// Uploads the patch files of the items alone (universal bootloader only): their pages are written
    /// without erasing the flash, then verified; the link resumes afterwards.
    void uploadFirmwarePatch(FirmwareConfigItemArray& items);
    /// Reads the image of the items and compares the device's flash with it ("Result: Firmware is
    /// identical." or "... different."); the link resumes afterwards.
    void verifyFirmware(FirmwareConfigItemArray& items);
    /// Finds which sensor patches the device's flash carries.
    void checkFirmwarePatches();

    /// Stops the running operation at the user's wish: the client is asked to stop, the registered windows
    /// hear the failure and the link resumes once the client has let go of it.
    void abort();

    /// The link's events (the owner hands them on); a link error ends a running operation.
    void onCommunicationEvent(CommunicationEvent& event);

    Operation getOperation() const { return m_operation; }
    /// What the user is told when the link's event (a CommunicationEvent id) ends the operation: what
    /// stopped and why; nobody cancelled it.
    static wxString linkStopText(Operation operation, int communicationEventId);
    /// Whether the device controller holds a connected device now (not detecting, not mid-reconnection).
    bool isDeviceConnected() const;
    /// Whether the device's port has gone from the system (a pulled USB adapter takes its device file with
    /// it): a time-out that comes then is a lost device, not a silent one.
    bool isPortGone() const;
    /// Why the last operation failed; empty after a success.
    const wxString& getFailureReason() const { return m_failureReason; }
    /// Whether the last failed operation left the device in its bootloader.
    bool isLeftInBootMode() const { return m_leftInBootMode; }
    /// Whether the last upload was refused before the device heard a byte: its firmware image was missing
    /// or failed its check (getFailureReason tells which).
    bool isImageRefused() const { return m_imageRefused; }

    static Notifier SetNotifier(Notifier notifier);

    /// The marker-word erase image a bootloader of this boot type needs before a firmware ("fw" under the
    /// configuration folder); empty for the boot types that need none.
    static wxString markerImagePath(int bootType);
    /// The file a patch is read from: on the universal bootloader "a.hex" becomes "a.uhex" ("a": "a.u").
    static wxString patchFilePath(int bootType, const wxString& path);
    /// The twin of patchFilePath when it exists, else the chosen file.
    static wxString patchFileToRead(int bootType, const wxString& path);
    /// The progress window while one is open (dialogs on, pages travelling), else null.
    bcProgressDialog* progressDialog() const { return m_progressDlg; }

    /// Shows the own result boxes ("Firmware verify"); the error boxes are always shown, but for:
    bool m_showDialogs = true;
    /// Shows the box that tells why the link stopped the operation. A wizard step that tells it on its own
    /// page switches it off while it runs: that box, modal, would take the close the user gave the wizard
    /// while the failure was on its way, and the wizard would go on to its next step instead of asking.
    bool m_showLinkStopBox = true;
    /// Set: a verified upload posts no FirmwareUploadedEvent, until the caller clears it again.
    bool m_suppressUploadedEvent = false;

    /// The result text of a verification as the user reads it (box and transfer window alike).
    static wxString verifyResultText(bool identical, const std::set<wxString>& foundPatches);
    /// The text of a transfer the user stopped.
    static wxString cancelledText(bool upload);
    /// The box of an operation the link stopped on its way: "<command> was not finished: <why>", the command
    /// as its menu names it, `why` what stopped it, with the page it stopped at where one had gone.
    wxString notFinishedText(const wxString& why) const;

private:
    /// Forgets the last operation's outcome and state for a new upload.
    void beginUpload(bool patchOnly);
    void OnFirmwareUpload(FirmwareUploadEvent& event);
    void OnFirmwareVerify(FirmwareVerifyEvent& event);
    void OnCommunication(CommunicationEvent& event);
    /// The next transfer starts once the link's worker has let go of the client before.
    void afterWorker();
    /// What follows the wait of afterWorker: the link given back, or the next transfer.
    void OnWorkerFree();
    void startUpload(FirmwareData* image);
    void startVerify();
    /// Opens the progress window (dialogs on only) for `maximum` pages.
    void openProgress(bool upload, int maximum);
    void closeProgress();
    /// Shows the page in the progress window; asks the running client to stop once the user aborted.
    void showPage(int index, int count);
    /// Ends the operation with the reason; the registered windows get `notice` (a clone is sent).
    void fail(const wxString& reason, wxEvent& notice);
    /// The operation ended before or without a result: detection starts again so the device is connected
    /// anew.
    void finish();
    /// The link after a verification's result: a full upload detects the device from scratch, anything
    /// else resumes it in the mode it had when the operation began.
    void restartAfterResult();
    /// Notes the device's mode when an operation begins, to resume it there.
    void saveMode();
    /// Posts a start notice to the parent (the main window stops its live data with it).
    void postToParent(wxEvent& event);
    static void notify(const wxString& text, const wxString& caption, long style);

    wxEvtHandler* m_parent;
    QuorDeviceControllerBase* m_controller;
    std::unique_ptr<FirmwareVerifyController> m_verifyController;
    std::unique_ptr<FirmwareData> m_image;
    std::unique_ptr<FirmwareData> m_markerImage;
    /// The image now travelling is the marker-word erase image; the firmware follows it.
    bool m_markerPending = false;
    /// The running upload holds patch pages only.
    bool m_patchUpload = false;
    /// The operation is an upload (false for a verification and the patch check).
    bool m_isUpload = false;
    /// The device's mode when the operation began; MODE_UNKNOWN for none.
    int m_savedMode = -1;
    /// The running verification follows this director's upload: a match means the device runs new firmware.
    bool m_verifyAfterUpload = false;
    /// The link is resumed once the worker has let go of the aborted client.
    bool m_resumeAfterWorker = false;
    /// The link's time-out ends the running operation: the link restarts through the controller's timeout().
    bool m_restartByTimeout = false;
    /// The operation ended not run (another ECU answers): the link is left as it is, not resumed.
    bool m_linkKept = false;
    bcProgressDialog* m_progressDlg = nullptr;
    wxStopWatch m_progressWatch;
    std::set<wxString> m_foundPatches;
    Operation m_operation = OP_NONE;
    wxString m_failureReason;
    bool m_leftInBootMode = false;
    bool m_imageRefused = false;
    bool m_reachedBoot = false;
    /// The command that made this director, as its menu names it; empty when no menu gave it.
    wxString m_commandName;
    /// The last page the running transfer told, and of how many (0: none yet).
    int m_pageIndex = 0;
    int m_pageCount = 0;
    WorkerWait m_workerWait;
};
