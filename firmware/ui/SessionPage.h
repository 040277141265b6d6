// SessionPage: the bootloader upgrade wizard's download page. Fetches the bootloader image from the
// maker's service; when the service cannot be reached, shows the request address to copy and lets the
// user open an image fetched by other means. The page owns its download job: destroying the page
// cancels the job and waits for its worker, so no result reaches a page that is gone.
#pragma once

#include "common/GeneralEvent.h"
#include "firmware/ui/ProgressWizardPage.h"

#include <functional>
#include <memory>

class BootloaderWebUpdater;
class QuorDeviceControllerBase;
class wxFlexGridSizer;
class wxStaticBitmap;
class wxStaticText;

class SessionPage : public ProgressWizardPage
{
public:
    static constexpr int idCopyUrl = 1000;
    static constexpr int idOpen = 1001;
    static constexpr int idWebUpdater = 1003;

    SessionPage(wxWizard* wizard, QuorDeviceControllerBase* controller, wxString& bootloaderPath);
    ~SessionPage() override;

    /// Asks for the file to open; returns an empty text when the user declines. Tests answer it.
    using FileChooser = std::function<wxString(wxWindow* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

private:
    void OnWebUpdater(GeneralEvent& event);
    void OnPageShown(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnOpenButton(wxCommandEvent& event);
    void OnCopyToClipboardButton(wxCommandEvent& event);

    void downloadFailed();
    void showReady();

    QuorDeviceControllerBase* m_controller;
    wxString& m_bootloaderPath;
    std::unique_ptr<BootloaderWebUpdater> m_updater;
    FileChooser m_chooser;

    wxBitmap m_okImage;
    wxBitmap m_errorImage;
    wxStaticBitmap* m_downloadImage = nullptr;
    wxStaticText* m_downloadLine = nullptr;
    wxWindow* m_manualPanel = nullptr;
    wxStaticText* m_manualStatus = nullptr;
    wxStaticText* m_urlLine = nullptr;
    wxStaticText* m_fileLine = nullptr;
    wxWindow* m_nextPanel = nullptr;
    wxWindow* m_badPanel = nullptr;
    wxStaticText* m_badHeading = nullptr;
    wxStaticText* m_badDetails = nullptr;
    wxStaticText* m_hint = nullptr;

    wxDECLARE_EVENT_TABLE();
};
