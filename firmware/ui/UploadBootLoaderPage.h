// UploadBootLoaderPage: the bootloader upgrade wizard's last page. Reads the image the download page
// left, checks that every page of it lies in the bootloader's own flash pages before anything is sent,
// and writes it through the bootloader's upload client. Cancel stays off while the client runs, so the
// client never outlives the page it reports to; leaving after the upload ended restarts detection. An upload
// that ends short (its cable pulled, the ECU silent or refusing a page) ends in one box that says which pages
// were written and which were not, with Finish back on.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/device/OperationEnd.h"
#include "comm/link/CommunicationControllerClient.h"
#include "firmware/ui/ProgressWizardPage.h"

#include <functional>
#include <memory>

class CommunicationEvent;
class FirmwareData;
class FirmwareUploadEvent;
class QuorDeviceControllerBase;
class wxStaticBitmap;
class wxStaticText;

class UploadBootLoaderPage : public ProgressWizardPage,
                             public TimeoutListener,
                             public FirmwareUploaderListener
{
public:
    /// The k7's bootloader pages: the last eight of its 512 flash pages (0 to 511).
    static constexpr int FirstBootloaderPage = 504;
    static constexpr int LastBootloaderPage = 511;

    UploadBootLoaderPage(wxWizard* wizard, QuorDeviceControllerBase* controller, wxString& bootloaderPath);
    ~UploadBootLoaderPage() override;

    // Listener calls of the upload client, on the controller's worker: they only post.
    void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) override;
    void OnTimeout() override;
    void OnFirmwareUploadLinkLost(const FirmwareUploadStop& stop) override;

    /// Shows a message box (title, text); tests answer it.
    using MessageShower = std::function<void(const wxString& title, const wxString& text)>;
    void setMessageShower(MessageShower shower) { m_showMessage = std::move(shower); }
    /// Hands the client to the controller and starts it; tests replace it to watch.
    using ClientStarter = std::function<void(CommunicationControllerClient*)>;
    void setClientStarter(ClientStarter starter) { m_starter = std::move(starter); }

    bool uploadRunning() const { return m_running; }

private:
    void OnPageShown(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnUploadEvent(FirmwareUploadEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);
    void showOutcome(bool ok, const wxString& text);
    /// Ends the upload short in its one box: `why`, then what the ECU holds of the image.
    void endShort(const wxString& why, const FirmwareUploadStop& stop);

    QuorDeviceControllerBase* m_controller;
    wxString& m_bootloaderPath;
    std::unique_ptr<FirmwareData> m_image;
    bool m_running = false;
    bool m_ended = false;
    /// Pages the bootloader acknowledged so far.
    int m_acknowledged = 0;
    /// The upload's one box when it ends short, and its bound while the link tells nothing.
    OperationEnd m_end;
    MessageShower m_showMessage;
    ClientStarter m_starter;
    /// The link's own: the wizard finds the device in its bootloader, which tells no serial number, and
    /// checks the device itself.
    LinkWork m_link;

    wxBitmap m_okImage;
    wxBitmap m_errorImage;
    wxStaticText* m_status = nullptr;
    wxStaticBitmap* m_statusImage = nullptr;
    wxStaticText* m_hint = nullptr;
};
