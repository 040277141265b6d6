// The step-list wizard's logic on real page panels in a hidden frame: entering and leaving steps, the
// results handed from step to step, vetoes, the end of the wizard and the default state looks.
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "wizard/core/StateListViewBase.h"
#include "wizard/core/StateWizardBase.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardPageBase.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

namespace {

class ListStub : public StateListViewBase
{
public:
    bool SetState(unsigned int index, int state) override
    {
        if (index >= states.size() || states[index] == state || !m_itemTypes.count(state))
            return false;
        states[index] = state;
        return true;
    }
    int GetState(unsigned int index) const override { return index < states.size() ? states[index] : -1; }
    int Insert(long state, const wxString& text, unsigned int index) override
    {
        states.insert(states.begin() + index, int(state));
        texts.insert(texts.begin() + index, text);
        return int(index);
    }
    unsigned int GetCount() const override { return unsigned(states.size()); }

    std::vector<int> states;
    std::vector<wxString> texts;
};

// A wizard that is no event handler: its pages step it on directly.
class WizardStub : public StateWizardBase
{
public:
    WizardStub(wxFrame* frame, long style = 0) : StateWizardBase(style)
    {
        list.m_itemTypes = StateWizardDescHelper::GetDefaultStates();
        m_stepList = &list;
        m_wizardWindow = frame;
        auto* main = new wxBoxSizer(wxHORIZONTAL);
        pages = new wxBoxSizer(wxVERTICAL);
        main->Add(pages, 1, wxEXPAND);
        frame->SetSizer(main);
        m_mainSizer = main;
        m_pageSizer = pages;
    }

    void EnableNext(bool enable) override { nextEnabled.push_back(enable); }
    void StartAutoStepping(long) override {}
    void Start() override { ShowPage(0, true); }
    void SetFinished() override
    {
        ++finishedCalls;
        MarkFinished();
    }
    void UpdateCaption(int index) override { captions.push_back(index); }
    void DoInsertPage(unsigned int index, StateWizardPageBase* page) override
    {
        page->Hide();
        pages->Insert(index, page);
        const StateWizardPageDesc desc = page->GetDesc();
        list.Insert(desc.m_initialState, desc.GetListText(), index);
    }
    void DoSetSummaryPage(StateWizardPageBase* page) override
    {
        page->Hide();
        m_mainSizer->Add(page);
    }

    ListStub list;
    wxBoxSizer* pages;
    std::vector<bool> nextEnabled;
    std::vector<int> captions;
    int finishedCalls = 0;
};

class PageStub : public StateWizardPageBase
{
public:
    PageStub(wxWindow* parent, StateWizardBase* wizard, const wxString& caption,
             const wxString& listText = "")
        : StateWizardPageBase(parent, wizard), desc(caption, listText, 1)
    {
    }

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override
    {
        previousSeen.push_back(previous);
        return enterResult;
    }
    StateWizardStepResult OnStepLeave() override
    {
        ++leaves;
        return leaveResult;
    }
    StateWizardPageDesc GetDesc() const override { return desc; }
    void AddSummaryLine(StateWizardPageBase* step, const StateWizardStepResult& result) override
    {
        summaryLines.push_back(step->GetDesc().m_caption + "=" + wxString::Format("%d", result.m_state));
    }

    StateWizardPageDesc desc;
    StateWizardStepResult enterResult{SWS_PROGRESSING};
    StateWizardStepResult leaveResult{SWS_SKIPPED};
    std::vector<StateWizardStepResult> previousSeen;
    std::vector<wxString> summaryLines;
    int leaves = 0;

    wxDECLARE_CLASS(PageStub);
};

wxIMPLEMENT_CLASS(PageStub, StateWizardPageBase);

class StateWizardCore : public ::testing::Test
{
protected:
    StateWizardCore() : frame(new wxFrame(nullptr, wxID_ANY, "wizard core"))
    {
        frame->Bind(wxEVT_STATEWIZARD_PAGE_CHANGED,
                    [this](StateWizardPageEvent& e) { changes.push_back(e.GetResult().m_state); });
    }
    ~StateWizardCore() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    PageStub* page(WizardStub& wizard, const wxString& caption)
    {
        auto* p = new PageStub(frame, &wizard, caption);
        wizard.AddPage(p);
        return p;
    }
    void pump() { wxTheApp->ProcessPendingEvents(); }

    wxFrame* frame;
    std::vector<int> changes;
};

TEST_F(StateWizardCore, StepsHandTheirStoredResultsOnAndFinishAfterTheLast)
{
    WizardStub wizard(frame);
    PageStub* a = page(wizard, "A");
    PageStub* b = page(wizard, "B");
    PageStub* c = page(wizard, "C");
    auto* summary = new PageStub(frame, &wizard, "Summary");
    wizard.SetSummaryPage(summary);
    EXPECT_EQ(wizard.list.texts, (std::vector<wxString>{"A", "B", "C"}));
    EXPECT_EQ(wizard.list.states, (std::vector<int>{1, 1, 1}));

    wizard.Start();
    ASSERT_EQ(a->previousSeen.size(), 1u);
    EXPECT_EQ(a->previousSeen[0].m_state, -1);
    EXPECT_TRUE(a->IsShown());
    EXPECT_EQ(wizard.list.states[0], SWS_PROGRESSING);

    // A step that ends itself stores its result; the leave result is then dropped.
    const StateWizardStepResult done(SWS_SUCCESSFUL, "fetched", false);
    ASSERT_TRUE(wizard.StepNext(done));
    EXPECT_EQ(a->leaves, 1);
    EXPECT_FALSE(a->IsShown());
    EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(wizard.GetStoredResult(0), done);
    ASSERT_EQ(b->previousSeen.size(), 1u);
    EXPECT_EQ(b->previousSeen[0], done);

    // A plain "Next": the leave result counts.
    ASSERT_TRUE(wizard.StepNext(DefaultStateWizardStepResult));
    EXPECT_EQ(wizard.GetStoredResult(1).m_state, SWS_SKIPPED);
    EXPECT_EQ(c->previousSeen.at(0).m_state, SWS_SKIPPED);
    EXPECT_EQ(wizard.GetSelectedPageIdx(), 2);
    EXPECT_FALSE(wizard.IsFinished());

    c->leaveResult = StateWizardStepResult(SWS_WARNING, "late");
    ASSERT_TRUE(wizard.StepNext(DefaultStateWizardStepResult));
    EXPECT_TRUE(wizard.IsFinished());
    EXPECT_EQ(wizard.finishedCalls, 1);
    EXPECT_EQ(wizard.list.states, (std::vector<int>{SWS_SUCCESSFUL, SWS_SKIPPED, SWS_WARNING}));
    EXPECT_EQ(wizard.captions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(summary->summaryLines, (std::vector<wxString>{"A=3", "B=5", "C=4"}));
    // The summary moved into the page area.
    EXPECT_NE(wizard.pages->GetItem(summary), nullptr);
    EXPECT_TRUE(summary->IsShown());
    EXPECT_FALSE(wizard.StepNext(DefaultStateWizardStepResult));

    pump();
    EXPECT_EQ(changes, (std::vector<int>{SWS_SUCCESSFUL, SWS_SKIPPED, SWS_WARNING}));
    EXPECT_EQ(wizard.GetSummary("PageStub").m_state, SWS_SUCCESSFUL);
    EXPECT_EQ(wizard.GetSummary("NoSuchPage").m_state, -1);
}

TEST_F(StateWizardCore, VetoesKeepTheWizardWhereItIs)
{
    WizardStub wizard(frame);
    PageStub* a = page(wizard, "A");
    PageStub* b = page(wizard, "B");
    wizard.Start();

    // A veto on leaving keeps the step and forgets what was stored for it.
    a->leaveResult = StateWizardStepResult(1, "", true);
    EXPECT_FALSE(wizard.StepNext(StateWizardStepResult(SWS_SUCCESSFUL)));
    EXPECT_EQ(wizard.GetSelectedPageIdx(), 0);
    EXPECT_EQ(wizard.GetStoredResult(0).m_state, -1);
    EXPECT_TRUE(a->IsShown());
    EXPECT_TRUE(b->previousSeen.empty());

    // A veto on entering refuses the next step.
    a->leaveResult = StateWizardStepResult(SWS_SUCCESSFUL);
    b->enterResult = StateWizardStepResult(1, "", true);
    EXPECT_FALSE(wizard.StepNext(DefaultStateWizardStepResult));
    EXPECT_EQ(b->previousSeen.size(), 1u);
    EXPECT_FALSE(b->IsShown());
    EXPECT_FALSE(wizard.IsFinished());
}

TEST_F(StateWizardCore, EndWizardSkipsTheRestAndNamesTheOutcome)
{
    WizardStub wizard(frame);
    PageStub* a = page(wizard, "A");
    PageStub* b = page(wizard, "B");
    auto* summary = new PageStub(frame, &wizard, "Summary");
    wizard.SetSummaryPage(summary);
    wizard.SetFinishedCaption("All went well");
    wizard.Start();

    // Even a step that would veto cannot hold an ending wizard.
    a->leaveResult = StateWizardStepResult(1, "", true);
    wizard.EndWizard(StateWizardStepResult(SWS_FAILED, "no device"));
    EXPECT_TRUE(wizard.IsFinished());
    EXPECT_EQ(wizard.GetFinishedCaption(), "Firmware upgrade: Failed");
    EXPECT_EQ(wizard.list.states, (std::vector<int>{SWS_FAILED, 1}));
    EXPECT_TRUE(b->previousSeen.empty());
    EXPECT_EQ(wizard.nextEnabled, (std::vector<bool>{true}));
    EXPECT_TRUE(summary->IsShown());
    EXPECT_NE(wizard.pages->GetItem(summary), nullptr);
    pump();
    EXPECT_EQ(changes, (std::vector<int>{SWS_FAILED}));
}

TEST_F(StateWizardCore, PagesReportDirectlyToAPlainWizardAndInsertKeepsOrder)
{
    WizardStub wizard(frame);
    PageStub* a = page(wizard, "A");
    PageStub* c = page(wizard, "C");
    auto* b = new PageStub(frame, &wizard, "Bee", "B");
    EXPECT_TRUE(wizard.InsertPage(1, b));
    EXPECT_FALSE(wizard.AddPage(b));
    EXPECT_FALSE(wizard.AddPage(nullptr));
    EXPECT_EQ(wizard.GetItemIdx(b), 1);
    EXPECT_EQ(wizard.GetItemIdx(c), 2);
    EXPECT_EQ(wizard.list.texts, (std::vector<wxString>{"A", "B", "C"}));
    EXPECT_EQ(wizard.pages->GetItem(size_t(1))->GetWindow(), b);

    wizard.Start();
    a->EndStep(StateWizardStepResult(SWS_SUCCESSFUL));
    EXPECT_EQ(wizard.GetSelectedPageIdx(), 1);
    b->SetState(SWS_WAITING);
    EXPECT_EQ(wizard.GetState(1), SWS_WAITING);
    b->EndWizard(StateWizardStepResult(SWS_WARNING));
    EXPECT_TRUE(wizard.IsFinished());
    EXPECT_EQ(wizard.GetFinishedCaption(), "Firmware upgrade: Warning");
    EXPECT_TRUE(c->previousSeen.empty());

    // A page without a wizard reports to nobody.
    PageStub orphan(frame, nullptr, "orphan");
    orphan.EndStep(StateWizardStepResult(SWS_SUCCESSFUL));
    orphan.SetState(SWS_FAILED);
}

// A wizard that is an event handler gets the page's report posted, so it moves on only after the page's
// own call has returned.
class HandlerWizard : public wxEvtHandler, public WizardStub
{
public:
    explicit HandlerWizard(wxFrame* frame) : WizardStub(frame)
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            kinds.push_back(e.GetInt());
            StateWizardStepResult r;
            r << e.GetVariant();
            states.push_back(r.m_state);
        });
    }
    std::vector<int> kinds;
    std::vector<int> states;
};

TEST_F(StateWizardCore, PagesPostTheirReportsToAnEventHandlerWizard)
{
    HandlerWizard wizard(frame);
    PageStub* a = page(wizard, "A");
    wizard.Start();
    a->EndStep(StateWizardStepResult(SWS_SUCCESSFUL));
    a->EndWizard(StateWizardStepResult(SWS_FAILED));
    EXPECT_TRUE(wizard.kinds.empty());
    EXPECT_EQ(wizard.GetSelectedPageIdx(), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return wizard.kinds.size() == 2; }, 20000));
    EXPECT_EQ(wizard.kinds, (std::vector<int>{0, 1}));
    EXPECT_EQ(wizard.states, (std::vector<int>{SWS_SUCCESSFUL, SWS_FAILED}));
}

TEST(StateWizardLooks, DefaultStatesNameEachCodeAndTheProgressFrames)
{
    const Int2StateListViewItemTypeDesc& table = StateWizardDescHelper::GetDefaultStates();
    const std::vector<std::pair<int, const char*>> named = {
        {1, "Task"},    {2, "Progressing"}, {3, "Successful"}, {4, "Warning"},
        {5, "Skipped"}, {6, "Failed"},      {7, "Waiting"}};
    for (const auto& [state, name] : named)
    {
        ASSERT_TRUE(table.count(state)) << state;
        EXPECT_EQ(table.at(state).m_name, name);
        // A missing icon file still gives an image to draw.
        EXPECT_TRUE(table.at(state).m_image.IsOk()) << state;
    }
    for (int frame = 100; frame <= 110; ++frame)
        EXPECT_TRUE(table.count(frame)) << frame;
    EXPECT_EQ(table.size(), 18u);
    EXPECT_NE(table.at(SWS_FAILED).m_colour, table.at(SWS_SUCCESSFUL).m_colour);
    EXPECT_EQ(StateWizardDescHelper::GetStateCaption(table, 99), "");
    EXPECT_EQ(DefaultStateWizardStepResult.m_state, -1);

    ListStub list;
    list.Insert(1, "first", 0);
    EXPECT_EQ(list.Append(3, "second"), 1);
    EXPECT_EQ(list.texts.back(), "second");
}

} // namespace
