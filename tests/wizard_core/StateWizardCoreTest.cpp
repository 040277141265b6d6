// The step-list wizard's logic in a recording host window with real page panels: entering and leaving
// steps, stored results, vetoes, the end of the wizard, the summary page and the default state looks.
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "wizard/core/StateListViewBase.h"
#include "wizard/core/StateWizardBase.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardPageBase.h"
#include "wizard/core/StateWizardSummaryPage.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Stands in for the visible step list and keeps just the state numbers. It refuses what has no
// entry in m_stateDescs, so that table has to be filled before pages are added.
class ListRecorder : public StateListViewBase
{
public:
    bool SetState(unsigned int index, int state) override
    {
        // False means that nothing changed: a bad index, the state already there, or a state
        // without a description. A result such as 42 therefore leaves the list as it was.
        if (index >= states.size() || states[index] == state || !m_stateDescs.count(state))
            return false;
        states[index] = state;
        return true;
    }
    int GetState(unsigned int index) const override { return index < states.size() ? states[index] : -1; }
    int Insert(long state, const wxString&, unsigned int index) override
    {
        // Rejects an unknown state with -1 before touching the vector. The index itself is not
        // checked and must not exceed the current count.
        if (!m_stateDescs.count(int(state)))
            return -1;
        states.insert(states.begin() + index, int(state));
        return int(index);
    }
    unsigned int GetCount() const override { return unsigned(states.size()); }

    std::vector<int> states;
};

// A page whose answers are set by the test: enterResult and leaveResult can be replaced before a
// step to simulate a warning or a veto.
class Page : public StateWizardPageBase
{
public:
    // The parent has to be a window that is also a StateWizardBase, since the cast crosses from
    // one base to the other. The final 1 is the state the list shows until the page is entered.
    Page(wxWindow* parent, const wxString& caption)
        : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), desc(caption, caption, 1)
    {
    }

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override
    {
        // The number of entries tells how often the page was entered, also when it then refuses.
        // An empty vector proves that the wizard never got here.
        previousSeen.push_back(previous);
        return enterResult;
    }
    StateWizardStepResult OnStepLeave() override { return leaveResult; }
    StateWizardPageDesc GetDesc() const override { return desc; }

    StateWizardPageDesc desc;
    StateWizardStepResult enterResult{SWS_PROGRESSING};
    // A page left without a result of its own counts as skipped unless the test sets something
    // else.
    StateWizardStepResult leaveResult{SWS_SKIPPED};
    std::vector<StateWizardStepResult> previousSeen;

    // Gives the class its wxWidgets type name, which the lookup GetPage("Page") in the cases below
    // relies on.
    wxDECLARE_CLASS(Page);
};

wxIMPLEMENT_CLASS(Page, StateWizardPageBase);

// A host window that records what the core asks of it and routes the pages' reports as a dialog does.
class Host : public wxFrame, public StateWizardBase
{
public:
    explicit Host(long style) : wxFrame(nullptr, wxID_ANY, "wizard host"), StateWizardBase(style)
    {
        // The list needs its states before the first DoInsertPage, because Insert refuses unknown
        // ones.
        list.m_stateDescs = StateWizardDescHelper::GetDefaultStates();
        m_listView = &list;
        m_window = this;
        auto* main = new wxBoxSizer(wxHORIZONTAL);
        pageArea = new wxBoxSizer(wxVERTICAL);
        main->Add(pageArea, 1, wxEXPAND);
        SetSizer(main);
        m_mainSizer = main;
        m_pageSizer = pageArea;
        // Records the page that was left and its result. The event is not skipped, so handlers
        // that would run after this one do not see it.
        Bind(wxEVT_STATEWIZARD_PAGE_CHANGED, [this](StateWizardPageEvent& e) {
            changed.push_back(GetItemIdx(e.GetPage()));
            changedStates.push_back(e.GetResult().m_state);
            EXPECT_EQ(e.GetId(), GetId());
        });
        // Takes the reports of the pages. The result travels packed in a variant and is unpacked
        // here; the event's integer chooses the action, 0 for the next step and 1 for the end.
        // Other values are merely recorded.
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            StateWizardStepResult result;
            result << e.GetVariant();
            reported.push_back(result);
            if (e.GetInt() == 0)
                StepNext(result);
            else if (e.GetInt() == 1)
                EndWizard(result);
        });
    }

    void EnableNext(bool enable) override { nextEnabled.push_back(enable); }
    void StartAutoStepping(long) override {}
    void Start() override { ShowPage(unsigned(m_currentSelectedPage), true); }
    void SetFinished() override
    {
        ++finishedCalls;
        m_finished = true;
    }
    void UpdateCaption(int index) override { captions.push_back(index); }
    // The sizer, m_pages and the list all receive the page at the same index. The core uses one
    // number for all three, so they must stay in step.
    void DoInsertPage(unsigned int index, StateWizardPageBase* page) override
    {
        page->Hide();
        pageArea->Insert(index, page, 0, wxEXPAND);
        m_pages.insert(m_pages.begin() + index, page);
        const StateWizardPageDesc desc = page->GetDesc();
        list.Insert(desc.m_initialState, desc.m_listText, index);
    }
    void DoSetSummaryPage(StateWizardPageBase* page) override
    {
        // Until the core moves it, the summary is hidden and lies in the main sizer, outside the
        // page area.
        page->Hide();
        m_mainSizer->Add(page);
    }

    /// How often the summary page lies in the page area.
    int summaryInPageArea() const
    {
        // Counts instead of stopping at the first match, so a summary added twice is noticed.
        int count = 0;
        for (const wxSizerItem* item : pageArea->GetChildren())
            count += item->GetWindow() == m_summaryPage ? 1 : 0;
        return count;
    }
    // Fills the wizard's own table, which is separate from the one in the list. The state name at
    // the end of the finished caption comes from here.
    void fillStateNames() { m_stateDescs = StateWizardDescHelper::GetDefaultStates(); }

    ListRecorder list;
    wxBoxSizer* pageArea;
    std::vector<bool> nextEnabled;
    std::vector<int> captions;
    std::vector<int> changed;
    std::vector<int> changedStates;
    std::vector<StateWizardStepResult> reported;
    int finishedCalls = 0;
};

// Plain pointers without ownership: the pages and the summary are children of the host and go when
// it is destroyed.
struct Wizard
{
    Host* host;
    std::vector<Page*> pages;
    StateWizardSummaryPage* summary;
};

// One row of the table test. "act" drives the wizard, queued events are then delivered, and
// "check" looks at the outcome.
struct EdgeCase
{
    const char* name;
    int pageCount;
    long style;
    std::function<void(Wizard&)> act;
    std::function<void(Wizard&)> check;
};

// Delivers events that were queued during a step, without waiting for new ones.
void pump()
{
    wxTheApp->ProcessPendingEvents();
}

TEST(StateWizardCore, EdgeCases)
{
    const StateWizardStepResult done(SWS_SUCCESSFUL, "done");
    const StateWizardStepResult failed(SWS_FAILED, "Device disconnected.");
    // The third argument marks the result as a veto, which is what stops a step; the state 1 plays
    // no part in that.
    const StateWizardStepResult veto(1, "", true);

    // The lambdas that capture by reference use the three results above, which live as long as the
    // loop that runs them. An ASSERT inside a lambda leaves that lambda alone, not the whole test.
    const std::vector<EdgeCase> cases = {
        {"plain Next stores the leave result and hands it on", 3, 0,
         [](Wizard& r) {
             r.pages[0]->leaveResult = StateWizardStepResult(SWS_WARNING, "odd");
             // The default result means "none given", so the wizard falls back on what OnStepLeave
             // returns.
             EXPECT_TRUE(r.host->StepNext(DefaultStateWizardStepResult));
         },
         [](Wizard& r) {
             EXPECT_EQ(r.host->GetSummary(0).m_state, SWS_WARNING);
             // Read from left to right: the page just left with its warning, the page now entered,
             // and one still in its initial state 1.
             EXPECT_EQ(r.host->list.states, (std::vector<int>{SWS_WARNING, SWS_PROGRESSING, 1}));
             ASSERT_EQ(r.pages[1]->previousSeen.size(), 1u);
             EXPECT_EQ(r.pages[1]->previousSeen[0].m_message, "odd");
             EXPECT_EQ(r.host->GetSelectedPageIdx(), 1);
             EXPECT_EQ(r.host->changed, (std::vector<int>{0}));
         }},
        {"an ended step keeps its own result over the leave result", 3, 0,
         [&](Wizard& r) {
             r.pages[0]->leaveResult = StateWizardStepResult(1);
             EXPECT_TRUE(r.host->StepNext(done));
         },
         [&](Wizard& r) {
             // The page answered 1 on leaving, but the result passed to StepNext wins in the
             // store, in the list and in what the next page receives.
             EXPECT_EQ(r.host->GetSummary(0), done);
             EXPECT_EQ(r.host->list.states[0], SWS_SUCCESSFUL);
             EXPECT_EQ(r.pages[1]->previousSeen.at(0), done);
         }},
        {"a leave veto erases the stored result and keeps the page", 3, 0,
         [&](Wizard& r) {
             r.pages[0]->leaveResult = veto;
             EXPECT_FALSE(r.host->StepNext(done));
         },
         [](Wizard& r) {
             // State -1 means no result. The "done" passed to StepNext must not survive the veto,
             // or the page would look completed while still on screen.
             EXPECT_EQ(r.host->GetSummary(0).m_state, -1);
             EXPECT_EQ(r.host->GetSelectedPageIdx(), 0);
             EXPECT_TRUE(r.pages[0]->IsShown());
             EXPECT_EQ(r.host->list.states[0], SWS_PROGRESSING);
             EXPECT_TRUE(r.pages[1]->previousSeen.empty());
             EXPECT_TRUE(r.host->changed.empty());
         }},
        {"an enter veto leaves the old page behind", 3, 0,
         [&](Wizard& r) {
             r.pages[1]->enterResult = veto;
             EXPECT_FALSE(r.host->StepNext(done));
         },
         [](Wizard& r) {
             EXPECT_EQ(r.host->GetSelectedPageIdx(), 0);
             // Leaving came first and is not undone: page 0 is hidden and reported as changed, yet
             // it remains the selected index because page 1 refused. Neither page is visible.
             EXPECT_FALSE(r.pages[0]->IsShown());
             EXPECT_FALSE(r.pages[1]->IsShown());
             EXPECT_EQ(r.host->changed, (std::vector<int>{0}));
         }},
        {"the last page finishes and moves the summary once", 2, 0,
         [&](Wizard& r) {
             EXPECT_TRUE(r.host->StepNext(done));
             // Returns false although the wizard finishes, because there is no further page to
             // show. Callers cannot read false as a veto without also asking IsFinished().
             EXPECT_FALSE(r.host->StepNext(done));
             r.host->EndWizard(done);
         },
         [](Wizard& r) {
             EXPECT_TRUE(r.host->IsFinished());
             EXPECT_EQ(r.host->GetSelectedPageIdx(), 1);
             EXPECT_EQ(r.host->summaryInPageArea(), 1);
             EXPECT_TRUE(r.summary->IsShown());
             EXPECT_FALSE(r.pages[1]->IsShown());
             // Page 1 is reported twice, once by the last step and once by the extra EndWizard.
             // That second end must not add the summary to the page area again.
             EXPECT_EQ(r.host->changed, (std::vector<int>{0, 1, 1}));
         }},
        {"style bit 0 keeps the last page on screen", 2, StateWizardBase::STWS_KEEP_PAGE_VISIBLE,
         [&](Wizard& r) {
             EXPECT_TRUE(r.host->StepNext(done));
             EXPECT_FALSE(r.host->StepNext(done));
         },
         [](Wizard& r) {
             EXPECT_TRUE(r.host->IsFinished());
             EXPECT_FALSE(r.pages[0]->IsShown());
             EXPECT_TRUE(r.pages[1]->IsShown());
             // With the page kept on screen, finishing sends no change event for page 1, although
             // its list state is updated.
             EXPECT_EQ(r.host->changed, (std::vector<int>{0}));
             // One caption update at the start, one on entering page 1 and one more when the
             // wizard finishes on that same page.
             EXPECT_EQ(r.host->captions, (std::vector<int>{0, 1, 1}));
             EXPECT_EQ(r.host->list.states[1], SWS_SUCCESSFUL);
         }},
        {"EndWizard Failed on page 2 of 5", 5, 0,
         [&](Wizard& r) {
             EXPECT_TRUE(r.host->StepNext(done));
             r.host->EndWizard(failed);
         },
         [&](Wizard& r) {
             EXPECT_TRUE(r.host->IsFinished());
             EXPECT_EQ(r.host->GetFinishedCaption(), "Firmware upgrade: Failed");
             EXPECT_TRUE(r.summary->IsShown());
             EXPECT_EQ(r.host->summaryInPageArea(), 1);
             EXPECT_EQ(r.host->nextEnabled, (std::vector<bool>{true}));
             // The steps after the failed one keep their initial state 1; ending early neither
             // enters them nor marks them as skipped.
             EXPECT_EQ(r.host->list.states, (std::vector<int>{SWS_SUCCESSFUL, SWS_FAILED, 1, 1, 1}));
             for (int later = 2; later < 5; ++later)
             {
                 EXPECT_EQ(r.host->GetSummary(later).m_state, -1) << later;
                 EXPECT_TRUE(r.pages[size_t(later)]->previousSeen.empty()) << later;
             }
             EXPECT_EQ(r.host->changedStates, (std::vector<int>{SWS_SUCCESSFUL, SWS_FAILED}));
         }},
        {"EndWizard on a vetoing page still finishes", 3, 0,
         [&](Wizard& r) {
             // EndWizard asks the page but goes on despite the veto. The result is stored and the
             // summary appears, while the page stays visible, its list state is unchanged and no
             // change event is sent.
             r.pages[0]->leaveResult = veto;
             r.host->EndWizard(failed);
         },
         [&](Wizard& r) {
             EXPECT_TRUE(r.host->IsFinished());
             EXPECT_TRUE(r.pages[0]->IsShown());
             EXPECT_EQ(r.host->list.states[0], SWS_PROGRESSING);
             EXPECT_TRUE(r.host->changed.empty());
             EXPECT_TRUE(r.summary->IsShown());
             EXPECT_EQ(r.host->GetSummary(0), failed);
         }},
        {"a single page brings the summary in at the start", 1, 0, [](Wizard&) {},
         [](Wizard& r) {
             // The first page is also the last one, so Start already brings the summary into the
             // page area, before anything has finished.
             EXPECT_EQ(r.host->summaryInPageArea(), 1);
             EXPECT_FALSE(r.host->IsFinished());
         }},
        {"a state without a name gives the bare caption", 2, 0,
         [](Wizard& r) { r.host->EndWizard(StateWizardStepResult(42)); },
         [](Wizard& r) { EXPECT_EQ(r.host->GetFinishedCaption(), "Firmware upgrade: "); }},
        {"a page's own reports arrive posted with their values", 2, 0,
         [](Wizard& r) {
             StateWizardStepResult report(SWS_SUCCESSFUL, "fetched");
             report.m_values["firmware_file"] = wxString("quor.uhex");
             r.pages[0]->EndStep(report);
             // EndStep posts its report, so nothing has moved when it returns. The wait on the
             // next line lets the event arrive.
             EXPECT_EQ(r.host->GetSelectedPageIdx(), 0);
             EXPECT_TRUE(runEventLoopUntil([&] { return r.host->GetSelectedPageIdx() == 1; }, 20000));
             r.pages[1]->EndWizard(StateWizardStepResult(SWS_WARNING));
             EXPECT_TRUE(runEventLoopUntil([&] { return r.host->IsFinished(); }, 20000));
         },
         [](Wizard& r) {
             ASSERT_EQ(r.host->reported.size(), 2u);
             // The carried value survives being packed into the event's variant and unpacked by
             // the host, and is then handed to the next page.
             EXPECT_EQ(r.host->reported[0].m_values["firmware_file"].GetString(), "quor.uhex");
             EXPECT_EQ(r.pages[1]->previousSeen.at(0).m_values["firmware_file"].GetString(), "quor.uhex");
             EXPECT_EQ(r.host->GetFinishedCaption(), "Firmware upgrade: Warning");
         }},
        {"lookups out of range are answered", 5, 0, [](Wizard&) {},
         [](Wizard& r) {
             // Five pages have the indices 0 to 4, so 5 is the first one outside.
             EXPECT_EQ(r.host->GetPage(5u), nullptr);
             EXPECT_FALSE(r.host->ShowPage(5, true));
             // All five pages share this class name; the lookup returns the first.
             EXPECT_EQ(r.host->GetPage("Page"), r.pages[0]);
             EXPECT_EQ(r.host->GetPage("QFU_FwConfigDownload"), nullptr);
             EXPECT_EQ(r.host->GetSummary("QFU_FwConfigDownload").m_state, -1);
             // The largest 32-bit unsigned number, which is what -1 becomes when it is passed as
             // an unsigned index.
             EXPECT_EQ(r.host->GetState(4294967295u), -1);
             // The summary is kept apart from the numbered pages, so it has neither an index nor a
             // list state.
             EXPECT_EQ(r.host->GetItemIdx(r.summary), -1);
             EXPECT_EQ(r.host->GetState(r.summary), -1);
         }},
    };

    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new host per case, so recorded events and page results cannot leak into the next one.
        Wizard run{new Host(c.style), {}, nullptr};
        run.host->fillStateNames();
        for (int i = 0; i < c.pageCount; ++i)
        {
            run.pages.push_back(new Page(run.host, wxString::Format("Step %d", i + 1)));
            run.host->AddPage(run.pages.back());
        }
        run.summary = new StateWizardSummaryPage(run.host, StateWizardDescHelper::GetDefaultStates());
        // Has to come before Start, because a wizard with a single page moves the summary in as
        // soon as that page is shown.
        run.host->SetSummaryPage(run.summary);
        run.host->Start();
        // Start enters the first page exactly once and passes it the "no result" state -1, as no
        // step came before.
        ASSERT_EQ(run.pages[0]->previousSeen.size(), 1u);
        EXPECT_EQ(run.pages[0]->previousSeen[0].m_state, -1);
        c.act(run);
        pump();
        c.check(run);
        // Destroy() of a top-level window is deferred. The idle processing below carries out the
        // deletion, so the window is gone before the next case builds its own.
        run.host->Destroy();
        pump();
        wxTheApp->ProcessIdle();
    }
}

TEST(StateWizardCore, SummaryPageAddsALinePairPerPageLeft)
{
    auto* host = new Host(0);
    std::vector<Page*> pages;
    for (int i = 0; i < 4; ++i)
    {
        pages.push_back(new Page(host, wxString::Format("Step %d", i + 1)));
        host->AddPage(pages.back());
    }
    auto* summary = new StateWizardSummaryPage(host, StateWizardDescHelper::GetDefaultStates());
    host->SetSummaryPage(summary);
    EXPECT_EQ(summary->GetDesc().m_caption, "Wizard summary");
    host->Start();
    // Leaves three of the four pages with different results, so the summary should hold three line
    // pairs and nothing for the last page.
    host->StepNext(StateWizardStepResult(SWS_SUCCESSFUL, "fine"));
    host->StepNext(StateWizardStepResult(SWS_WARNING, "odd"));
    host->EndWizard(StateWizardStepResult(SWS_FAILED, "Device disconnected."));
    // The change events are queued, and the summary fills its grid from them, so the grid may be
    // read once the third has arrived.
    ASSERT_TRUE(runEventLoopUntil([&] { return host->changed.size() == 3; }, 20000));
    // The host's own listener ran after the summary page's, which lets the event go on.

    wxGridBagSizer* grid = summary->GetGrid();
    for (int line = 0; line < 3; ++line)
    {
        wxSizerItem* title = grid->FindItemAtPosition(wxGBPosition(2 * line, 0));
        ASSERT_NE(title, nullptr) << line;
        EXPECT_EQ(static_cast<wxStaticText*>(title->GetWindow())->GetLabel(),
                  wxString::Format("Step %d", line + 1));
        EXPECT_EQ(grid->GetItemSpan(title->GetWindow()).GetColspan(), 2);
        EXPECT_NE(grid->FindItemAtPosition(wxGBPosition(2 * line + 1, 0)), nullptr) << line;
        EXPECT_NE(grid->FindItemAtPosition(wxGBPosition(2 * line + 1, 1)), nullptr) << line;
    }
    // Row 6 would be the title of the fourth page, which was never left.
    EXPECT_EQ(grid->FindItemAtPosition(wxGBPosition(6, 0)), nullptr);
    wxWindow* icon = grid->FindItemAtPosition(wxGBPosition(5, 0))->GetWindow();
    EXPECT_EQ(icon->GetToolTipText(), "Failed");
    EXPECT_EQ(
        static_cast<wxStaticText*>(grid->FindItemAtPosition(wxGBPosition(5, 1))->GetWindow())->GetLabel(),
        "Device disconnected.");

    // A state the table lacks: an empty picture and no tooltip, nothing reported.
    summary->AddLine(pages[3], StateWizardStepResult(42, "odd"));
    // The added line continues after the three pairs: its title is in row 6 and its icon in row 7.
    auto* unknown = static_cast<wxStaticBitmap*>(grid->FindItemAtPosition(wxGBPosition(7, 0))->GetWindow());
    EXPECT_FALSE(unknown->GetBitmap().IsOk());
    EXPECT_EQ(unknown->GetToolTipText(), "");

    host->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(StateWizardLooks, DefaultStatesTable)
{
    const Int2StateListViewItemTypeDesc& table = StateWizardDescHelper::GetDefaultStates();
    // The same address on both calls shows that the table is shared and not built anew, so holding
    // a reference to it is fine.
    EXPECT_EQ(&table, &StateWizardDescHelper::GetDefaultStates());
    // Seven named states, 1 to 7, plus eleven progress pictures, 100 to 110.
    EXPECT_EQ(table.size(), 18u);
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    struct Row
    {
        int state;
        const char* name;
        wxColour colour;
        const char* icon;
        const char* font;
        int style;
    };
    // The progress states count in steps of ten percent: 100 uses the picture for 0, 105 the one
    // for 50 and 110 the one for 100. They have no name.
    const std::vector<Row> rows = {
        {1, "Task", wxColour(0, 0, 0), "littlepoint16.png", "arial.ttf", 0},
        {2, "Progressing", wxColour(0, 102, 153), "right16.png", "arial.ttf", 0},
        {3, "Successful", wxColour(0, 150, 0), "check16.png", "arial.ttf", 0},
        {4, "Warning", wxColour(180, 123, 0), "warning16.png", "arialbd.ttf", 0},
        {5, "Skipped", wxColour(150, 150, 150), "skipped16.png", "arial.ttf", 2},
        {6, "Failed", wxColour(190, 0, 0), "red_x16.png", "arial.ttf", 0},
        {7, "Waiting", wxColour(50, 50, 50), "clock16b.png", "arial.ttf", 0},
        {100, "", wxColour(0, 102, 153), "pb16-0.png", "arial.ttf", 0},
        {105, "", wxColour(0, 102, 153), "pb16-50.png", "arial.ttf", 0},
        {110, "", wxColour(0, 102, 153), "pb16-100.png", "arial.ttf", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.state);
        // Stops the test here if the state is missing, since at() below would throw.
        ASSERT_TRUE(table.count(row.state));
        const StateListViewItemTypeDesc& desc = table.at(row.state);
        EXPECT_EQ(desc.m_name, row.name);
        EXPECT_EQ(desc.m_colour, row.colour);
        EXPECT_EQ(desc.m_iconFile, icons + row.icon);
        EXPECT_EQ(desc.m_textDesc.m_fontFile, row.font);
        EXPECT_EQ(desc.m_textDesc.m_style, row.style);
        EXPECT_EQ(desc.m_textDesc.m_height, 12.0);
        // A missing icon file still gives an image to draw.
        EXPECT_TRUE(desc.m_image.IsOk());
    }
    for (int frame = 100; frame <= 110; ++frame)
        EXPECT_TRUE(table.count(frame)) << frame;

    // "No result" is not the fresh result, and equality ignores the carried values.
    EXPECT_NE(DefaultStateWizardStepResult, StateWizardStepResult());
    StateWizardStepResult a(3, "ok"), b(3, "ok");
    a.m_values["firmware_file"] = wxString("x");
    EXPECT_EQ(a, b);

    ListRecorder list;
    list.m_stateDescs = table;
    EXPECT_EQ(list.Append(3, "Upload"), 0);
    // State 8 lies between the named states and the progress pictures and has no entry, so the
    // insert is refused and the count stays at 1.
    EXPECT_EQ(list.Insert(8, "nowhere", 1), -1);
    EXPECT_EQ(list.GetCount(), 1u);
}

} // namespace
