/*
 * Writes the checked image into the ECU's flash and then verifies it, as two clients run one after
 * the other on the device link. Their callbacks come on the controller's worker, and the relay
 * turns them into events that the page handles on the user interface's thread. The path is
 * uploadFirmware, upload events, a wait for the worker, the verifier, verify events. It ends in
 * showSucceeded or showFailed, which set m_ended so that later events are ignored. Breaks such as
 * a lost link, a time-out or silence pass through endShort, which also tells what the flash holds.
 */
#include "wizards/guided/FUWUploadFirmwarePage.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/FirmwareData.h"
#include "comm/device/boot/FirmwareImageCheck.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/link/CommunicationController2.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "firmware/ui/WizardLinkLoan.h"
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include <mutex>

// The one object the uploader and the verifier report to, for results and time-outs alike. The
// lock guards the page pointer and the two notes that the worker leaves for the page.
class FUWUploadFirmwarePage::Relay : public TimeoutListener,
                                     public FirmwareUploaderListener,
                                     public FirmwareVerifierListener
{
public:
    explicit Relay(wxEvtHandler* page) : m_page(page) {}

    // Called on the controller's worker: they only post.
    void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) override { post(event); }
    void OnFirmwareUploadLinkLost(const FirmwareUploadStop& stop) override
    {
        // The position is stored before the event is posted, so it is there when the page handles
        // the event. The inner block ends the lock first, because post takes the same mutex and
        // std::mutex cannot be locked twice by one thread.
        FirmwareUploadEvent event(FirmwareUploadEvent::DISCONNECTED);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lostAt = stop;
        }
        post(event);
    }
    FirmwareUploadStop lostAt()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lostAt;
    }
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) override
    {
        Logger::log(LOG_MESSAGE, "Firmware verify: " + event.ToString());
        post(event);
    }
    // Posts nothing itself: the reason waits here until OnTimeout sends it along with its event.
    void OnFirmwareVerifyGaveUp(const wxString& reason) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reason = reason;
    }
    void OnTimeout() override
    {
        Logger::log(LOG_WARNING, "Firmware upload or verify timed out");
        CommunicationEvent event(CommunicationEvent::TIMEOUT);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            event.setReason(m_reason);
            // Cleared once used, so a later time-out does not carry an old reason.
            m_reason.clear();
        }
        post(event);
    }
    // Since post holds the lock while it queues an event, this waits for a post in progress; after
    // it returns, no further one reaches the page.
    void detach()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_page = nullptr;
    }

    // Kept here and not in the client, because the uploader and after it the verifier use the same
    // image through a plain pointer.
    std::unique_ptr<FirmwareData> m_image;

private:
    // AddPendingEvent queues a copy, so callers may pass events that live on their own stack.
    void post(wxEvent& event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_page)
            m_page->AddPendingEvent(event);
    }

    std::mutex m_lock;
    wxEvtHandler* m_page;
    /// Why the verify gave up, until its time-out is posted.
    wxString m_reason;
    /// Where the upload stood when its link's port failed.
    FirmwareUploadStop m_lostAt;
};

FUWUploadFirmwarePage::FUWUploadFirmwarePage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                                             const wxString& firmwareFile)
    : ProgressWizardPage(wizard), m_controller(controller), m_firmwareFile(firmwareFile),
      m_relay(std::make_unique<Relay>(this)), m_link(controller, OperationUnit::linksOwn()),
      m_end("Tools > Firmware > Firmware update wizard"), m_okImage(pageIcon("ul-ok-m.png")),
      m_errorImage(pageIcon("ul-error-m.png"))
{
    m_showMessage = [this](const wxString& title, const wxString& text) {
        wxMessageBox(text, title, wxOK | wxICON_ERROR | wxCENTRE, this);
    };
    m_starter = [this](CommunicationControllerClient* client) { m_link.run(client); };
    // The end shows whatever m_shortReason holds at that moment, which is why endShort sets it
    // before it reports the break.
    m_end.onEnd([this] { showFailed(m_shortReason); });
    // A silent ECU ends the same way as a lost link, but without a position noted by the relay,
    // hence the false.
    m_end.whenSilent([this](wxString& why, wxString&) {
        endShort("The ECU told nothing for too long.", why, whatTheEcuHolds(false));
    });
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &FUWUploadFirmwarePage::OnPageShown, this);
    Bind(wxEVT_WIZARD_CANCEL, &FUWUploadFirmwarePage::OnCancel, this);
    Bind(wxEVT_FIRMWARE_UPLOAD, &FUWUploadFirmwarePage::OnFirmwareUploadEvent, this);
    Bind(wxEVT_FIRMWARE_VERIFY, &FUWUploadFirmwarePage::OnFirmwareVerifyEvt, this);
    Bind(wxEVT_COMMUNICATION, &FUWUploadFirmwarePage::OnCommunicationEvent, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Uploading progress");
    title->SetFont(boldFont(12));
    sizer->Add(title, 0, wxALL | wxEXPAND, 3);
    sizer->Add(10, 10);
    auto* grid = new wxFlexGridSizer(2, 3, 3);
    grid->AddGrowableCol(1);
    m_resultImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_resultImage->Hide();
    grid->Add(m_resultImage, 0, wxEXPAND);
    m_status = new wxStaticText(this, wxID_ANY, "Uploading firmware");
    grid->Add(m_status, 0, wxEXPAND);
    grid->AddStretchSpacer();
    m_counter = new wxStaticText(this, wxID_ANY, wxEmptyString);
    grid->Add(m_counter, 1, wxEXPAND);
    grid->AddStretchSpacer();
    m_reason = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_reason->Hide();
    grid->Add(m_reason, 1, wxEXPAND);
    m_hint = finishLayout(sizer, grid);
}

FUWUploadFirmwarePage::~FUWUploadFirmwarePage()
{
    // Cancelled first, because its callback uses this page and would start a verifier. The relay
    // is detached next, so that nothing raised while the link ends is posted to the page.
    m_workerWait.cancel();
    m_relay->detach();
    // Cancel is off while a client runs; should the wizard go anyway, the transfer ends before the relay
    // and the image it uses go.
    m_link.end();
}

void FUWUploadFirmwarePage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    enableButton(wxID_BACKWARD, false);
    enableButton(wxID_FORWARD, false);
    // Leaving in the middle would leave the flash half written. showSucceeded and showFailed turn
    // Forward on again.
    enableButton(wxID_CANCEL, false);
    startBar();
    uploadFirmware();
}

void FUWUploadFirmwarePage::uploadFirmware()
{
    Logger::log(LOG_MESSAGE, "Firmware file: " + m_firmwareFile);
    if (m_firmwareFile.empty() || !wxFileName::FileExists(m_firmwareFile))
    {
        Logger::log(LOG_ERROR, "Error: hex File does not exist!");
        m_showMessage("Upload bootloader", "File not found!\n" + m_firmwareFile);
        showFailed("The firmware file cannot be read.");
        return;
    }
    // The image that goes out is the one read here, checked whole again: the file may have changed since
    // the download page checked it, and nothing is erased before this check passed.
    wxString chosen;
    // With another kind of parent, or without a "version" entry, the chosen version stays empty
    // and is passed to the check like that.
    if (auto* wizard = dynamic_cast<FirmwareUpgradeWizard*>(GetParent()))
    {
        const auto version = wizard->selectedParams().find("version");
        if (version != wizard->selectedParams().end())
            chosen = version->second.GetString();
    }
    wxString error;
    // The relay owns the image before a client exists, as the clients get just its address. A null
    // result means refused, with the reason in error, and no client is started.
    m_relay->m_image = FirmwareImageCheck::Read(m_firmwareFile, m_controller->getDevice(), chosen, error);
    if (!m_relay->m_image)
    {
        Logger::log(LOG_ERROR, "Firmware image refused: " + error);
        showFailed(error);
        return;
    }
    m_running = true;
    m_end.heard();
    // The relay is passed twice because it serves as both listeners, the one for time-outs and the
    // one for upload events.
    m_starter(new FirmwareUploader(m_relay.get(), m_relay.get(), m_relay->m_image.get(),
                                   m_controller->getFirmwareInfo().getBootType()));
}

void FUWUploadFirmwarePage::OnFirmwareUploadEvent(FirmwareUploadEvent& event)
{
    // Upload events still queued when the verify has begun or the page has ended would overwrite
    // the counter and could end the page a second time.
    if (m_ended || m_verifying)
        return;
    m_end.heard();
    // Counts the pages the ECU has confirmed; whatTheEcuHolds uses the number to tell where a
    // broken upload stopped.
    if (event.GetId() == FirmwareUploadEvent::PAGE_UPLOADED)
        ++m_acknowledged;
    m_counter->SetLabel(wxString::Format("Page index: %d / %d", event.GetPageIndex(), event.GetPageCount()));
    switch (event.GetId())
    {
    case FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED:
        OnUploadSucceeded();
        break;
    case FirmwareUploadEvent::ERASING_PAGES_FAILED:
        showFailed("Erasing the flash failed; the ECU stays in boot mode.");
        break;
    case FirmwareUploadEvent::UPLOADING_PAGES_FAILED:
        showFailed("Writing the flash failed; the ECU stays in boot mode.");
        break;
    case FirmwareUploadEvent::DISCONNECTED:
        // True makes the text use the position the relay stored when the port failed, not the
        // count of confirmed pages.
        endShort("Device disconnected.", "the connection to the ECU was lost", whatTheEcuHolds(true));
        break;
    default:
        break;
    }
}

void FUWUploadFirmwarePage::OnUploadSucceeded()
{
    // Set before the wait begins: from now on upload events are dropped, and the texts for a break
    // speak of the verify.
    m_verifying = true;
    m_status->SetLabel("Verifying firmware .");
    Layout();
    // A verifier registered while the worker still finishes the uploader loses its first answers and times
    // out: it starts once the worker has let go.
    m_workerWait.start(m_controller, [this](bool) { OnWorkerFree(); });
}

void FUWUploadFirmwarePage::OnWorkerFree()
{
    // The page may have ended during the wait, for instance through silence; a verifier must not
    // start then. What the wait itself reports is not looked at.
    if (!m_ended)
        m_starter(new FirmwareVerifier(m_relay.get(), m_relay.get(), m_relay->m_image.get()));
}

void FUWUploadFirmwarePage::OnFirmwareVerifyEvt(FirmwareVerifyEvent& event)
{
    if (m_ended)
        return;
    m_end.heard();
    m_counter->SetLabel(wxString::Format("Page index: %d / %d", event.GetPageIndex(), event.GetPageCount()));
    switch (event.GetId())
    {
    case FirmwareVerifyEvent::SUCCEEDED:
        showSucceeded();
        break;
    case FirmwareVerifyEvent::FAILED:
        // A mismatch is a finished verify with a clear result, so it goes straight to showFailed
        // and not through endShort.
        showFailed("The firmware in the ECU differs from the file.");
        break;
    case FirmwareVerifyEvent::DISCONNECTED:
        endShort("Device disconnected.", "the connection to the ECU was lost", whatTheEcuHolds(true));
        break;
    default:
        break;
    }
}

// The relay posts this event for time-outs, so its id is not looked at. The event carries a reason
// if the verifier gave one before: "bad reply" becomes "The verification stopped: bad reply."
// Without one, the text depends on whether the upload or the verify was running.
void FUWUploadFirmwarePage::OnCommunicationEvent(CommunicationEvent& event)
{
    if (m_ended)
        return;
    const wxString why = m_verifying && !event.getReason().empty()
                             ? event.getReason()
                             : wxString("the ECU did not answer in time");
    if (m_verifying && !event.getReason().empty())
        endShort("The verification stopped: " + event.getReason() + ".", why, whatTheEcuHolds(false));
    else
        endShort(m_verifying ? "The verification timed out."
                             : "The upload timed out; the ECU stays in boot mode.",
                 why, whatTheEcuHolds(false));
}

// During the verify lineLost makes no difference, as the pages have gone out by then. During the
// upload it chooses the source: with 5 confirmed pages and a time-out, the position is worked out
// from 5; with a lost line, it is the one the relay noted. Without an image there is nothing to
// tell.
wxString FUWUploadFirmwarePage::whatTheEcuHolds(bool lineLost) const
{
    const FirmwareData* image = m_relay->m_image.get();
    if (!image)
        return wxString();
    if (m_verifying)
        return wxString::Format("all %d pages were written and acknowledged, but the verify did not end: the "
                                "ECU's flash is not known to match the file.",
                                image->pageCount());
    // A port that failed under the uploader tells where it stood; otherwise the page after the last one
    // acknowledged may have gone in part.
    const FirmwareUploadStop stop =
        lineLost ? m_relay->lostAt() : FirmwareUploader::stopAfter(*image, m_acknowledged, true);
    // The second part begins with the full stop that closes the description before it.
    return FirmwareUploader::describeStop(stop) +
           ". The ECU stays in boot mode: run the upload again once it "
           "answers.";
}

void FUWUploadFirmwarePage::endShort(const wxString& reason, const wxString& why, const wxString& kept)
{
    // Must be set before notFinished, because the callback given to onEnd reads it for showFailed.
    m_shortReason = reason;
    // Told from the link's report, which no window raised: the box comes over the wizard, not after it.
    ModalQueue::RaisedBy raisedBy(this);
    m_end.notFinished(why, kept);
}

void FUWUploadFirmwarePage::showSucceeded()
{
    // Closes the watch over the transfer first, so that a completed upload is not reported as
    // broken off afterwards.
    m_end.finished();
    m_running = false;
    m_ended = true;
    m_status->SetLabel("Upload firmware succeeded.");
    m_status->SetFont(boldFont());
    m_resultImage->SetBitmap(m_okImage);
    m_resultImage->Show();
    stopBar();
    m_hint->SetLabel("Click Finish");
    m_hint->Show();
    m_counter->Hide();
    enableButton(wxID_FORWARD, true);
    // The wizard learns of the success here and nowhere else on this page; showFailed leaves its
    // flag alone.
    if (auto* wizard = dynamic_cast<FirmwareUpgradeWizard*>(GetParent()))
        wizard->setFirmwareUploaded(true);
    Layout();
}

// The common end for a refused file, a failed erase or write, a mismatch and the breaks told by
// endShort. The first two steps match showSucceeded: the watch is closed and the page stops
// listening.
void FUWUploadFirmwarePage::showFailed(const wxString& reason)
{
    m_end.finished();
    m_running = false;
    m_ended = true;
    Logger::log(LOG_ERROR, "Upload firmware failed: " + reason);
    stopBar();
    m_status->SetLabel("Upload firmware failed.");
    m_status->SetFont(boldFont());
    m_resultImage->SetBitmap(m_errorImage);
    m_resultImage->Show();
    m_reason->SetLabel(reason);
    m_reason->Show();
    m_hint->SetLabel("Click Finish");
    m_hint->Show();
    // Cancel was turned off when the page was shown, so this button is the way out after a failure
    // too.
    enableButton(wxID_FORWARD, true);
    Layout();
    // Nothing more happens on this page: the link goes back to finding the device, once (a Cancel after
    // this leaves the link it found alone).
    WizardLinkLoan::giveBackFrom(this, m_controller);
}

void FUWUploadFirmwarePage::OnCancel(wxWizardEvent& event)
{
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}
