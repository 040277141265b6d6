/*
 * Asks the firmware service for the list of firmwares and patches when the page is shown, and
 * fills the descriptions object it was given by reference. The updater answers with a general
 * event, and its number sorts it into success or failure. Success parses the event's text; failure
 * shows the reason and the address and offers to open a saved file, which goes through the same
 * loadList. Next stays off until a loaded list holds at least one firmware.
 */
#include "wizards/guided/FUWDownloadFirmwareListPage.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "firmware/config/web/FirmwareWebUpdater.h"
#include "firmware/ui/ManualDownloadPanel.h"
#include "firmware/ui/WizardLinkLoan.h"
#include "web/WebHelper.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// The ids must stand above the event table: statics of one source file are initialised in order,
// and the table takes the id values when it is built.
const int idDownloadFirmwareListFLP = wxNewId();
const int idCopyToClipboardButtonFLP = wxNewId();
const int idBrowseButtonFLP = wxNewId();

wxBEGIN_EVENT_TABLE(FUWDownloadFirmwareListPage, ProgressWizardPage)
    EVT_QUOR(wxEVT_GENERAL, idDownloadFirmwareListFLP, GeneralEvent,
             FUWDownloadFirmwareListPage::OnDownloadFirmwareList)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, FUWDownloadFirmwareListPage::OnPageShown)
    EVT_WIZARD_CANCEL(wxID_ANY, FUWDownloadFirmwareListPage::OnCancel)
    EVT_BUTTON(idBrowseButtonFLP, FUWDownloadFirmwareListPage::OnOpenButton)
    EVT_BUTTON(idCopyToClipboardButtonFLP, FUWDownloadFirmwareListPage::OnCopyToClipboardButton)
wxEND_EVENT_TABLE()

FUWDownloadFirmwareListPage::FUWDownloadFirmwareListPage(wxWizard* wizard,
                                                         QuorDeviceControllerBase* controller,
                                                         FirmwaresAndPatchesDescs& descs)
    : ProgressWizardPage(wizard), m_controller(controller), m_descs(descs),
      m_updater(std::make_unique<FirmwareWebUpdater>(this, DirHelper::GetPath(DH_WEBCACHE, true))),
      m_okImage(pageIcon("ul-ok-l.png")), m_errorImage(pageIcon("ul-error-l.png"))
{
    m_chooser = &ManualDownloadPanel::chooseFetchedFile;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Downloading progress");
    title->SetFont(boldFont(12));
    sizer->Add(title, 0, wxALL | wxEXPAND, 3);
    sizer->Add(10, 10);

    // Three rows of icon and text. A hidden window keeps its cell, so the order of the Add calls
    // decides which icon stands beside which line; the spacer takes the icon cell in the manual
    // panel's row.
    auto* grid = new wxFlexGridSizer(3, 2, 6, 6);
    grid->AddGrowableCol(1);
    m_listImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_listImage->Hide();
    grid->Add(m_listImage, 0, wxEXPAND);
    m_listLine = new wxStaticText(this, wxID_ANY, "Downloading available firmwares and patches");
    grid->Add(m_listLine, 0, wxALL | wxEXPAND, 3);
    m_checkImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_checkImage->Hide();
    grid->Add(m_checkImage, 0, wxEXPAND);
    m_checkLine = new wxStaticText(this, wxID_ANY, "Checking available firmwares and patches");
    m_checkLine->Hide();
    grid->Add(m_checkLine, 0, wxALL | wxEXPAND, 3);

    // The local object just hands over pointers to its windows; the page goes on using them after
    // the constructor has ended.
    const ManualDownloadPanel manual(this, idCopyToClipboardButtonFLP, idBrowseButtonFLP, 1, 5);
    m_stateLine = manual.status;
    m_urlLine = manual.url;
    m_manualPanel = manual.panel;
    grid->AddStretchSpacer();
    grid->Add(manual.panel, 0, wxALL | wxEXPAND, 5);
    m_hint = finishLayout(sizer, grid);
}

FUWDownloadFirmwareListPage::~FUWDownloadFirmwareListPage()
{
    // The job cancels a running request and waits for its worker before the page it posts to goes.
    m_updater.reset();
}

// Reads the link the updater holds at the moment of the call, so the address shown after a failure
// and the one copied by the button are built the same way.
wxString FUWDownloadFirmwareListPage::GetManualUrl() const
{
    return m_updater->GetLink().m_host + "&file";
}

void FUWDownloadFirmwareListPage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    enableButton(wxID_BACKWARD, false);
    enableButton(wxID_FORWARD, false);
    startBar();
    // The refused request still runs (it fails at once without asking anyone), so the page offers to open
    // a saved file as after any failed download.
    const wxString problem = FirmwareWebUpdater::ServiceProblemText();
    if (!problem.empty())
        ErrorPresenter::get().showError("Firmware service", problem);
    // The list request needs no parameters, hence the empty hash. Its outcome arrives as an event
    // with this id, in OnDownloadFirmwareList.
    m_updater->Request(wxVariantHash(), idDownloadFirmwareListFLP, FirmwareWebUpdater::CMD_LIST);
}

// Skipping without a veto lets the wizard go on closing. A request still running is not stopped
// here but by the destructor.
void FUWDownloadFirmwareListPage::OnCancel(wxWizardEvent& event)
{
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}

// With 0 the event's string is the list itself. With another number, number and string together
// give the status text shown to the user.
void FUWDownloadFirmwareListPage::OnDownloadFirmwareList(GeneralEvent& event)
{
    if (event.GetInt() == 0)
        OnDownloadSucceeded(event);
    else
        OnDownloadFailed(event);
}

// A loader error is logged and not returned: the callers judge by the number of firmwares held
// afterwards. Patches do not count, so a list with two patches and no firmware gives 0 and is
// shown as "No firmware is available."
size_t FUWDownloadFirmwareListPage::loadList(const std::string& json)
{
    // The list replaces what an earlier answer or file brought: a second load never doubles the choices.
    m_descs.Clear();
    wxString why;
    if (!FirmwareDescJSONLoader::loadUtf8(json, m_descs, &why))
        Logger::log(LOG_ERROR, "Firmware list not read: " + why);
    return m_descs.m_firmwares.size();
}

void FUWDownloadFirmwareListPage::OnDownloadSucceeded(GeneralEvent& event)
{
    m_listLine->SetLabel("Downloading list of available firmwares succeeded.");
    m_listLine->SetFont(boldFont());
    m_listImage->SetBitmap(m_okImage);
    m_listImage->Show();
    m_checkLine->Show();
    // The text must outlive its UTF-8 form, which may point into it.
    const wxString answer = event.GetString();
    const wxScopedCharBuffer text = answer.utf8_str();
    // The length is in bytes, not characters: an "é" is one character of the answer but two bytes
    // here.
    const size_t count = loadList(std::string(text.data(), text.length()));
    stopBar();
    m_checkLine->SetFont(boldFont());
    if (count > 0)
    {
        m_checkLine->SetLabel("Checking firmware list succeeded.");
        m_checkImage->SetBitmap(m_okImage);
        m_checkImage->Show();
        m_hint->SetLabel("Click Next to continue");
        m_hint->Show();
        enableButton(wxID_FORWARD, true);
    }
    else
    {
        m_checkLine->SetLabel("No firmware is available.");
        m_checkImage->SetBitmap(m_errorImage);
        m_checkImage->Show();
        m_hint->SetLabel("Click Finish");
        m_hint->Show();
        // Next is still off, so the Cancel button becomes the way out under the name "Finish". It
        // keeps its id, so pressing it still runs OnCancel and gives the link back.
        labelButton(wxID_CANCEL, "Finish", true);
    }
    Layout();
}

// Next stays off, and the manual panel is the way to go on: a saved list opened there can still
// turn it on.
void FUWDownloadFirmwareListPage::OnDownloadFailed(GeneralEvent& event)
{
    stopBar();
    m_listLine->SetLabel("Downloading list of available firmwares failed.");
    m_listLine->SetFont(boldFont());
    m_listImage->SetBitmap(m_errorImage);
    m_listImage->Show();
    m_stateLine->SetLabel(WebUpdates::GetResponseStatusText(event.GetInt(), event.GetString()));
    m_urlLine->SetLabel(GetManualUrl());
    m_manualPanel->Show();
    Layout();
}

void FUWDownloadFirmwareListPage::OnCopyToClipboardButton(wxCommandEvent&)
{
    if (wxTheClipboard->Open())
    {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(GetManualUrl()));
        wxTheClipboard->Close();
    }
}

void FUWDownloadFirmwareListPage::OnOpenButton(wxCommandEvent&)
{
    const wxString path = m_chooser(this);
    if (path.empty())
        return;
    std::string bytes;
    wxString why;
    // The file is read completely before anything on the page or in the descriptions changes, so a
    // file that is too long or unreadable leaves the panel open for another try.
    if (!FirmwareDescJSONLoader::readListFile(path, MAX_SAVED_LIST_BYTES, bytes, why))
    {
        // Nothing already listed is lost: the descriptions stay as they were.
        Logger::log(LOG_ERROR, "Firmware list " + path + " not opened: " + why);
        m_stateLine->SetLabel(why);
        m_manualPanel->Layout();
        Layout();
        return;
    }
    m_manualPanel->Hide();
    const size_t count = loadList(bytes);
    m_checkLine->SetFont(boldFont());
    m_checkLine->Show();
    m_hint->Show();
    if (count > 0)
    {
        m_checkLine->SetLabel("Opening and Checking firmware list succeeded.");
        m_checkImage->SetBitmap(m_okImage);
        m_checkImage->Show();
        m_hint->SetLabel("Click Next to continue");
        enableButton(wxID_FORWARD, true);
        // An empty list opened before may have renamed this button to "Finish"; now that Next
        // works it is "Cancel" again.
        labelButton(wxID_CANCEL, "Cancel", true);
    }
    else
    {
        m_checkLine->SetLabel("No firmware is available.");
        m_checkImage->SetBitmap(m_errorImage);
        m_checkImage->Show();
        m_hint->SetLabel("Click Finish");
        labelButton(wxID_CANCEL, "Finish", true);
        // loadList has already dropped the earlier descriptions, so Next must not stay on because
        // of them. The panel comes back so that another file can be opened.
        enableButton(wxID_FORWARD, false);
        m_manualPanel->Show();
    }
    Layout();
}
