// The guided upgrade's image page: fetches the chosen firmware package from the firmware service (or opens
// one from disk), unpacks it, and only with "quor.hex" written and checked whole switches the ECU into boot
// mode for the upload. A failed download, a package without an image or an image that fails its check leaves
// the ECU as it was.
#pragma once

#include "common/GeneralEvent.h"
#include "common/wxVariantHash.h"
#include "firmware/ui/ProgressWizardPage.h"

#include <functional>
#include <memory>

class DeviceModeSelectorHelper;
class FirmwareWebUpdater;
class QuorDeviceControllerBase;
class wxStaticBitmap;
class wxStaticText;

extern const int idSelectBootModeDFP;
extern const int idDownloadFirmware;
extern const int idCopyToClipboardButtonFP;
extern const int idBrowseButtonFP;

class FUWDownloadFirmwarePage : public ProgressWizardPage
{
public:
    FUWDownloadFirmwarePage(wxWizard* wizard, QuorDeviceControllerBase* controller, wxString& firmwareFile,
                            wxVariantHash& selectedParams);
    ~FUWDownloadFirmwarePage() override;

    /// Asks for the package to open; an empty text when the user declines. Tests answer it.
    using FileChooser = std::function<wxString(wxWindow* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    /// Unpacks an archive into its own folder of the web cache; true when its "quor.hex" was written and
    /// passed the whole image check for the chosen version (FirmwareImageCheck), which then is the wizard's
    /// firmware file (otherwise the firmware file is emptied and `error` says why).
    bool unzip(const wxString& archive, wxString* error = nullptr);
    /// The version of the selection page ("version" of the selected parameters); empty when none.
    wxString chosenVersion() const;

    bool isReady() const { return m_ready; }
    wxStaticText* bootLine() const { return m_bootLine; }
    wxStaticText* downloadLine() const { return m_downloadLine; }
    wxStaticText* stateLine() const { return m_stateLine; }
    wxWindow* manualPanel() const { return m_manualPanel; }

private:
    void OnSelectBootMode(GeneralEvent& event);
    void OnDownloadFirmware(GeneralEvent& event);
    void OnPageShown(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnOpenButton(wxCommandEvent& event);
    void OnCopyToClipboardButton(wxCommandEvent& event);

    void OnSelectBootModeFailed();
    void OnDownloadSucceeded(GeneralEvent& event);
    void OnDownloadFailed(GeneralEvent& event);

    void startDownload();
    /// Unpacks, then switches to boot mode; a package without an image ends here with its reason.
    void unpackAndSwitch(const wxString& archive);
    void switchToBootMode();
    void enterReady();

    QuorDeviceControllerBase* m_controller;
    wxString& m_firmwareFile;
    wxVariantHash& m_selectedParams;
    /// Carries the mode selector's answer to the page while the page lives; outlives it only when a switch
    /// is still running as the page goes.
    class Relay;
    Relay* m_relay = nullptr;
    std::unique_ptr<DeviceModeSelectorHelper> m_modeSelector;
    std::unique_ptr<FirmwareWebUpdater> m_updater;
    FileChooser m_chooser;
    bool m_ready = false;
    bool m_requestRunning = false;
    bool m_switching = false;
    bool m_imageReady = false;

    wxBitmap m_okImage;
    wxBitmap m_errorImage;
    wxStaticBitmap* m_bootImage = nullptr;
    wxStaticText* m_bootLine = nullptr;
    wxStaticBitmap* m_downloadImage = nullptr;
    wxStaticText* m_downloadLine = nullptr;
    wxWindow* m_manualPanel = nullptr;
    wxStaticText* m_stateLine = nullptr;
    wxStaticText* m_urlLine = nullptr;
    wxStaticText* m_hint = nullptr;

    wxDECLARE_EVENT_TABLE();
};
