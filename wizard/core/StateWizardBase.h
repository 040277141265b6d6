// The step-list wizard's logic: the ordered pages, the current one, the result stored for each step, the
// summary page and the finished state. The window that shows it (the second base of a dialog) provides
// the pure operations, inserts the pages and fills in the step list, the sizers and the window.
#pragma once

#include "common/StateWizardStepResult.h"
#include "wizard/core/StateListViewBase.h"

#include <wx/string.h>

#include <map>
#include <vector>

class StateWizardPageBase;
class wxSizer;
class wxWindow;

class StateWizardBase
{
public:
    /// Style bit: the last page stays on screen when it is left.
    static constexpr long STWS_KEEP_PAGE_VISIBLE = 0x1;

    explicit StateWizardBase(long style = 0);
    virtual ~StateWizardBase();

    StateWizardBase(const StateWizardBase&) = delete;
    StateWizardBase& operator=(const StateWizardBase&) = delete;

    // Provided by the window.
    virtual void EnableNext(bool enable) = 0;
    /// Counts down `seconds`, then steps on as a plain "Next" would.
    virtual void StartAutoStepping(long seconds) = 0;
    /// Sizes the page area and shows the current page.
    virtual void Start() = 0;
    /// Turns "Next" into "Close" and sets m_finished.
    virtual void SetFinished() = 0;
    virtual void UpdateCaption(int index) = 0;

    /// Ends the whole wizard at the current page with `result`.
    virtual void EndWizard(const StateWizardStepResult& result);
    virtual void AddPage(StateWizardPageBase* page);
    /// The work of insertion is the window's (DoInsertPage).
    virtual void InsertPage(unsigned int index, StateWizardPageBase* page);
    /// Null when `index` is not below the page count.
    virtual StateWizardPageBase* GetPage(unsigned int index);
    /// The first page whose run-time class name is `name`, null when none.
    virtual StateWizardPageBase* GetPage(const wxString& name);
    /// -1 when the page is not one of the wizard's.
    virtual int GetItemIdx(StateWizardPageBase* page);
    virtual void SetState(StateWizardPageBase* page, long state);
    virtual int GetState(StateWizardPageBase* page);
    virtual void SetState(unsigned int index, long state);
    /// -1 for an index the step list does not have.
    virtual int GetState(unsigned int index);
    /// Ends the current step with `result` (stored unless it is the empty result) and shows the next
    /// page; true when the next page is shown.
    virtual bool StepNext(const StateWizardStepResult& result);
    virtual unsigned int GetPageCount();
    /// Null (and a log line) when the current index is out of range.
    virtual StateWizardPageBase* GetSelectedPage();
    virtual int GetSelectedPageIdx();
    virtual bool IsFinished();
    /// The summary page is not one of the steps; the window places it outside the page area.
    virtual void SetSummaryPage(StateWizardPageBase* page);
    virtual void SetFinishedCaption(const wxString& caption);
    /// Places a page at `index`: hidden, in m_pageSizer, in m_pages and in the step list.
    virtual void DoInsertPage(unsigned int index, StateWizardPageBase* page) = 0;
    /// Shows (`show`) or leaves the page at `index`; false when there is no page or it vetoes.
    virtual bool ShowPage(unsigned int index, bool show);
    virtual void DoSetSummaryPage(StateWizardPageBase* page) = 0;

    /// The result stored for the first stored page of that run-time class name, else the empty result.
    const StateWizardStepResult& GetSummary(const wxString& name);
    /// The result stored for page `index`, else the empty result.
    const StateWizardStepResult& GetSummary(int index);

    StateWizardPageBase* GetSummaryPage() const { return m_summaryPage; }
    const wxString& GetFinishedCaption() const { return m_finishedCaption; }

protected:
    // Set by the window before the first page is inserted; none is owned.
    StateListViewBase* m_listView = nullptr;
    wxSizer* m_pageSizer = nullptr;
    wxSizer* m_mainSizer = nullptr;
    /// Pages in step order; child windows of the host window, which owns them.
    std::vector<StateWizardPageBase*> m_pages;
    bool m_finished = false;
    int m_currentSelectedPage = 0;
    // Ownership in the wizards: every record (description, patch row, configuration item) has one owner
    // that holds it in a std::unique_ptr; a value one step hands to later ones travels in a result's bag
    // as a shared pointer to const; a variant never carries an untyped pointer. Results are plain values:
    // the wizard keeps its own copies here.
    std::map<int, StateWizardStepResult> m_results;
    wxWindow* m_window = nullptr;
    long m_style;
    StateWizardPageBase* m_summaryPage = nullptr;
    wxString m_finishedCaption;
    /// State names for the finished caption; filled by the derived wizard.
    Int2StateListViewItemTypeDesc m_stateDescs;

private:
    /// Moves the summary page from beside the page area into it, once.
    void moveSummaryIntoPageArea();
    bool isOnLastPage() { return GetPageCount() == unsigned(m_currentSelectedPage + 1); }
};
