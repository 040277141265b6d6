#include "wizard/core/StateWizardBase.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardPageBase.h"

#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

StateWizardBase::StateWizardBase(long style) : m_style(style) {}

StateWizardBase::~StateWizardBase() = default;

void StateWizardBase::AddPage(StateWizardPageBase* page)
{
    InsertPage(GetPageCount(), page);
}

void StateWizardBase::InsertPage(unsigned int index, StateWizardPageBase* page)
{
    DoInsertPage(index, page);
}

StateWizardPageBase* StateWizardBase::GetPage(unsigned int index)
{
    return index < GetPageCount() ? m_pages[index] : nullptr;
}

StateWizardPageBase* StateWizardBase::GetPage(const wxString& name)
{
    for (StateWizardPageBase* page : m_pages)
        if (page->GetClassInfo()->GetClassName() == name)
            return page;
    return nullptr;
}

int StateWizardBase::GetItemIdx(StateWizardPageBase* page)
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return int(i);
    return -1;
}

void StateWizardBase::SetState(StateWizardPageBase* page, long state)
{
    // A page that is not ours passes -1, which the list refuses as out of range.
    SetState(unsigned(GetItemIdx(page)), state);
}

int StateWizardBase::GetState(StateWizardPageBase* page)
{
    return GetState(unsigned(GetItemIdx(page)));
}

void StateWizardBase::SetState(unsigned int index, long state)
{
    if (m_listView)
        m_listView->SetState(index, int(state));
}

int StateWizardBase::GetState(unsigned int index)
{
    return m_listView ? m_listView->GetState(index) : -1;
}

unsigned int StateWizardBase::GetPageCount()
{
    return unsigned(m_pages.size());
}

StateWizardPageBase* StateWizardBase::GetSelectedPage()
{
    if (unsigned(m_currentSelectedPage) < GetPageCount())
        return m_pages[size_t(m_currentSelectedPage)];
    Logger::logf(LOG_ERROR, "m_currentSelectedPage(=%i) is wrong! pages count=%i", m_currentSelectedPage,
                 int(GetPageCount()));
    return nullptr;
}

int StateWizardBase::GetSelectedPageIdx()
{
    return m_currentSelectedPage;
}

bool StateWizardBase::IsFinished()
{
    return m_finished;
}

void StateWizardBase::SetSummaryPage(StateWizardPageBase* page)
{
    DoSetSummaryPage(page);
    m_summaryPage = page;
}

void StateWizardBase::SetFinishedCaption(const wxString& caption)
{
    m_finishedCaption = caption;
}

const StateWizardStepResult& StateWizardBase::GetSummary(const wxString& name)
{
    for (const auto& [index, result] : m_results)
    {
        StateWizardPageBase* page = GetPage(unsigned(index));
        if (page && page->GetClassInfo()->GetClassName() == name)
            return result;
    }
    return DefaultStateWizardStepResult;
}

const StateWizardStepResult& StateWizardBase::GetSummary(int index)
{
    const auto found = m_results.find(index);
    return found == m_results.end() ? DefaultStateWizardStepResult : found->second;
}

void StateWizardBase::moveSummaryIntoPageArea()
{
    if (!m_summaryPage || !m_pageSizer)
        return;
    // Asked of the page area alone: the main sizer's detach would also find it there.
    if (!m_pageSizer->GetItem(m_summaryPage))
    {
        if (m_mainSizer)
            m_mainSizer->Detach(m_summaryPage);
        m_pageSizer->Add(m_summaryPage, 0, 0, 0);
    }
    m_summaryPage->Show();
}

bool StateWizardBase::ShowPage(unsigned int index, bool show)
{
    StateWizardPageBase* page = GetPage(index);
    if (!page)
        return false;

    StateWizardStepResult res = show ? page->OnStepEnter(GetSummary(int(index) - 1)) : page->OnStepLeave();
    if (res.m_flag)
        return false;
    if (!show && !m_results.count(int(index)))
        m_results[int(index)] = res;
    const auto stored = m_results.find(int(index));
    if (stored != m_results.end())
        res = stored->second;

    if ((m_style & STWS_KEEP_PAGE_VISIBLE) && isOnLastPage())
        show = true;
    if (m_pageSizer)
        m_pageSizer->Show(page, show, false);
    else
        page->Show(show);
    SetState(index, res.m_state);
    if (isOnLastPage() && m_summaryPage)
        moveSummaryIntoPageArea();
    if (m_mainSizer)
        m_mainSizer->Layout();

    if (show)
    {
        UpdateCaption(int(index));
        if (m_mainSizer && m_window)
            m_mainSizer->Fit(m_window);
    }
    else
    {
        if (m_window)
        {
            StateWizardPageEvent event(m_window->GetId(), wxEVT_STATEWIZARD_PAGE_CHANGED);
            event.SetResult(res);
            event.SetPage(page);
            m_window->GetEventHandler()->AddPendingEvent(event);
        }
        if (isOnLastPage() && m_mainSizer && m_window)
            m_mainSizer->Fit(m_window);
    }
    // Only keeps a grown window inside the display; no direction, so it is not re-centred.
    if (m_window)
        m_window->Centre(wxCENTRE_ON_SCREEN);
    return true;
}

bool StateWizardBase::StepNext(const StateWizardStepResult& result)
{
    const int index = m_currentSelectedPage;
    if (result != DefaultStateWizardStepResult)
        m_results[index] = result;
    if (!ShowPage(unsigned(index), false))
    {
        // The page refused to be left; a later attempt starts afresh.
        m_results.erase(index);
        return false;
    }
    if (isOnLastPage())
        SetFinished();
    const int next = m_currentSelectedPage + 1;
    if (unsigned(next) >= GetPageCount())
        return false;
    if (!ShowPage(unsigned(next), true))
        return false;
    m_currentSelectedPage = next;
    return true;
}

void StateWizardBase::EndWizard(const StateWizardStepResult& result)
{
    m_results[m_currentSelectedPage] = result;
    ShowPage(unsigned(m_currentSelectedPage), false);
    if (m_summaryPage)
    {
        moveSummaryIntoPageArea();
        if (m_mainSizer)
        {
            m_mainSizer->Layout();
            if (m_window)
                m_mainSizer->Fit(m_window);
        }
    }
    EnableNext(true);
    SetFinishedCaption("Firmware upgrade: " + m_stateDescs[result.m_state].m_name);
    SetFinished();
}
