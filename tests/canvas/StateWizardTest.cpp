// The step wizard dialog with real stub pages: stepping by "Next", by the pages' own reports and by the
// countdown, the end with "Close", the summary, the close question and the notice to the parent.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcStateListView.h"
#include "canvas/bcStateWizardDialog.h"
#include "tests/support/EventLoop.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardPageBase.h"
#include "wizard/core/StateWizardSummaryPage.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

// A page that stays in progress when entered and reports success when left. It ends no step by
// itself, so a test decides when the wizard moves on: by a button, by the countdown or by calling
// EndStep or EndWizard on the page. `enters` shows whether, and how often, the wizard came to it.
class StubPage : public StateWizardPageBase
{
public:
    StubPage(bcStateWizardDialog* wizard, const wxString& caption, const wxSize& size = wxSize(200, 150))
        : StateWizardPageBase(wizard, wizard), m_desc(caption, "", SWS_TASK)
    {
        // The size given here is what the wizard measures for its page area; see
        // PageAreaTakesTheLargestPage.
        SetSize(size);
    }

    StateWizardStepResult OnStepEnter(const StateWizardStepResult&) override
    {
        ++enters;
        return StateWizardStepResult(SWS_PROGRESSING);
    }
    StateWizardStepResult OnStepLeave() override { return StateWizardStepResult(SWS_SUCCESSFUL); }
    StateWizardPageDesc GetDesc() const override { return m_desc; }

    int enters = 0;

private:
    StateWizardPageDesc m_desc;
};

// The dialog as an upgrade wizard derives it: with the state names its finished caption uses.
class NamedStatesWizard : public bcStateWizardDialog
{
public:
    explicit NamedStatesWizard(wxWindow* parent) : bcStateWizardDialog(parent, "Upgrade")
    {
        m_stateDescs = StateWizardDescHelper::GetDefaultStates();
    }
};

// Holds an owner frame that is never shown and the wizard built on it. A test calls build() first,
// may then set a summary page or finished caption, and calls Start() itself.
class StateWizard : public ::testing::Test
{
protected:
    StateWizard() : frame(new wxFrame(nullptr, wxID_ANY, "wizard owner"))
    {
        BitmapCanvasSystemSettings::Init(-1);
        // The frame is the wizard's parent, so the closing notice arrives here. Each notice adds
        // an entry, which lets a test check the id and that it came just once.
        frame->Bind(FWUW_CLOSED, [this](wxCommandEvent& e) { closedIds.push_back(e.GetId()); });
    }
    ~StateWizard() override
    {
        // The confirmer is static and outlives the test, while the lambda set by
        // ClosingARunningWizardAsksFirst refers to locals of that test. It has to be gone before
        // another wizard is closed.
        bcStateWizardDialog::SetCloseConfirmer(nullptr);
        if (alive())
            wizard->Destroy();
        frame->Destroy();
        // Destroy() on a top-level window only queues it; the idle pass deletes it, so nothing is
        // carried into the next test.
        wxTheApp->ProcessIdle();
    }

    // Makes one page per size, in order, so pages[i] is the wizard's page i and is captioned "Step
    // i+1". Call it once per test: a second call would overwrite `wizard` and append to `pages`.
    void build(const std::vector<wxSize>& sizes)
    {
        wizard = new NamedStatesWizard(frame);
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            pages.push_back(new StubPage(wizard, wxString::Format("Step %d", int(i + 1)), sizes[i]));
            wizard->AddPage(pages.back());
        }
    }
    // Only compares the pointer with the list of top-level windows and never follows it, so it may
    // be called after the dialog is deleted. A closed dialog still counts as alive until an idle
    // pass has deleted it.
    bool alive() const { return wizard && wxTopLevelWindows.Find(wizard) != nullptr; }
    wxString caption() const { return wizard->GetCaptionLabel()->GetLabel(0); }
    /// Presses a button of the dialog as a click does and waits until `done`.
    bool click(bcButton* button, const std::function<bool()>& done)
    {
        button->DoPress(false);
        button->DoPress(true);
        return runEventLoopUntil(done, 20000);
    }
    // `page` is the index expected after the click, not a number of steps. It does not fit the
    // press on the last page, which selects no further page; tests wait for another sign of the
    // end there.
    bool next(int page)
    {
        return click(wizard->GetNextButton(), [this, page] { return wizard->GetSelectedPageIdx() == page; });
    }

    wxFrame* frame;
    // Dangles once the dialog has closed and been deleted, and so do the entries of `pages`; ask
    // alive() before using it.
    bcStateWizardDialog* wizard = nullptr;
    std::vector<StubPage*> pages;
    std::vector<int> closedIds;
};

TEST_F(StateWizard, NextWalksThreePagesAndCloseNotifiesTheParentOnce)
{
    build({wxSize(200, 150), wxSize(200, 150), wxSize(200, 150)});
    wizard->SetFinishedCaption("The firmware update is successful!");
    bcStateListView* list = wizard->GetStateListView();
    ASSERT_EQ(list->GetCount(), 3u);
    wizard->Start();
    EXPECT_TRUE(pages[0]->IsShown());
    EXPECT_FALSE(pages[1]->IsShown());
    EXPECT_EQ(list->GetState(0), SWS_PROGRESSING);
    EXPECT_EQ(caption(), "Step 1");

    ASSERT_TRUE(next(1));
    EXPECT_EQ(list->GetState(0), SWS_SUCCESSFUL);
    EXPECT_EQ(caption(), "Step 2");
    ASSERT_TRUE(next(2));
    EXPECT_TRUE(pages[2]->IsShown());
    EXPECT_EQ(wizard->GetNextButton()->GetLabel(), "Next");

    // Index 2 stays the last one, so the finished caption is what tells that this press has ended
    // the wizard.
    ASSERT_TRUE(
        click(wizard->GetNextButton(), [this] { return caption() == "The firmware update is successful!"; }));
    EXPECT_TRUE(wizard->IsFinished());
    EXPECT_EQ(wizard->GetNextButton()->GetLabel(), "Close");
    EXPECT_EQ(list->GetState(2), SWS_SUCCESSFUL);
    EXPECT_EQ(pages[2]->enters, 1);

    ASSERT_TRUE(click(wizard->GetNextButton(), [this] { return !closedIds.empty(); }));
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(alive());
    // Delivers whatever is still queued, so that a second notice would show up in the comparison
    // below.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(closedIds, (std::vector<int>{0}));
}

TEST_F(StateWizard, PageAreaTakesTheLargestPage)
{
    // Neither page is the largest in both directions: the width 400 comes from the first and the
    // height 350 from the second, so the area must hold 400 x 350.
    build({wxSize(400, 300), wxSize(250, 350)});
    wizard->Start();
    const wxSize area = wizard->GetPageSizer()->GetSize();
    EXPECT_GE(area.x, 400);
    EXPECT_GE(area.y, 350);
    EXPECT_GE(wizard->GetPageSizer()->GetMinSize().x, 400);
    EXPECT_GE(wizard->GetPageSizer()->GetMinSize().y, 350);
}

TEST_F(StateWizard, CountdownStepsAfterItsTicksAndTheCrossStopsIt)
{
    build({wxSize(200, 150), wxSize(200, 150), wxSize(200, 150)});
    wizard->Start();
    wizard->StartAutoStepping(2);
    EXPECT_TRUE(wizard->IsAutoStepping());
    EXPECT_TRUE(wizard->GetCountdownBar()->IsShown());
    EXPECT_DOUBLE_EQ(wizard->GetCountdownBar()->GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(wizard->GetCountdownBar()->GetMaxValue(), 2.0);

    // The ticks themselves, fed one by one: 2 s at 50 ms are 40 of them.
    wxTimer source;
    // The handler is called directly and no event loop runs in between, so the dialog's own timer
    // adds no ticks to the count.
    wxTimerEvent tick(source);
    for (int i = 1; i < 40; ++i)
        wizard->OnTimer(tick);
    EXPECT_EQ(wizard->GetSelectedPageIdx(), 0);
    // After 39 ticks 2.0 - 39 * 0.05 = 0.05 is left, and the 40th makes the step. The tolerance is
    // needed because 0.05 has no exact binary form.
    EXPECT_NEAR(wizard->GetCountdownBar()->GetValue(), 0.05, 1e-9);
    wizard->OnTimer(tick);
    EXPECT_EQ(wizard->GetSelectedPageIdx(), 1);
    EXPECT_FALSE(wizard->IsAutoStepping());
    EXPECT_FALSE(wizard->GetCountdownBar()->IsShown());

    // The cross beside the countdown stops it where it is.
    wizard->StartAutoStepping(2);
    ASSERT_TRUE(click(wizard->GetStopButton(), [this] { return !wizard->IsAutoStepping(); }));
    EXPECT_FALSE(wizard->GetCountdownBar()->IsShown());
    // A countdown that ran out would also end the auto stepping and satisfy the wait above; only
    // the unchanged index proves that the cross stopped it.
    EXPECT_EQ(wizard->GetSelectedPageIdx(), 1);

    // On the dialog's own timer the step comes by itself.
    wizard->StartAutoStepping(1);
    EXPECT_TRUE(runEventLoopUntil([this] { return wizard->GetSelectedPageIdx() == 2; }, 20000));
    EXPECT_FALSE(wizard->IsAutoStepping());
}

TEST_F(StateWizard, PagesEndStepsAndTheWizardByEvents)
{
    build({wxSize(200, 150), wxSize(200, 150), wxSize(200, 150)});
    wizard->Start();
    pages[0]->EndStep(StateWizardStepResult(SWS_WARNING));
    // EndStep only queues its report, so the page is unchanged until the event loop runs.
    EXPECT_EQ(wizard->GetSelectedPageIdx(), 0);
    ASSERT_TRUE(runEventLoopUntil([this] { return wizard->GetSelectedPageIdx() == 1; }, 20000));
    // The list shows the result handed to EndStep, not the SWS_SUCCESSFUL that the stub returns
    // from OnStepLeave.
    EXPECT_EQ(wizard->GetStateListView()->GetState(0), SWS_WARNING);

    // An unknown report is ignored.
    GeneralEvent other;
    other.SetInt(5);
    wizard->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(wizard->GetSelectedPageIdx(), 1);

    pages[1]->EndWizard(StateWizardStepResult(SWS_FAILED, "no device"));
    // No finished caption was set here, so the caption is made with the name of the state the
    // wizard ended in.
    ASSERT_TRUE(runEventLoopUntil([this] { return caption() == "Firmware upgrade: Failed"; }, 20000));
    EXPECT_TRUE(wizard->IsFinished());
    EXPECT_EQ(pages[2]->enters, 0);
    EXPECT_EQ(wizard->GetNextButton()->GetLabel(), "Close");
    EXPECT_TRUE(wizard->GetNextButton()->IsEnabled());
}

TEST_F(StateWizard, EndWizardOnThePageTwoOfFiveShowsTheSummaryWithTheLinesOfBoth)
{
    build(std::vector<wxSize>(5, wxSize(200, 150)));
    auto* summary = new StateWizardSummaryPage(wizard, StateWizardDescHelper::GetDefaultStates());
    wizard->SetSummaryPage(summary);
    wizard->Start();
    ASSERT_TRUE(next(1));
    pages[1]->EndWizard(StateWizardStepResult(SWS_FAILED, "Device disconnected."));
    ASSERT_TRUE(runEventLoopUntil([this] { return caption() == "Firmware upgrade: Failed"; }, 20000));
    EXPECT_TRUE(summary->IsShown());
    EXPECT_NE(wizard->GetPageSizer()->GetItem(summary), nullptr);
    EXPECT_FALSE(wizard->GetSummaryButton()->IsEnabled());
    for (size_t later = 2; later < 5; ++later)
    {
        EXPECT_EQ(pages[later]->enters, 0) << later;
        EXPECT_EQ(wizard->GetStateListView()->GetState(unsigned(later)), SWS_TASK) << later;
    }
    EXPECT_EQ(wizard->GetStateListView()->GetState(1), SWS_FAILED);
    wxGridBagSizer* grid = summary->GetGrid();
    // Positions are row first, then column. Row 3 is filled and row 4 is empty, so the three pages
    // never entered add no lines.
    EXPECT_NE(grid->FindItemAtPosition(wxGBPosition(3, 1)), nullptr);
    EXPECT_EQ(grid->FindItemAtPosition(wxGBPosition(4, 0)), nullptr);
    EXPECT_EQ(grid->FindItemAtPosition(wxGBPosition(3, 0))->GetWindow()->GetToolTipText(), "Failed");
}

TEST_F(StateWizard, SummaryButtonShowsAndHidesTheSummary)
{
    build({wxSize(200, 150), wxSize(200, 150)});
    // Made with the wizard but not passed to AddPage, so it is no step: two steps remain, and
    // next(1) below reaches the last.
    auto* summary = new StubPage(wizard, "Summary");
    EXPECT_FALSE(wizard->GetSummaryButton()->IsShown());
    wizard->SetSummaryPage(summary);
    EXPECT_TRUE(wizard->GetSummaryButton()->IsShown());
    EXPECT_FALSE(summary->IsShown());
    wizard->Start();
    // Taken while the summary is hidden; showing it during the run must widen the dialog instead
    // of taking room from the page.
    const int narrow = wizard->GetSize().x;

    ASSERT_TRUE(click(wizard->GetSummaryButton(), [&] { return summary->IsShown(); }));
    EXPECT_EQ(wizard->GetSummaryButton()->GetLabel(), "Hide summary");
    EXPECT_GT(wizard->GetSize().x, narrow);
    ASSERT_TRUE(click(wizard->GetSummaryButton(), [&] { return !summary->IsShown(); }));
    EXPECT_EQ(wizard->GetSummaryButton()->GetLabel(), "Show summary");

    // At the end the summary takes the page area and its button is off.
    ASSERT_TRUE(next(1));
    ASSERT_TRUE(click(wizard->GetNextButton(), [this] { return !wizard->GetSummaryButton()->IsEnabled(); }));
    EXPECT_TRUE(summary->IsShown());
    EXPECT_NE(wizard->GetPageSizer()->GetItem(summary), nullptr);
}

// A page with a field of its own (the firmware's choice) takes the keyboard as it shows: the field that
// held it on the page just left is hidden and takes no key, and the wizard would hear none, not Escape,
// until the user clicked into it.
TEST_F(StateWizard, EachPageTakesTheKeyboardAsItShows)
{
    build({wxSize(200, 150), wxSize(200, 150), wxSize(200, 150)});
    std::vector<wxTextCtrl*> fields;
    for (StubPage* page : pages)
        fields.push_back(new wxTextCtrl(page, wxID_ANY, "", wxPoint(10, 10)));
    wizard->Start();
    wizard->Show();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // Activation is up to the window system and comes later, so the request is repeated at
            // each poll. Until the wizard is active, the focus checks below mean nothing.
            if (!wizard->IsActive())
                wizard->Raise();
            return wizard->IsActive();
        },
        20000))
        << "the wizard never became the active window";
    // Focus is placed by hand only on the first page, to have a field that loses it; on pages 1
    // and 2 the wizard must move it.
    fields[0]->SetFocus();
    ASSERT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() == fields[0]; }, 5000));
    for (int page : {1, 2})
    {
        SCOPED_TRACE(page);
        ASSERT_TRUE(next(page));
        EXPECT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() == fields[size_t(page)]; }, 5000))
            << "the keyboard is not on the page shown";
    }
}

TEST_F(StateWizard, ClosingARunningWizardAsksFirst)
{
    build({wxSize(200, 150), wxSize(200, 150)});
    wizard->Start();
    std::vector<wxString> asked;
    // Captured by reference, so changing it later makes the same confirmer agree to the second
    // close.
    int answer = wxNO;
    bcStateWizardDialog::SetCloseConfirmer([&](const wxString& message, const wxString& caption, long style) {
        asked.push_back(message + "|" + caption + wxString::Format("|%lx", style));
        return answer;
    });

    wizard->Close();
    EXPECT_EQ(asked, (std::vector<wxString>{"Do you really want to terminate the wizard?|Confirmation|40a"}));
    // A dialog queued for deletion would be gone after this pass, so being alive afterwards shows
    // that the refusal held.
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(alive());
    EXPECT_EQ(wizard->GetSelectedPageIdx(), 0);

    answer = wxYES;
    wizard->Close();
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(alive());
    EXPECT_TRUE(runEventLoopUntil([this] { return !closedIds.empty(); }, 20000));
    // A single entry after two close attempts also shows that the refused one sent the parent no
    // notice.
    EXPECT_EQ(closedIds, (std::vector<int>{0}));
}

} // namespace
