#include "wizard/core/StateWizardPageBase.h"

#include "common/GeneralEvent.h"
#include "wizard/core/StateWizardBase.h"

wxIMPLEMENT_ABSTRACT_CLASS(StateWizardPageBase, wxPanel);

StateWizardPageBase::StateWizardPageBase(wxWindow* parent, StateWizardBase* wizard, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_wizard(wizard)
{
}

StateWizardPageBase::~StateWizardPageBase() = default;

void StateWizardPageBase::EndStep(const StateWizardStepResult& result)
{
    Report(0, result);
}

void StateWizardPageBase::EndWizard(const StateWizardStepResult& result)
{
    Report(1, result);
}

void StateWizardPageBase::SetState(long state)
{
    if (m_wizard)
        m_wizard->SetState(this, state);
}

void StateWizardPageBase::Report(int kind, const StateWizardStepResult& result)
{
    if (!m_wizard)
        return;
    // A step usually reports from inside its own handlers (or from OnStepEnter); posting lets the wizard
    // leave the step only after that call has returned.
    wxEvtHandler* handler = dynamic_cast<wxEvtHandler*>(m_wizard);
    if (auto* window = dynamic_cast<wxWindow*>(m_wizard))
        handler = window->GetEventHandler();
    if (handler)
    {
        GeneralEvent event(0);
        event.SetInt(kind);
        wxVariant value;
        value << result;
        event.SetVariant(value);
        handler->AddPendingEvent(event);
        return;
    }
    if (kind == 0)
        m_wizard->StepNext(result);
    else
        m_wizard->EndWizard(result);
}
