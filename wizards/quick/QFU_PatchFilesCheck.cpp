#include "common/Descriptors.h"
#include "common/DeviceEvents.h"
#include "common/TextChars.h"
#include "wizard/core/StateWizardBase.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"

#include <wx/sizer.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(QFU_PatchFilesCheck, wxPanel);

QFU_PatchFilesCheck::QFU_PatchFilesCheck() : StateWizardPageBase(nullptr, nullptr) {}

QFU_PatchFilesCheck::QFU_PatchFilesCheck(wxWindow* parent, FirmwareDirector* director)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), m_firmwareDirector(director)
{
    createGUI();
}

QFU_PatchFilesCheck::~QFU_PatchFilesCheck()
{
    m_linkWait.Stop();
    if (m_connected)
    {
        DisconnectEvents();
        restoreBoxes();
    }
}

void QFU_PatchFilesCheck::restoreBoxes()
{
    m_firmwareDirector->m_showDialogs = m_savedShowDialogs;
    m_firmwareDirector->m_showLinkStopBox = m_savedShowLinkStopBox;
}

wxString QFU_PatchFilesCheck::withStopReason(const wxString& text) const
{
    const wxString reason = m_firmwareDirector ? m_firmwareDirector->getFailureReason() : wxString();
    return reason.empty() ? text : reason + " " + text;
}

void QFU_PatchFilesCheck::createGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Checking for firmware patches. Please wait..."), 0, wxALL,
               3);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(250, 15), wxGA_HORIZONTAL);
    sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    m_statusText = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_statusText, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

StateWizardPageDesc QFU_PatchFilesCheck::GetDesc() const
{
    return StateWizardPageDesc("Checking for firmware patches", "Fw patch check", 1);
}

StateWizardStepResult QFU_PatchFilesCheck::OnStepEnter(const StateWizardStepResult&)
{
    if (m_wizard)
        m_wizard->EnableNext(false);
    if (!m_firmwareDirector)
    {
        giveUp("No firmware director: patches unknown.");
        return StateWizardStepResult(4, "patches unknown");
    }
    m_savedShowDialogs = m_firmwareDirector->m_showDialogs;
    m_savedShowLinkStopBox = m_firmwareDirector->m_showLinkStopBox;
    m_firmwareDirector->m_showDialogs = false;
    // The page tells why the check stopped; the user can close the wizard meanwhile and is asked.
    m_firmwareDirector->m_showLinkStopBox = false;
    ConnectEvents();
    m_firmwareDirector->checkFirmwarePatches();
    return StateWizardStepResult(2);
}

StateWizardStepResult QFU_PatchFilesCheck::OnStepLeave()
{
    return StateWizardStepResult(3);
}

void QFU_PatchFilesCheck::ConnectEvents()
{
    m_firmwareDirector->AddEvtHandler(this);
    Bind(wxEVT_FIRMWARE_VERIFY, &QFU_PatchFilesCheck::OnFirmwareVerifyEvent, this, 0, 6);
    m_connected = true;
}

void QFU_PatchFilesCheck::DisconnectEvents()
{
    Unbind(wxEVT_FIRMWARE_VERIFY, &QFU_PatchFilesCheck::OnFirmwareVerifyEvent, this, 0, 6);
    m_firmwareDirector->RemoveEvtHandler(this);
    m_connected = false;
}

wxString QFU_PatchFilesCheck::PatchLine(const wxString& name)
{
    PatchDesc patch;
    if (!patch.ParseFileNameStr(name))
        return wxString();
    return wxString(patch.m_airFactor ? "Air Patch: " : "Coolant Patch: ") +
           TextChars::fromUtf8(patch.m_celsius ? "C\xC2\xB0" : "F\xC2\xB0") + ", " + patch.m_kind + ", " +
           "RRef = " + patch.m_rref + ", " + "ARef = " + patch.m_aref;
}

void QFU_PatchFilesCheck::giveUp(const wxString& text)
{
    if (m_connected)
        DisconnectEvents();
    if (m_firmwareDirector)
        restoreBoxes();
    // Wrapped at its spaces to the page's width, and the page made tall enough: a reason longer than the
    // page is wide was cut where the page ended.
    m_statusText->SetLabel(text);
    m_statusText->Wrap(std::max(m_gauge->GetSize().x, GetClientSize().x - FromDIP(10)));
    Layout();
    GetSizer()->SetSizeHints(this);
    if (wxWindow* parent = GetParent())
        parent->Layout();
    if (m_wizard)
        m_wizard->EnableNext(true);
    m_done = true;
    SetState(4);
    // The patches stay unknown; the step is not a failure, the user's own choice of patches counts.
    endWhenLinked(StateWizardStepResult(4, "patches unknown\n" + text));
}

void QFU_PatchFilesCheck::endWhenLinked(const StateWizardStepResult& result)
{
    if (!m_firmwareDirector)
    {
        EndStep(result);
        return;
    }
    // The director hands the link back to detection right after its last notice: the next steps save the
    // configuration and flash, and need the ECU connected again first.
    m_pendingEnd = result;
    m_linkWait.start(m_firmwareDirector, m_linkBoundMs, [this](bool connected) {
        StateWizardStepResult end = m_pendingEnd;
        if (!connected)
        {
            end.m_state = 4;
            end.m_message += "\nThe ECU did not connect again.";
        }
        EndStep(end);
    });
}

void QFU_PatchFilesCheck::OnFirmwareVerifyEvent(FirmwareVerifyEvent& event)
{
    if (m_done)
        return;
    const wxString text = event.GetMessage();
    if (!text.empty())
        m_patchNames.insert(text);
    const unsigned total = unsigned(event.GetPageCount());
    switch (event.GetId())
    {
    case FirmwareVerifyEvent::PAGE_VERIFIED:
    case FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED:
        if (total > 0)
            m_gauge->SetValue(int(unsigned(event.GetPageIndex()) * 100u / total));
        break;
    case FirmwareVerifyEvent::FAILED:
        // The director's reason says what ended the check (the ECU did not answer in time, or refused a
        // page): one line, the same on the screen and to a screen reader.
        giveUp(withStopReason("Could not obtain patches."));
        break;
    case FirmwareVerifyEvent::DISCONNECTED: {
        // The director ends the check with this notice whatever the link did: a lost device, or one that
        // did not answer in time. Its reason says which.
        const wxString why = m_firmwareDirector->getFailureReason();
        giveUp((why.empty() ? wxString("Device disconnected.") : why) + " Could not obtain patches.");
        break;
    }
    case FirmwareVerifyEvent::SUCCEEDED: {
        DisconnectEvents();
        m_done = true;
        m_gauge->SetValue(100);
        wxString message;
        wxVariantHash values;
        if (m_patchNames.empty())
            message = "Firmware is not patched";
        else
        {
            wxArrayString found;
            for (const wxString& name : m_patchNames)
            {
                const wxString line = PatchLine(name);
                if (line.empty())
                    continue;
                found.Add(name);
                message += line + "\n";
            }
            if (!message.empty())
                message.RemoveLast();
            values["foundPatches"] = found;
        }
        if (m_wizard)
            m_wizard->EnableNext(true);
        m_statusText->SetLabel(message);
        Layout();
        GetSizer()->SetSizeHints(this);
        restoreBoxes();
        endWhenLinked(StateWizardStepResult(3, message, false, values));
        break;
    }
    default:
        break;
    }
}
