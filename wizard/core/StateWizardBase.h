// The step-list wizard's logic: the ordered pages, the current one, the result stored for each step, the
// summary page and the finished state. The window that shows it (the second base of a dialog) provides
// the pure operations and fills in the step list, the sizers and the window.
#pragma once

#include "common/StateWizardStepResult.h"

#include <wx/string.h>

#include <map>
#include <vector>

class StateListViewBase;
class StateWizardPageBase;
class wxSizer;
class wxWindow;

class StateWizardBase
{
public:
    /// Style bit: a page that is left stays visible (the last page shown remains on screen).
    static constexpr long STWS_KEEP_PAGE_VISIBLE = 0x1;

    explicit StateWizardBase(long style = 0);
    virtual ~StateWizardBase();

    StateWizardBase(const StateWizardBase&) = delete;
    StateWizardBase& operator=(const StateWizardBase&) = delete;

    // Provided by the window.
    virtual void EnableNext(bool enable) = 0;
    virtual void StartAutoStepping(long seconds) = 0;
    /// Sizes the page area and enters the current page.
    virtual void Start() = 0;
    /// Shows the end (e.g. "Close") and marks the wizard finished (MarkFinished).
    virtual void SetFinished() = 0;
    virtual void UpdateCaption(int index) = 0;
    /// Places a page the wizard has just taken at `index` (the page array already holds it).
    virtual void DoInsertPage(unsigned int index, StateWizardPageBase* page) = 0;
    virtual void DoSetSummaryPage(StateWizardPageBase* page) = 0;

    /// Appends a page; false for a null page or one already taken.
    bool AddPage(StateWizardPageBase* page);
    /// Inserts a page at `index` (at the end when beyond); false for a null page or one already taken.
    bool InsertPage(unsigned int index, StateWizardPageBase* page);
    void SetSummaryPage(StateWizardPageBase* page);
    StateWizardPageBase* GetSummaryPage() const { return m_summaryPage; }

    /// Enters (`enter`) or leaves the page at `index`; false when a veto refuses it or there is no page.
    bool ShowPage(unsigned int index, bool enter);
    /// Stores `result` for the current step unless it is the empty result, leaves the step and enters the
    /// next one, or finishes after the last. False when the step could not be left or the wizard is done.
    bool StepNext(const StateWizardStepResult& result);
    /// Stores `result` for the current step, leaves it, enters no other step and finishes with the caption
    /// "Firmware upgrade: " and the caption of the result's state.
    void EndWizard(const StateWizardStepResult& result);

    StateWizardPageBase* GetPage(unsigned int index) const;
    /// -1 when the page is not one of the wizard's.
    int GetItemIdx(const StateWizardPageBase* page) const;
    /// Forwarded to the step list; false without one.
    bool SetState(unsigned int index, long state);
    /// -1 without a step list or row.
    long GetState(unsigned int index) const;
    unsigned int GetPageCount() const { return static_cast<unsigned int>(m_pages.size()); }
    StateWizardPageBase* GetSelectedPage() const { return GetPage(m_current); }
    int GetSelectedPageIdx() const { return static_cast<int>(m_current); }
    bool IsFinished() const { return m_finished; }
    void SetFinishedCaption(const wxString& caption) { m_finishedCaption = caption; }
    wxString GetFinishedCaption() const { return m_finishedCaption; }
    /// The result stored for a step, the empty result when none.
    StateWizardStepResult GetStoredResult(unsigned int index) const;
    /// The result stored for the step of that run-time class name, the empty result when none.
    StateWizardStepResult GetSummary(const wxString& className) const;
    long GetWizardStyle() const { return m_style; }

protected:
    void MarkFinished() { m_finished = true; }

    // Filled in by the window in its constructor; none is owned.
    StateListViewBase* m_stepList = nullptr;
    wxSizer* m_pageSizer = nullptr;
    wxSizer* m_mainSizer = nullptr;
    wxWindow* m_wizardWindow = nullptr;

private:
    /// Leaves a step; false when its leave result vetoes and `force` is not set.
    bool LeavePage(unsigned int index, bool force);
    void ShowSummaryInPageArea();
    void Relayout();

    long m_style;
    std::vector<StateWizardPageBase*> m_pages;
    unsigned int m_current = 0;
    std::map<unsigned int, StateWizardStepResult> m_results;
    StateWizardPageBase* m_summaryPage = nullptr;
    bool m_finished = false;
    wxString m_finishedCaption;
};
