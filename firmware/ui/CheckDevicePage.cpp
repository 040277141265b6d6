/*
 * Drives one device check as a chain of asynchronous steps: showing the page locks the wizard's
 * buttons and starts a mode switch, whose end starts the loader check, whose result event writes
 * the verdict and unlocks the buttons that fit it. A failed or timed-out switch goes through one
 * retry counter until the tries are used up. Clients run on the link's worker, while widgets,
 * counter and next step are handled on the window thread, so the listener calls repost themselves
 * there first.
 */
#include "firmware/ui/CheckDevicePage.h"

#include "comm/device/ModeSelectors.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/PageLoaderCheck.h"
#include "common/EventSupport.h"
#include "common/Logger.h"
#include "firmware/ui/WizardLinkLoan.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>

const int idCheckDeviceStatus = wxNewId();
const int idMessageStaticText = wxNewId();

namespace {
// The page's own note to itself that the mode switch was given up (posted from the worker).
wxDEFINE_EVENT(QUOR_EVT_CHECK_GIVEN_UP, wxThreadEvent);
} // namespace

wxBEGIN_EVENT_TABLE(CheckDevicePage, wxWizardPageSimple)
    EVT_QUOR(wxEVT_GENERAL, idCheckDeviceStatus, GeneralEvent, CheckDevicePage::OnCheckDevice)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, CheckDevicePage::OnPageShown)
    EVT_WIZARD_CANCEL(wxID_ANY, CheckDevicePage::OnCancel)
wxEND_EVENT_TABLE()

CheckDevicePage::CheckDevicePage(wxWizard* wizard, QuorDeviceControllerBase* controller)
    : wxWizardPageSimple(wizard), m_controller(controller), m_link(controller, OperationUnit::linksOwn())
{
    // By default clients run on the page's own link work; a replaced starter receives both the
    // mode selector and the loader check.
    m_starter = [this](CommunicationControllerClient* client) { m_link.run(client); };
    Bind(QUOR_EVT_CHECK_GIVEN_UP, &CheckDevicePage::OnGiveUp, this);

    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_status = new wxStaticText(this, idMessageStaticText, "Checking Firmware Version...");
    m_status->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    m_sizer->Add(m_status, 0, wxALL | wxEXPAND, 3);
    m_sizer->Add(5, 5);
    SetSizer(m_sizer);
    Layout();
}

CheckDevicePage::~CheckDevicePage()
{
    // Must come before the members go: a client still running holds this page as its listener.
    m_link.end();
}

// The navigation buttons belong to the wizard, not to this page, so they are looked up by id
// through the parent. Gives null when there is none, which callers test for.
wxWindow* CheckDevicePage::button(int id) const
{
    wxWindow* wizard = GetParent();
    return wizard ? wizard->FindWindow(id) : nullptr;
}

void CheckDevicePage::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    // With all three off, the user cannot leave while a client is talking to the ECU; OnGiveUp or
    // OnCheckDevice turns the fitting ones on again.
    for (int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL})
        if (wxWindow* b = button(id))
            b->Disable();
    SelectManMode();
}

void CheckDevicePage::SelectManMode()
{
    // The page is passed twice because it listens both for the selected mode and for the time-out.
    // The controller's present mode is read anew for each try.
    auto* selector = new DeviceModeSelector(this, this, m_controller->getCommunicationBase(),
                                            m_controller->getSupportedBaudrates(),
                                            m_controller->getDeviceMode(), ECUInfo::MODE_MAN, nullptr, false);
    m_starter(selector);
}

void CheckDevicePage::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    // The mode switch tells its end on the link's worker: the page, its device record and its next step
    // belong to the window thread.
    if (!wxThread::IsMain())
    {
        // The second call runs on the window thread, passes the test above and goes on with the
        // same mode.
        CallAfter([this, mode] { OnDeviceModeSelected(mode); });
        return;
    }
    // An answer in another mode counts as a failed try, just like a time-out, and uses up the same
    // counter.
    if (mode != ECUInfo::MODE_MAN)
    {
        retry();
        return;
    }
    // The controller's record follows the ECU before the next client starts. The check's answer
    // arrives in OnCheckDevice under idCheckDeviceStatus.
    m_controller->SetDeviceMode(ECUInfo::MODE_MAN);
    m_starter(new PageLoaderCheck(this, idCheckDeviceStatus));
}

void CheckDevicePage::OnTimeout()
{
    if (!wxThread::IsMain())
    {
        CallAfter(&CheckDevicePage::retry);
        return;
    }
    retry();
}

void CheckDevicePage::retry()
{
    // Counts failed tries, the first one included. With MaxRetries 3, failures one to three see 0,
    // 1 and 2 and start another switch; the fourth sees 3, gives up and logs 4 tries.
    const unsigned before = m_attempts++;
    if (before < MaxRetries)
    {
        SelectManMode();
        return;
    }
    LOG_HERE(wxString::Format("the ECU did not go into its menu mode after %u tries", before + 1));
    QueueEvent(new wxThreadEvent(QUOR_EVT_CHECK_GIVEN_UP));
}

void CheckDevicePage::OnGiveUp(wxThreadEvent&)
{
    // Next stays off, since no check has said yes; leaving the wizard is what remains.
    if (wxWindow* cancel = button(wxID_CANCEL))
        cancel->Enable();
}

void CheckDevicePage::addLine(const wxString& text, bool stretchBefore)
{
    // The spacer takes the free height, which pushes the line to the page's bottom.
    if (stretchBefore)
        m_sizer->AddStretchSpacer();
    m_sizer->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL | wxEXPAND, 3);
}

void CheckDevicePage::OnCheckDevice(GeneralEvent& event)
{
    const wxString result = event.GetString();
    // A loader answering from another boot state cannot rewrite the bootloader either: the page
    // reports it as not capable, so the user is never left without a button.
    const bool error = result == PageLoaderCheck::ResultError;
    if (error)
        LOG_HERE("the device answered from a boot state other than the page loader's");
    if (result == PageLoaderCheck::ResultOk)
    {
        m_status->SetLabel("Firmware is capable for bootloader upgrade: OK");
        m_status->SetForegroundColour(wxColour(0, 128, 64));
        addLine("Click Next to continue", true);
        for (int id : {wxID_FORWARD, wxID_CANCEL})
            if (wxWindow* b = button(id))
                b->Enable();
    }
    else if (result == PageLoaderCheck::ResultTimeout || error)
    {
        // No answer from the loader check is taken as a no, with the same text as an answer from
        // the wrong boot state.
        m_status->SetLabel("Firmware is capable for bootloader upgrade: NO");
        m_status->SetForegroundColour(wxColour(128, 0, 0));
        addLine("You have to download newer firmware via web tool\nand go back again.");
        addLine("Click Finish to exit", true);
        if (auto* cancel = dynamic_cast<wxButton*>(button(wxID_CANCEL)))
        {
            // Only the label changes: the button keeps wxID_CANCEL, so a click still goes through
            // OnCancel and gives the link back.
            cancel->SetLabel("Finish");
            cancel->Enable();
        }
    }
    else
        return;
    // The lines added above get their place only through a new layout.
    Layout();
}

void CheckDevicePage::OnCancel(wxWizardEvent& event)
{
    // The link is given back before the event travels on to the wizard's own cancel handler.
    WizardLinkLoan::giveBackFrom(this, m_controller);
    event.Skip();
}
