/*
 * Builds the five wizard pages, links them in a row and settles the ECU link when the wizard ends.
 * The constructor hands the wizard's own m_fwDescs, m_selectedParams and m_firmwareFile to the
 * pages, so these members connect one page's work to the next. Cancel on the welcome page goes
 * through WizardLinkLoan. A finish acts only if setFirmwareUploaded(true) was called before it.
 */
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/QuorMessage.h"
#include "firmware/config/FirmwareStore.h"
#include "wizards/guided/FUWDownloadFirmwareListPage.h"
#include "wizards/guided/FUWDownloadFirmwarePage.h"
#include "wizards/guided/FUWSelectFirmwarePage.h"
#include "wizards/guided/FUWUploadFirmwarePage.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(FirmwareUpgradeWizard, wxWizard);

wxBEGIN_EVENT_TABLE(FUWWelcomePage, wxWizardPageSimple)
    EVT_WIZARD_CANCEL(wxID_ANY, FUWWelcomePage::OnCancel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(FirmwareUpgradeWizard, wxWizard)
    EVT_WIZARD_FINISHED(wxID_ANY, FirmwareUpgradeWizard::OnWizardFinished)
    EVT_WIZARD_HELP(wxID_ANY, FirmwareUpgradeWizard::OnWizardHelp)
wxEND_EVENT_TABLE()

FUWWelcomePage::FUWWelcomePage(wxWizard* wizard, QuorDeviceControllerBase* controller)
    : wxWizardPageSimple(wizard), m_controller(controller)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Welcome to the Firmware Upgrade Wizard");
    title->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    sizer->Add(title, 0, wxALL | wxEXPAND, 3);
    sizer->Add(5, 5);
    sizer->Add(new wxStaticText(
                   this, wxID_ANY,
                   PlainCatalogueText(QuorMessageHashHelper::GetQuorMsg("fuw_welcome_page", nullptr).m_html)),
               0, wxALL | wxEXPAND, 3);
    sizer->AddStretchSpacer();
    sizer->Add(new wxStaticText(this, wxID_ANY, "Click Next to continue..."), 0, wxALL | wxEXPAND, 3);
    SetSizer(sizer);
    Layout();
}

void FUWWelcomePage::OnCancel(wxWizardEvent& event)
{
    // The link is given back before the event is skipped on to further handlers, so it is settled
    // by the time they run.
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}

FirmwareUpgradeWizard::FirmwareUpgradeWizard(wxWindow* parent, QuorDeviceControllerBase* controller)
    : m_controller(controller), m_linkLoan(controller)
{
    // The controller is used here without a test, so this constructor needs a non-null one.
    const FirmwareInfo info = controller->getFirmwareInfo();
    FwDesc::Init(info.getBootType(), info.getSerialNumberAsLong());

    wxBitmap side;
    const wxString banner = DirHelper::GetPath(DH_ICONS, true) + "quordesk-banner-dlg.png";
    // The test for the file comes first because loading a missing picture would log an error.
    // Without a banner the bitmap stays invalid and the wizard has no side picture.
    if (wxFileName::FileExists(banner) && side.LoadFile(banner, wxBITMAP_TYPE_PNG))
        createBitmap(side);
    // The base was default-constructed, so the window exists only from here on. The pages take it
    // as their parent and must be built after this call.
    Create(parent, wxID_ANY, "Firmware Upgrade Wizard", side, wxDefaultPosition, wxCAPTION);

    m_pages[0] = new FUWWelcomePage(this, controller);
    m_pages[1] = new FUWDownloadFirmwareListPage(this, controller, m_fwDescs);
    m_pages[2] = new FUWSelectFirmwarePage(this, controller, m_fwDescs, m_selectedParams);
    m_pages[3] = new FUWDownloadFirmwarePage(this, controller, m_firmwareFile, m_selectedParams);
    m_pages[4] = new FUWUploadFirmwarePage(this, controller, m_firmwareFile);
    // With five pages i runs from 0 to 3 and links 0-1, 1-2, 2-3 and 3-4. The casts need every
    // page to derive from wxWizardPageSimple.
    for (unsigned i = 0; i + 1 < PageCount && m_pages[i + 1]; ++i)
        wxWizardPageSimple::Chain(static_cast<wxWizardPageSimple*>(m_pages[i]),
                                  static_cast<wxWizardPageSimple*>(m_pages[i + 1]));
    // Adding the first page is enough for wxWizard to size itself for the whole chain.
    GetPageAreaSizer()->Add(m_pages[0]);

    m_linkLoan.take();
}

FirmwareUpgradeWizard::~FirmwareUpgradeWizard() = default;

wxWizardPage* FirmwareUpgradeWizard::GetPage(unsigned index) const
{
    // The index is unsigned, so -1 becomes a huge value and also gives the welcome page. A wizard
    // made by the default constructor returns null.
    return index >= PageCount ? m_pages[0] : m_pages[index];
}

void FirmwareUpgradeWizard::createBitmap(wxBitmap& bitmap)
{
    // The title is drawn by the canvas layer once its fonts are installed; the picture is used as is.
    (void)bitmap;
}

void FirmwareUpgradeWizard::OnWizardFinished(wxWizardEvent& event)
{
    event.Skip();
    if (!m_firmwareUploaded || !m_controller)
        return;
    // The event is queued, so the parent handles it later from the event loop, not inside this
    // handler.
    if (wxWindow* parent = GetParent())
        wxQueueEvent(parent, new FirmwareUploadedEvent(0));
    // The loan is marked as settled first, because this handler restarts the controller itself and
    // the link may be given back only once.
    m_linkLoan.givenBack();
    m_controller->start(6);
}

void FirmwareUpgradeWizard::OnWizardHelp(wxWizardEvent&) {}
