#include "firmware/ui/SessionPage.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "firmware/config/web/BootloaderWebUpdater.h"
#include "firmware/ui/ManualDownloadPanel.h"
#include "firmware/ui/WizardLinkLoan.h"
#include "web/WebHelper.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(SessionPage, ProgressWizardPage)
    EVT_QUOR(wxEVT_GENERAL, SessionPage::idWebUpdater, GeneralEvent, SessionPage::OnWebUpdater)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, SessionPage::OnPageShown)
    EVT_WIZARD_CANCEL(wxID_ANY, SessionPage::OnCancel)
    EVT_BUTTON(SessionPage::idOpen, SessionPage::OnOpenButton)
    EVT_BUTTON(SessionPage::idCopyUrl, SessionPage::OnCopyToClipboardButton)
wxEND_EVENT_TABLE()

SessionPage::SessionPage(wxWizard* wizard, QuorDeviceControllerBase* controller, wxString& bootloaderPath)
    : ProgressWizardPage(wizard), m_controller(controller), m_bootloaderPath(bootloaderPath),
      m_updater(
          std::make_unique<BootloaderWebUpdater>(this, DirHelper::GetPath(DH_WEBCACHE, true), idWebUpdater)),
      m_okImage(pageIcon("ul-ok-l.png")), m_errorImage(pageIcon("ul-error-l.png"))
{
    m_chooser = [](wxWindow* parent) -> wxString {
        wxFileDialog dialog(parent, wxFileSelectorPromptStr, DirHelper::GetPath(DH_PROGRAM, false),
                            wxEmptyString,
                            "Bootloader files (*.shex;*.lhex;*.uhex;*.vhex;*.hex;*.phex)|"
                            "*.shex;*.lhex;*.uhex;*.vhex;*.hex;*.phex|Any files (*.*)|*.*",
                            wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return wxString();
        // The whole path as chosen: a path typed into the chooser's location field leaves its directory
        // at the folder it opened on, and that folder joined to the name names a file that is not there.
        return dialog.GetPath();
    };

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Downloading progress");
    title->SetFont(boldFont(12));
    sizer->Add(title, 0, wxALL | wxEXPAND, 3);
    sizer->Add(10, 10);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    m_downloadImage = new wxStaticBitmap(this, wxID_ANY, m_okImage);
    m_downloadImage->Hide();
    grid->Add(m_downloadImage, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_downloadLine = new wxStaticText(this, wxID_ANY, "Downloading Bootloader");
    m_downloadLine->Hide();
    grid->Add(m_downloadLine, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const ManualDownloadPanel manual(this, idCopyUrl, idOpen, 0, 3);
    m_manualStatus = manual.status;
    m_urlLine = manual.url;
    m_fileLine = new wxStaticText(manual.panel, wxID_ANY, wxEmptyString);
    m_fileLine->Hide();
    manual.sizer->Add(m_fileLine, 0, wxALL | wxEXPAND, 3);
    m_manualPanel = manual.panel;
    grid->AddStretchSpacer();
    grid->Add(manual.panel, 1, wxALL | wxEXPAND, 5);

    auto* next =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* nextSizer = new wxBoxSizer(wxVERTICAL);
    auto* nextText =
        new wxStaticText(next, wxID_ANY, "Next step will upload bootloader.\nPlease don't turn off the ECU.",
                         wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    nextText->SetFont(boldFont(12));
    nextSizer->Add(nextText, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    next->SetSizer(nextSizer);
    next->Hide();
    m_nextPanel = next;
    grid->AddStretchSpacer();
    grid->Add(next, 1, wxALL | wxEXPAND, 5);

    auto* bad =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* badSizer = new wxBoxSizer(wxVERTICAL);
    m_badHeading = new wxStaticText(bad, wxID_ANY, wxEmptyString);
    m_badHeading->SetFont(boldFont(12));
    badSizer->Add(m_badHeading, 0, wxALL | wxEXPAND, 5);
    m_badDetails = new wxStaticText(bad, wxID_ANY, wxEmptyString);
    m_badDetails->Hide();
    badSizer->Add(m_badDetails, 0, wxALL | wxEXPAND, 5);
    bad->SetSizer(badSizer);
    bad->Hide();
    m_badPanel = bad;
    grid->AddStretchSpacer();
    grid->Add(bad, 0);
    m_hint = finishLayout(sizer, grid);
}

SessionPage::~SessionPage()
{
    // The job's destructor cancels a running request and waits for its worker; it goes before the
    // window it posts to.
    m_updater.reset();
}

void SessionPage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    enableButton(wxID_BACKWARD, false);
    enableButton(wxID_FORWARD, false);
    startBar();
    m_downloadLine->Show();
    Layout();
    // The refused request still runs (it fails at once without asking anyone), so the page offers the
    // address and "Open" as after any download that could not be made.
    const wxString insecure = BootloaderWebUpdater::InsecureServiceText();
    if (!insecure.empty())
        ErrorPresenter::get().showError("Bootloader service", insecure);
    m_updater->Request(wxVariantHash());
}

void SessionPage::OnWebUpdater(GeneralEvent& event)
{
    const int state = event.GetInt();
    LOG_HERE("bootloader request: " + m_updater->GetLink().m_host);
    LOG_HERE("bootloader answer: " + WebUpdates::GetResponseStatusText(state, event.GetString()));
    if (state == 0)
    {
        m_downloadLine->SetLabel("Downloading bootloader succeeded.");
        m_downloadLine->SetFont(boldFont());
        m_downloadImage->SetBitmap(m_okImage);
        m_downloadImage->Show();
        m_bootloaderPath = event.GetString();
        LOG_HERE("bootloader image: " + m_bootloaderPath);
        stopBar();
        showReady();
        return;
    }
    downloadFailed();
    if (state == WebUpdates::STATE_NO_RESPONSE || state == WebUpdates::STATE_CERTIFICATE_REFUSED ||
        state == WebUpdates::STATE_SETTING_REFUSED)
    {
        m_manualStatus->SetLabel(WebUpdates::GetResponseStatusText(state, event.GetString()));
        m_urlLine->SetLabel(m_updater->GetLink().m_host);
        m_manualPanel->Show();
        Layout();
        return;
    }
    m_badHeading->SetLabel("Bad response from the server.");
    m_badDetails->Hide();
    if (state == 3)
    {
        const wxString text = event.GetString();
        const int lineFeed = text.Find('\n');
        const wxString details = lineFeed == wxNOT_FOUND ? wxString() : text.Mid(lineFeed + 1);
        LOG_HERE("bootloader service says: " + details);
        m_badDetails->SetLabel(details);
        m_badDetails->Show();
    }
    m_badPanel->Show();
    m_hint->SetLabel("Click Finish to exit");
    m_hint->Show();
    Layout();
    labelButton(wxID_CANCEL, "Finish", true);
}

void SessionPage::downloadFailed()
{
    stopBar();
    m_downloadLine->SetLabel("Downloading bootloader failed.");
    m_downloadLine->SetFont(boldFont());
    m_downloadImage->SetBitmap(m_errorImage);
    m_downloadImage->Show();
}

void SessionPage::showReady()
{
    m_nextPanel->Show();
    m_hint->SetLabel("Click Next to continue");
    m_hint->Show();
    Layout();
    enableButton(wxID_FORWARD, true);
}

void SessionPage::OnOpenButton(wxCommandEvent&)
{
    const wxString path = m_chooser(this);
    if (path.empty())
        return;
    m_bootloaderPath = path;
    LOG_HERE("bootloader image chosen: " + path);
    m_fileLine->SetLabel("You have a valid bootloader.");
    m_fileLine->SetForegroundColour(wxColour(0, 128, 64));
    m_fileLine->Show();
    m_manualPanel->Layout();
    showReady();
}

void SessionPage::OnCopyToClipboardButton(wxCommandEvent&)
{
    const wxString url = m_updater->GetLink().m_host;
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(url));
        wxTheClipboard->Close();
    }
}

void SessionPage::OnCancel(wxWizardEvent& event)
{
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}
