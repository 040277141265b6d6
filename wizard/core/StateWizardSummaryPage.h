// The page that sums up a run of a step-list wizard: a bold title and the state icon with the result's
// message for every page that is left, in the order they are left.
#pragma once

#include "wizard/core/StateListViewBase.h"
#include "wizard/core/StateWizardPageBase.h"

class StateWizardPageEvent;
class wxGridBagSizer;

class StateWizardSummaryPage : public StateWizardPageBase
{
public:
    /// `parent` must be the wizard's host window: the page listens there for pages that are left.
    StateWizardSummaryPage(wxWindow* parent, const Int2StateListViewItemTypeDesc& descs);
    ~StateWizardSummaryPage() override;

    /// Used as a step, it passes straight on to the next one.
    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardStepResult OnStepLeave() override;
    StateWizardPageDesc GetDesc() const override;

    void OnPageChanged(StateWizardPageEvent& event);
    void AddLine(StateWizardPageBase* page, const StateWizardStepResult& result);

    wxGridBagSizer* GetGrid() const { return m_grid; }

private:
    wxGridBagSizer* m_grid = nullptr;
    Int2StateListViewItemTypeDesc m_stateDescs;
    int m_nextRow = 0;
    wxWindow* m_host;
};
