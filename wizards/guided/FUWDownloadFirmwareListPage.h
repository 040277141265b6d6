// The guided upgrade's list page: fetches the firmware and patch list from the firmware service into the
// wizard's descriptions; when the service fails, shows why and the address, and opens a saved list instead.
#pragma once

#include "common/GeneralEvent.h"
#include "firmware/config/web/FirmwareDescs.h"
#include "firmware/ui/ProgressWizardPage.h"

#include <functional>
#include <memory>

class FirmwareWebUpdater;
class QuorDeviceControllerBase;
class wxStaticBitmap;
class wxStaticText;

extern const int idDownloadFirmwareListFLP;
extern const int idCopyToClipboardButtonFLP;
extern const int idBrowseButtonFLP;

class FUWDownloadFirmwareListPage : public ProgressWizardPage
{
public:
    /// A saved list longer than this is refused unread.
    static constexpr size_t MAX_SAVED_LIST_BYTES = FirmwareDescJSONLoader::MAX_LIST_BYTES;

    FUWDownloadFirmwareListPage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                                FirmwaresAndPatchesDescs& descs);
    ~FUWDownloadFirmwareListPage() override;

    /// Asks for the list file to open; an empty text when the user declines. Tests answer it.
    using FileChooser = std::function<wxString(wxWindow* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    /// The request address shown and copied: the list request followed by "&file".
    wxString GetManualUrl() const;

    wxStaticText* listLine() const { return m_listLine; }
    wxStaticText* checkLine() const { return m_checkLine; }
    wxStaticText* stateLine() const { return m_stateLine; }
    wxStaticText* urlLine() const { return m_urlLine; }
    wxStaticText* hintLine() const { return m_hint; }
    wxWindow* manualPanel() const { return m_manualPanel; }

private:
    void OnDownloadFirmwareList(GeneralEvent& event);
    void OnPageShown(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnOpenButton(wxCommandEvent& event);
    void OnCopyToClipboardButton(wxCommandEvent& event);
    void OnDownloadSucceeded(GeneralEvent& event);
    void OnDownloadFailed(GeneralEvent& event);

    /// Replaces the descriptions with the list's; the number of firmwares read.
    size_t loadList(const std::string& json);

    QuorDeviceControllerBase* m_controller;
    FirmwaresAndPatchesDescs& m_descs;
    std::unique_ptr<FirmwareWebUpdater> m_updater;
    FileChooser m_chooser;

    wxBitmap m_okImage;
    wxBitmap m_errorImage;
    wxStaticBitmap* m_listImage = nullptr;
    wxStaticText* m_listLine = nullptr;
    wxStaticBitmap* m_checkImage = nullptr;
    wxStaticText* m_checkLine = nullptr;
    wxWindow* m_manualPanel = nullptr;
    wxStaticText* m_stateLine = nullptr;
    wxStaticText* m_urlLine = nullptr;
    wxStaticText* m_hint = nullptr;

    wxDECLARE_EVENT_TABLE();
};
