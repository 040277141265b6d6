// One page (step) of a step-list wizard: a panel that starts its work when entered, reports its end to
// the wizard and gives the result that counts when it is left.
#pragma once

#include "common/StateWizardStepResult.h"
#include "wizard/core/StateWizardPageDesc.h"

#include <wx/panel.h>

class StateWizardBase;

class StateWizardPageBase : public wxPanel
{
public:
    /// `wizard` may be null: such a page reports nothing. Pages pass their parent cast to the wizard, so
    /// only a child of the wizard's window has one.
    StateWizardPageBase(wxWindow* parent, StateWizardBase* wizard, wxWindowID id = wxID_ANY);
    ~StateWizardPageBase() override;

    /// The step is over. A wizard that is an event handler gets the result posted (GeneralEvent, int 0),
    /// so it moves on after the caller has returned; any other wizard steps on at once.
    virtual void EndStep(const StateWizardStepResult& result);
    /// The whole wizard is over (GeneralEvent int 1, or a direct call).
    virtual void EndWizard(const StateWizardStepResult& result);
    /// The step is shown; `previous` is what the step before stored (the empty result when none). A veto
    /// in the returned result refuses the change to this step; its state goes to the step list.
    virtual StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) = 0;
    /// The step is left; the result counts only when the step stored none itself. A veto keeps the step.
    virtual StateWizardStepResult OnStepLeave() = 0;
    virtual StateWizardPageDesc GetDesc() const = 0;
    /// Shows the state in the wizard's step list.
    virtual void SetState(long state);

    StateWizardBase* GetWizard() const { return m_wizard; }

private:
    void Report(int kind, const StateWizardStepResult& result);

protected:
    StateWizardBase* m_wizard;

    wxDECLARE_ABSTRACT_CLASS(StateWizardPageBase);
};
