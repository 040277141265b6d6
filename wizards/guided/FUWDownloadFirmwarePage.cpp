/*
 * Takes the chosen firmware from package to an ECU in boot mode in three steps: download or open
 * the package, unpack and check its image, switch the mode. The web updater and the mode selector
 * both answer with events, and one flag for each, m_requestRunning and m_switching, keeps a second
 * start out while the first runs. m_imageReady remembers that a checked image exists, so a failed
 * switch can be repeated without a new download. m_ready is set at the end and lets the wizard
 * move forward. The path of the image goes into the wizard's string, held by reference.
 */
#include "wizards/guided/FUWDownloadFirmwarePage.h"

#include "comm/device/DeviceModeSelectorHelper.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/FirmwareImageCheck.h"
#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/config/web/FirmwareWebUpdater.h"
#include "firmware/ui/ManualDownloadPanel.h"
#include "firmware/ui/WizardLinkLoan.h"
#include "web/WebHelper.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// Defined above the event table because the table takes their values when it is initialised, in
// the order of this source file.
const int idSelectBootModeDFP = wxNewId();
const int idDownloadFirmware = wxNewId();
const int idCopyToClipboardButtonFP = wxNewId();
const int idBrowseButtonFP = wxNewId();

wxBEGIN_EVENT_TABLE(FUWDownloadFirmwarePage, ProgressWizardPage)
    EVT_QUOR(wxEVT_GENERAL, idSelectBootModeDFP, GeneralEvent, FUWDownloadFirmwarePage::OnSelectBootMode)
    EVT_QUOR(wxEVT_GENERAL, idDownloadFirmware, GeneralEvent, FUWDownloadFirmwarePage::OnDownloadFirmware)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, FUWDownloadFirmwarePage::OnPageShown)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, FUWDownloadFirmwarePage::OnPageChanging)
    EVT_WIZARD_CANCEL(wxID_ANY, FUWDownloadFirmwarePage::OnCancel)
    EVT_BUTTON(idBrowseButtonFP, FUWDownloadFirmwarePage::OnOpenButton)
    EVT_BUTTON(idCopyToClipboardButtonFP, FUWDownloadFirmwarePage::OnCopyToClipboardButton)
wxEND_EVENT_TABLE()

/// The mode selector posts to this handler; it hands the answer to the page, or drops it once the page is
/// gone.
class FUWDownloadFirmwarePage::Relay : public wxEvtHandler
{
public:
    explicit Relay(FUWDownloadFirmwarePage* page) : m_page(page)
    {
        // Bound without an id, so a general event of any id sent to this handler is taken as the
        // mode selector's answer.
        Bind(wxEVT_GENERAL, [this](GeneralEvent& event) {
            if (m_page)
                m_page->OnSelectBootMode(event);
        });
    }
    // Looked at when an event is delivered, not when it is posted, so an answer already queued
    // when the page goes is dropped as well.
    FUWDownloadFirmwarePage* m_page;
};

// The firmware file and the parameters are references to the caller's objects and must outlive the
// page. The relay is created before the mode selector, which is given its pointer.
FUWDownloadFirmwarePage::FUWDownloadFirmwarePage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                                                 wxString& firmwareFile, wxVariantHash& selectedParams)
    : ProgressWizardPage(wizard), m_controller(controller), m_firmwareFile(firmwareFile),
      m_selectedParams(selectedParams), m_relay(new Relay(this)),
      m_modeSelector(std::make_unique<DeviceModeSelectorHelper>(m_relay, idSelectBootModeDFP, controller)),
      m_updater(std::make_unique<FirmwareWebUpdater>(this, DirHelper::GetPath(DH_WEBCACHE, true))),
      m_okImage(pageIcon("ul-ok-l.png")), m_errorImage(pageIcon("ul-error-l.png"))
{
    m_chooser = &ManualDownloadPanel::chooseFetchedFile;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Downloading progress");
    title->SetFont(boldFont(12));
    sizer->Add(title, 0, wxALL | wxEXPAND, 3);
    sizer->Add(10, 10);

    // This form of the constructor takes the number of columns and the two gaps; rows are added as
    // the cells fill, an icon on the left and its text on the right.
    auto* grid = new wxFlexGridSizer(2, 10, 10);
    grid->AddGrowableCol(1);
    m_bootImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_bootImage->Hide();
    grid->Add(m_bootImage, 0, wxALIGN_CENTER);
    m_bootLine = new wxStaticText(this, wxID_ANY, wxEmptyString);
    grid->Add(m_bootLine, 0, wxEXPAND);
    m_downloadImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_downloadImage->Hide();
    grid->Add(m_downloadImage, 0, wxALIGN_CENTER);
    m_downloadLine = new wxStaticText(this, wxID_ANY, "Downloading firmware");
    m_downloadLine->Hide();
    grid->Add(m_downloadLine, 0, wxEXPAND);

    const ManualDownloadPanel manual(this, idCopyToClipboardButtonFP, idBrowseButtonFP, 0, 3);
    m_stateLine = manual.status;
    m_urlLine = manual.url;
    m_manualPanel = manual.panel;
    grid->AddStretchSpacer();
    grid->Add(manual.panel, 1, wxALL | wxEXPAND, 5);
    m_hint = finishLayout(sizer, grid);
}

FUWDownloadFirmwarePage::~FUWDownloadFirmwarePage()
{
    // The web job cancels its request and waits for its worker before the page it posts to goes.
    m_updater.reset();
    // Must come before both ways out below: from here on a late answer finds no page to call.
    m_relay->m_page = nullptr;
    if (m_switching)
    {
        // The selector still runs on the link's worker and will call its helper: both stay, answering no one.
        m_controller->abortClient();
        // Letting go of the pointer without deleting keeps the helper alive for the running
        // switch, and the relay it answers to is not deleted on this path either.
        m_modeSelector.release();
        return;
    }
    // No switch is running, so both can go: the helper first, because it was given the relay's
    // pointer.
    m_modeSelector.reset();
    delete m_relay;
}

void FUWDownloadFirmwarePage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    enableButton(wxID_BACKWARD, false);
    enableButton(wxID_FORWARD, false);
    startBar();
    // Both flags fall on each showing. Left over from an earlier visit, m_ready would let the
    // wizard pass with the earlier image, and m_imageReady would make a retry skip the download.
    m_ready = false;
    m_imageReady = false;
    startDownload();
}

void FUWDownloadFirmwarePage::startDownload()
{
    // A press of "Try again" while the request runs must not start a second one.
    if (m_requestRunning)
        return;
    m_downloadLine->SetLabel("Downloading firmware");
    m_downloadLine->SetFont(*wxNORMAL_FONT);
    m_downloadLine->Show();
    Layout();
    // Raised before the request goes out and lowered by OnDownloadFirmware when the answer comes;
    // retry and file opening are ignored in between.
    m_requestRunning = true;
    // The refused request still runs (it fails at once without asking anyone), so the page offers to open
    // a saved file as after any failed download.
    const wxString problem = FirmwareWebUpdater::ServiceProblemText();
    if (!problem.empty())
        ErrorPresenter::get().showError("Firmware service", problem);
    m_updater->Request(m_selectedParams, idDownloadFirmware, FirmwareWebUpdater::CMD_GETHEX);
}

// The flag is lowered before the result is handled, because after a failure the user may open a
// package at once and OnOpenButton refuses while it is set.
void FUWDownloadFirmwarePage::OnDownloadFirmware(GeneralEvent& event)
{
    m_requestRunning = false;
    if (event.GetInt() == 0)
        OnDownloadSucceeded(event);
    else
        OnDownloadFailed(event);
}

void FUWDownloadFirmwarePage::OnDownloadSucceeded(GeneralEvent& event)
{
    m_downloadLine->SetLabel("Downloading firmware succeeded.");
    m_downloadLine->SetFont(boldFont());
    m_downloadImage->SetBitmap(m_okImage);
    m_downloadImage->Show();
    Layout();
    // On success the event's string is the path of the downloaded package. The bar keeps running,
    // since unpacking and the mode switch still follow.
    unpackAndSwitch(event.GetString());
}

void FUWDownloadFirmwarePage::OnDownloadFailed(GeneralEvent& event)
{
    stopBar();
    m_downloadLine->SetLabel("Downloading firmware failed.");
    m_downloadLine->SetFont(boldFont());
    m_downloadImage->SetBitmap(m_errorImage);
    m_downloadImage->Show();
    m_stateLine->SetLabel(WebUpdates::GetResponseStatusText(event.GetInt(), event.GetString()));
    m_urlLine->SetLabel(m_updater->GetLink().m_host);
    m_manualPanel->Show();
    Layout();
}

void FUWDownloadFirmwarePage::unpackAndSwitch(const wxString& archive)
{
    wxString error;
    if (!unzip(archive, &error))
    {
        // No image, no boot mode: the ECU stays as it is, and another package may be opened.
        stopBar();
        m_downloadLine->SetLabel("The firmware package cannot be used.");
        m_downloadLine->SetFont(boldFont());
        m_downloadImage->SetBitmap(m_errorImage);
        m_downloadImage->Show();
        m_stateLine->SetLabel(error);
        m_urlLine->SetLabel(m_updater->GetLink().m_host);
        m_manualPanel->Show();
        Layout();
        return;
    }
    switchToBootMode();
}

// The folder is named after the archive without its directory and extension: "/tmp/pack-7.zip"
// goes into "pack-7" of the web cache. Archives with the same name from different places therefore
// share one folder.
bool FUWDownloadFirmwarePage::unzip(const wxString& archive, wxString* error)
{
    const wxString target =
        DirHelper::GetPath(DH_WEBCACHE, true) + wxFileName(archive).GetName() + DirHelper::Separ();
    const FirmwareUnpackResult result = FirmwareInstallService::UnpackFirmwareZip(archive, target);
    wxString why = result.error;
    bool usable = result.ok;
    if (usable)
    {
        // The image is checked whole before the ECU leaves its firmware: a damaged record, a page
        // outside the flash or another firmware than the chosen one must not cost the ECU anything.
        usable = FirmwareImageCheck::Read(result.hexFile, m_controller->getDevice(), chosenVersion(), why) !=
                 nullptr;
    }
    // A refused package also empties the wizard's file name, so an image accepted earlier cannot
    // be uploaded in its place.
    m_firmwareFile = usable ? result.hexFile : wxString();
    m_imageReady = usable;
    if (!usable)
        Logger::log(LOG_ERROR, "Firmware package " + archive + " refused: " + why);
    // The text is handed over on success too, so callers must go by the return value and not by
    // whether it is empty.
    if (error)
        *error = why;
    return usable;
}

// Looks the key up without adding it, so asking for the version leaves the shared parameters
// unchanged.
wxString FUWDownloadFirmwarePage::chosenVersion() const
{
    const auto version = m_selectedParams.find("version");
    return version == m_selectedParams.end() ? wxString() : version->second.GetString();
}

void FUWDownloadFirmwarePage::switchToBootMode()
{
    if (m_switching)
        return;
    // Set before the selector starts. Besides keeping out a second switch, it tells the destructor
    // whether the helper and the relay may be deleted.
    m_switching = true;
    m_modeSelector->changeDeviceModeTo(ECUInfo::MODE_BOOT);
}

void FUWDownloadFirmwarePage::OnSelectBootMode(GeneralEvent& event)
{
    // Cleared first, for failure as well: "Try again" does nothing while this flag is set.
    m_switching = false;
    if (event.GetString() != "RESULT_OK")
    {
        OnSelectBootModeFailed();
        return;
    }
    m_bootLine->SetLabel("The ECU is in boot mode.");
    m_bootImage->SetBitmap(m_okImage);
    m_bootImage->Show();
    enterReady();
}

// m_imageReady stays true and m_ready false, so the next press of "Try again" is vetoed as a page
// change and repeats the switch alone.
void FUWDownloadFirmwarePage::OnSelectBootModeFailed()
{
    stopBar();
    m_bootLine->SetLabel("Comm error.");
    m_bootLine->SetFont(boldFont());
    m_bootImage->SetBitmap(m_errorImage);
    m_bootImage->Show();
    labelButton(wxID_FORWARD, "Try again", true);
    Layout();
}

void FUWDownloadFirmwarePage::enterReady()
{
    stopBar();
    m_hint->SetLabel("Click Next to continue");
    m_hint->Show();
    // A failed switch may have left "Try again" on this button.
    labelButton(wxID_FORWARD, "Next", true);
    Layout();
    m_ready = true;
}

// The forward button has two roles. Once m_ready is set, or when going back, the change is let
// through; otherwise it is vetoed and the press counts as a retry. After a failed switch with a
// checked image, for example, the boot line is cleared and switchToBootMode runs again without a
// download.
void FUWDownloadFirmwarePage::OnPageChanging(wxWizardEvent& event)
{
    if (m_ready || !event.GetDirection())
    {
        event.Skip();
        return;
    }
    event.Veto();
    // "Try again": ignored while a request or a switch still runs.
    if (m_requestRunning || m_switching)
        return;
    startBar();
    m_bootLine->SetLabel(wxEmptyString);
    m_bootLine->SetFont(*wxNORMAL_FONT);
    m_bootImage->SetBitmap(m_okImage);
    m_bootImage->Hide();
    Layout();
    if (m_imageReady)
        switchToBootMode();
    else
    {
        m_downloadImage->Hide();
        startDownload();
    }
}

void FUWDownloadFirmwarePage::OnCancel(wxWizardEvent& event)
{
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}

void FUWDownloadFirmwarePage::OnOpenButton(wxCommandEvent&)
{
    if (m_requestRunning || m_switching)
        return;
    const wxString path = m_chooser(this);
    if (path.empty())
        return;
    m_downloadImage->SetBitmap(m_okImage);
    m_downloadImage->Show();
    // This line speaks of the choice of the file only. If the package is then refused,
    // unpackAndSwitch replaces the text and the icon and shows the manual panel again.
    m_downloadLine->SetLabel("Select firmware succeeded.");
    m_downloadLine->SetFont(boldFont());
    m_downloadLine->Show();
    m_manualPanel->Hide();
    startBar();
    Layout();
    unpackAndSwitch(path);
}

void FUWDownloadFirmwarePage::OnCopyToClipboardButton(wxCommandEvent&)
{
    if (wxTheClipboard->Open())
    {
        // The clipboard becomes the owner of the data object.
        wxTheClipboard->SetData(new wxTextDataObject(m_updater->GetLink().m_host));
        wxTheClipboard->Close();
    }
}
