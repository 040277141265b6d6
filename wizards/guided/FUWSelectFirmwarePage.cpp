/*
 * Lets the user choose from the descriptions loaded earlier and passes the choice on through the
 * shared parameter hash. The selector panel is built anew on each showing, and its values are
 * collected when the page is left.
 */
#include "wizards/guided/FUWSelectFirmwarePage.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/Logger.h"
#include "firmware/ui/WizardLinkLoan.h"
#include "wizards/guided/FirmwareAndPatchSelectorPanel.h"

#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(FUWSelectFirmwarePage, wxWizardPageSimple)
    EVT_WIZARD_CANCEL(wxID_ANY, FUWSelectFirmwarePage::OnCancel)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, FUWSelectFirmwarePage::OnPageShown)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, FUWSelectFirmwarePage::OnPageChanging)
wxEND_EVENT_TABLE()

FUWSelectFirmwarePage::FUWSelectFirmwarePage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                                             FirmwaresAndPatchesDescs& descs, wxVariantHash& selectedParams)
    : wxWizardPageSimple(wizard), m_controller(controller), m_descs(descs), m_selectedParams(selectedParams)
{
}

// The selector is a child window, so wxWidgets deletes it with the page.
FUWSelectFirmwarePage::~FUWSelectFirmwarePage() = default;

void FUWSelectFirmwarePage::OnCancel(wxWizardEvent& event)
{
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}

void FUWSelectFirmwarePage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    if (wxWindow* back = GetParent()->FindWindow(wxID_BACKWARD))
        back->Disable();
    // The list is read only after every page exists, so the selector is built when the page shows.
    if (m_selector)
        m_selector->Destroy();
    // The old panel leaves its sizer when it is destroyed, and SetSizer below deletes that old
    // sizer, so a repeated visit leaves nothing behind.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_selector = new FirmwareAndPatchSelectorPanel(this, wxID_ANY, &m_descs);
    sizer->Add(m_selector, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

void FUWSelectFirmwarePage::OnPageChanging(wxWizardEvent& event)
{
    event.Skip();
    // No selector means the page was never shown; the parameters then stay as they were.
    if (!m_selector)
        return;
    // A patch chosen on an earlier visit must not outlive a "none" chosen now.
    m_selectedParams.clear();
    m_selector->getSelectedParams(m_selectedParams);
    // The selector may give no version; an empty text is logged then.
    const auto version = m_selectedParams.find("version");
    Logger::log(LOG_MESSAGE, version == m_selectedParams.end() ? wxString() : version->second.GetString());
}
