// The guided upgrade's last page: writes the unpacked image into the ECU through its bootloader, verifies the
// flash against it, and ends every way (verified, different, time-out, link lost, no image) with Finish on.
// Only a verified upload marks the wizard's firmware as uploaded; any other end resumes device detection. A
// transfer the link ends short (its cable pulled, the ECU silent) ends in one box that says which pages were
// written and which were not.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/boot/WorkerWait.h"
#include "comm/link/CommunicationControllerClient.h"
#include "firmware/ui/ProgressWizardPage.h"

#include <wx/timer.h>

#include <functional>
#include <memory>

class CommunicationEvent;
class FirmwareData;
class FirmwareUploadEvent;
class FirmwareVerifyEvent;
class QuorDeviceControllerBase;
class wxStaticBitmap;
class wxStaticText;

class FUWUploadFirmwarePage : public ProgressWizardPage
{
public:
    /// How long the link's worker may take to let go of the uploader before the verification starts.
    static constexpr int WorkerEndBoundMs = WorkerWait::BoundMs;

    FUWUploadFirmwarePage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                          const wxString& firmwareFile);
    ~FUWUploadFirmwarePage() override;

    /// Shows a message box (title, text); tests answer it.
    using MessageShower = std::function<void(const wxString& title, const wxString& text)>;
    void setMessageShower(MessageShower shower) { m_showMessage = std::move(shower); }
    /// Hands a client to the controller and starts it; tests replace it to watch.
    using ClientStarter = std::function<void(CommunicationControllerClient*)>;
    void setClientStarter(ClientStarter starter) { m_starter = std::move(starter); }

    wxStaticText* statusLine() const { return m_status; }
    wxStaticText* counterLine() const { return m_counter; }
    /// Why the upload failed; empty while it did not.
    wxStaticText* reasonLine() const { return m_reason; }
    bool hasEnded() const { return m_ended; }

private:
    void OnFirmwareUploadEvent(FirmwareUploadEvent& event);
    void OnFirmwareVerifyEvt(FirmwareVerifyEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);
    void OnPageShown(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);

    void uploadFirmware();
    void OnUploadSucceeded();
    /// Starts the verification once the link's worker has let go of the uploader (or the bound passed).
    void OnWorkerFree();
    void showSucceeded();
    /// Ends the page as failed: Finish on, detection resumed, the firmware not marked as uploaded.
    void showFailed(const wxString& reason);
    /// Ends the page as failed (`reason` on it), then in the transfer's one box: `why`, then `kept`.
    void endShort(const wxString& reason, const wxString& why, const wxString& kept);
    /// What the ECU holds of the image when the link ends the transfer now, in the user's words.
    wxString whatTheEcuHolds(bool lineLost) const;

    /// The clients' listener: it posts to the page and holds the image the clients read. The page's end
    /// ends the clients (m_link) before the relay goes.
    class Relay;

    QuorDeviceControllerBase* m_controller;
    const wxString& m_firmwareFile;
    std::unique_ptr<Relay> m_relay;
    MessageShower m_showMessage;
    ClientStarter m_starter;
    /// The link's own: the wizard finds the device in its bootloader, which tells no serial number, and
    /// checks the device itself.
    LinkWork m_link;
    bool m_running = false;
    bool m_verifying = false;
    bool m_ended = false;
    /// Pages the bootloader acknowledged so far.
    int m_acknowledged = 0;
    /// The transfer's one box when it ends short, and its bound while the link tells nothing.
    OperationEnd m_end;
    /// What the page says once it ended short.
    wxString m_shortReason;
    WorkerWait m_workerWait;

    wxBitmap m_okImage;
    wxBitmap m_errorImage;
    wxStaticBitmap* m_resultImage = nullptr;
    wxStaticText* m_status = nullptr;
    wxStaticText* m_counter = nullptr;
    wxStaticText* m_reason = nullptr;
    wxStaticText* m_hint = nullptr;
};
