#include "wizard/core/StateWizardBase.h"

#include "common/EditorEvents.h"
#include "wizard/core/StateListViewBase.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardPageBase.h"

#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>

StateWizardBase::StateWizardBase(long style) : m_style(style) {}

StateWizardBase::~StateWizardBase() = default;

bool StateWizardBase::AddPage(StateWizardPageBase* page)
{
    return InsertPage(GetPageCount(), page);
}

bool StateWizardBase::InsertPage(unsigned int index, StateWizardPageBase* page)
{
    if (!page || GetItemIdx(page) >= 0)
        return false;
    index = std::min(index, GetPageCount());
    m_pages.insert(m_pages.begin() + index, page);
    // Stored results and the current step follow their pages.
    std::map<unsigned int, StateWizardStepResult> moved;
    for (const auto& entry : m_results)
        moved.emplace(entry.first >= index ? entry.first + 1 : entry.first, entry.second);
    m_results.swap(moved);
    if (GetPageCount() > 1 && m_current >= index)
        ++m_current;
    DoInsertPage(index, page);
    return true;
}

void StateWizardBase::SetSummaryPage(StateWizardPageBase* page)
{
    m_summaryPage = page;
    if (page)
        DoSetSummaryPage(page);
}

bool StateWizardBase::ShowPage(unsigned int index, bool enter)
{
    StateWizardPageBase* page = GetPage(index);
    if (!page)
        return false;
    if (enter)
    {
        const StateWizardStepResult previous =
            index > 0 ? GetStoredResult(index - 1) : DefaultStateWizardStepResult;
        const StateWizardStepResult entered = page->OnStepEnter(previous);
        if (entered.m_flag)
            return false;
        m_current = index;
        page->Show();
        SetState(index, entered.m_state);
        UpdateCaption(static_cast<int>(index));
        Relayout();
        return true;
    }

    return LeavePage(index, false);
}

bool StateWizardBase::LeavePage(unsigned int index, bool force)
{
    StateWizardPageBase* page = GetPage(index);
    const StateWizardStepResult left = page->OnStepLeave();
    const auto stored = m_results.find(index);
    if (left.m_flag && !force)
    {
        if (stored != m_results.end())
            m_results.erase(stored);
        return false;
    }
    if (stored == m_results.end() && !left.m_flag && left != DefaultStateWizardStepResult)
        m_results[index] = left;
    const StateWizardStepResult result = GetStoredResult(index);

    if (!(m_style & STWS_KEEP_PAGE_VISIBLE))
        page->Hide();
    if (result.m_state >= 0)
        SetState(index, result.m_state);
    if (m_wizardWindow)
    {
        StateWizardPageEvent event(0);
        event.SetPage(page);
        event.SetResult(result);
        m_wizardWindow->GetEventHandler()->AddPendingEvent(event);
    }
    if (m_summaryPage)
        m_summaryPage->AddSummaryLine(page, result);
    if (index + 1 >= GetPageCount())
        ShowSummaryInPageArea();
    Relayout();
    return true;
}

bool StateWizardBase::StepNext(const StateWizardStepResult& result)
{
    if (m_finished || m_pages.empty())
        return false;
    const unsigned int index = m_current;
    if (result != DefaultStateWizardStepResult)
        m_results[index] = result;
    if (!ShowPage(index, false))
        return false;
    if (index + 1 >= GetPageCount())
    {
        SetFinished();
        return true;
    }
    return ShowPage(index + 1, true);
}

void StateWizardBase::EndWizard(const StateWizardStepResult& result)
{
    if (m_finished)
        return;
    if (!m_pages.empty())
    {
        m_results[m_current] = result;
        // The wizard ends whatever the step would like: a veto here would leave it half-finished.
        LeavePage(m_current, true);
    }
    ShowSummaryInPageArea();
    EnableNext(true);
    const Int2StateListViewItemTypeDesc& looks = m_stepList && !m_stepList->m_itemTypes.empty()
                                                     ? m_stepList->m_itemTypes
                                                     : StateWizardDescHelper::GetDefaultStates();
    m_finishedCaption = "Firmware upgrade: " + StateWizardDescHelper::GetStateCaption(looks, result.m_state);
    SetFinished();
    Relayout();
}

StateWizardPageBase* StateWizardBase::GetPage(unsigned int index) const
{
    return index < m_pages.size() ? m_pages[index] : nullptr;
}

int StateWizardBase::GetItemIdx(const StateWizardPageBase* page) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

bool StateWizardBase::SetState(unsigned int index, long state)
{
    return m_stepList && m_stepList->SetState(index, static_cast<int>(state));
}

long StateWizardBase::GetState(unsigned int index) const
{
    return m_stepList ? m_stepList->GetState(index) : -1;
}

StateWizardStepResult StateWizardBase::GetStoredResult(unsigned int index) const
{
    const auto found = m_results.find(index);
    return found == m_results.end() ? DefaultStateWizardStepResult : found->second;
}

StateWizardStepResult StateWizardBase::GetSummary(const wxString& className) const
{
    for (unsigned int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i]->GetClassInfo() && m_pages[i]->GetClassInfo()->GetClassName() == className)
            return GetStoredResult(i);
    return DefaultStateWizardStepResult;
}

void StateWizardBase::ShowSummaryInPageArea()
{
    if (!m_summaryPage || !m_pageSizer)
        return;
    if (!m_pageSizer->GetItem(m_summaryPage))
    {
        if (m_mainSizer)
            m_mainSizer->Detach(m_summaryPage);
        m_pageSizer->Add(m_summaryPage, 0, wxEXPAND);
    }
    m_summaryPage->Show();
}

void StateWizardBase::Relayout()
{
    if (!m_mainSizer)
        return;
    m_mainSizer->Layout();
    if (m_wizardWindow)
        m_mainSizer->Fit(m_wizardWindow);
}
