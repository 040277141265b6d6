// The progress window: time read-outs, the end of a job with and without auto-hide, the total bar, "Skip"
// and "Abort", the windows it disables while it runs, and its text on the accessibility bus.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcProgressDialog.h"
#include "canvas/bcWrapper.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/WindowKeys.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <vector>

namespace {

TEST(ProgressDialogTimes, FormatAndEstimate)
{
    const std::pair<long, const char*> formats[] = {{90061000, "25:01:01"},
                                                    {59999, "0:00:59"},
                                                    {0, "0:00:00"},
                                                    {3600000, "1:00:00"},
                                                    {3599999, "0:59:59"}};
    for (const auto& [ms, text] : formats)
        EXPECT_EQ(bcProgressDialog::FormatTime(ms), text) << ms;

    struct Case
    {
        double value;
        double maximum;
        long elapsed;
        long estimated;
        long remaining;
    };
    const Case cases[] = {
        {25, 100, 10000, 40000, 30000}, // a quarter after 10 s
        {0, 100, 10000, 0, 0},          // no progress: no estimate
        {50, 0, 10000, 0, 0},           // no maximum: no fraction
        {100, 100, 5000, 5000, 0},      //
        {-25, 100, 10000, 40000, 30000} // the fraction is taken as a size
    };
    for (const Case& c : cases)
    {
        long estimated = -1;
        long remaining = -1;
        bcProgressDialog::EstimateTimes(c.value, c.maximum, c.elapsed, estimated, remaining);
        EXPECT_EQ(estimated, c.estimated) << c.value << " of " << c.maximum;
        EXPECT_EQ(remaining, c.remaining) << c.value << " of " << c.maximum;
    }
}

class ProgressDialogs : public ::testing::Test
{
protected:
    ProgressDialogs()
        : frame(new wxFrame(nullptr, wxID_ANY, "job owner", wxDefaultPosition, wxSize(300, 200)))
    {
        BitmapCanvasSystemSettings::Init(-1);
        frame->Show();
    }
    ~ProgressDialogs() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    void destroy(bcProgressDialog* dialog)
    {
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    void press(bcButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->DoPress(false);
        button->DoPress(true);
    }

    wxFrame* frame;
};

TEST_F(ProgressDialogs, TotalBarFinishesAtTheTotalMaximumAndGivesTheFrameBack)
{
    auto* dialog = new bcProgressDialog("Upload", "Sending pages", 10, frame,
                                        wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_TOTAL_BAR);
    ASSERT_NE(dialog->GetTotalBar(), nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(frame->IsEnabled());

    // The current job at its maximum is not the end while a total bar counts the whole.
    EXPECT_TRUE(dialog->Update(10, "page 10"));
    EXPECT_FALSE(dialog->IsFinished());
    EXPECT_EQ(dialog->GetMessageLabel()->GetLabel(0), "page 10");
    EXPECT_TRUE(dialog->Update(4, 7, "", nullptr));
    EXPECT_DOUBLE_EQ(dialog->GetTotalBar()->GetValue(), 7);
    // The dialog's bars only grow: a small step back of the current job is not shown.
    EXPECT_DOUBLE_EQ(dialog->GetMainBar()->GetValue(), 10);
    EXPECT_FALSE(dialog->IsFinished());

    EXPECT_TRUE(dialog->Update(5, 10, "", nullptr));
    EXPECT_TRUE(dialog->IsFinished());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(frame->IsEnabled());
    // Later updates change nothing.
    EXPECT_TRUE(dialog->Update(1, 2, "again", nullptr));
    EXPECT_DOUBLE_EQ(dialog->GetTotalBar()->GetValue(), 10);
    EXPECT_EQ(dialog->GetMessageLabel()->GetLabel(0), "page 10");
    destroy(dialog);

    // Without a total bar the two-value update is refused.
    auto* single = new bcProgressDialog("Save", "Saving", 10, frame, wxPD_AUTO_HIDE);
    EXPECT_FALSE(single->Update(1, 2, "", nullptr));
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(single->UpdateRem(0));
    EXPECT_TRUE(single->IsFinished());
    EXPECT_TRUE(frame->IsEnabled());
    destroy(single);
}

TEST_F(ProgressDialogs, EndWithoutAutoHideStaysUpWithoutANestedLoop)
{
    auto* dialog =
        new bcProgressDialog("Download", "Fetching", 100, frame, wxPD_APP_MODAL | wxPD_ELAPSED_TIME);
    // Were the end to run a modal loop inside Update, this would end it and fail the test instead of
    // hanging.
    bool sawModal = false;
    wxTheApp->CallAfter([dialog, &sawModal] {
        if (dialog->IsModal())
        {
            sawModal = true;
            dialog->EndModal(wxID_CANCEL);
        }
    });
    EXPECT_TRUE(dialog->Update(100));
    EXPECT_FALSE(sawModal);
    EXPECT_TRUE(dialog->IsFinished());
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(frame->IsEnabled());
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(sawModal);

    // The user closes it with the close box: the frame comes back.
    dialog->Close();
    EXPECT_TRUE(runEventLoopUntil([&] { return !dialog->IsShown(); }, 20000));
    EXPECT_TRUE(frame->IsEnabled());
    destroy(dialog);
}

TEST_F(ProgressDialogs, SkipAndAbortReachTheJobUntilReset)
{
    auto* dialog = new bcProgressDialog("Statistics", "Reading logs", 50, frame,
                                        wxPD_CAN_ABORT | wxPD_CAN_SKIP | wxPD_AUTO_HIDE);
    // Without wxPD_APP_MODAL only the top-level parent is disabled.
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_EQ(dialog->GetFocusedWidget(), dialog->GetAbortButton());

    press(dialog->GetSkipButton());
    ASSERT_TRUE(runEventLoopUntil([&] { return dialog->IsSkipped(); }, 20000));
    bool skip = false;
    EXPECT_TRUE(dialog->Update(50, "", &skip));
    EXPECT_TRUE(skip);
    EXPECT_FALSE(dialog->IsFinished());
    EXPECT_TRUE(dialog->IsShown());

    press(dialog->GetAbortButton());
    ASSERT_TRUE(runEventLoopUntil([&] { return dialog->IsAborted() && !dialog->IsShown(); }, 20000));
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(dialog->Update(10));
    EXPECT_FALSE(dialog->Pulse());

    dialog->Reset();
    EXPECT_FALSE(dialog->IsAborted());
    EXPECT_FALSE(dialog->IsSkipped());
    EXPECT_DOUBLE_EQ(dialog->GetMainBar()->GetValue(), 0);
    EXPECT_TRUE(dialog->Pulse("busy", &skip));
    EXPECT_FALSE(skip);
    EXPECT_TRUE(dialog->GetMainBar()->IsPlay());
    EXPECT_FALSE(dialog->IsFinished());
    EXPECT_TRUE(dialog->Update(20));
    EXPECT_FALSE(dialog->GetMainBar()->IsPlay());
    EXPECT_EQ(dialog->GetMainBar()->GetStyle() & bcPB_ANIMATED, 0);
    destroy(dialog);
}

TEST_F(ProgressDialogs, TimeRowsFollowTheStyle)
{
    auto* none = new bcProgressDialog("Job", "Working", 100, frame, wxPD_AUTO_HIDE);
    EXPECT_EQ(none->GetElapsedLabel(), nullptr);
    EXPECT_EQ(none->GetEstimatedLabel(), nullptr);
    EXPECT_EQ(none->GetRemainingLabel(), nullptr);
    EXPECT_EQ(none->GetAbortButton(), nullptr);
    destroy(none);

    auto* all =
        new bcProgressDialog("Job", "Working", 100, frame,
                             wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
    ASSERT_NE(all->GetElapsedLabel(), nullptr);
    ASSERT_NE(all->GetEstimatedLabel(), nullptr);
    ASSERT_NE(all->GetRemainingLabel(), nullptr);
    EXPECT_EQ(all->GetEstimatedLabel()->GetLabel(0), "Unknown");
    // No progress yet: the estimates keep "Unknown", the elapsed time shows.
    all->Update(0);
    EXPECT_EQ(all->GetEstimatedLabel()->GetLabel(0), "Unknown");
    EXPECT_EQ(all->GetRemainingLabel()->GetLabel(0), "Unknown");
    EXPECT_TRUE(all->GetElapsedLabel()->GetLabel(0).Matches("?:??:??"));
    // The read-outs advance on the dialog's own timer.
    ASSERT_TRUE(runEventLoopUntil([&] { return all->GetElapsedTime() >= 1000; }, 20000));
    all->Update(1);
    ASSERT_TRUE(runEventLoopUntil([&] { return all->GetElapsedLabel()->GetLabel(0) != "0:00:00"; }, 20000));
    EXPECT_NE(all->GetEstimatedLabel()->GetLabel(0), "Unknown");
    destroy(all);

    // No caption and no close box; the end still hides it.
    auto* bare =
        new bcProgressDialog("Job", "Working", 3, frame, wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_NO_FRAME);
    EXPECT_EQ(bare->GetWindowStyle(), long(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_TRUE(bare->Update(3));
    EXPECT_FALSE(bare->IsShown());
    EXPECT_TRUE(frame->IsEnabled());
    destroy(bare);
}

// The close box and Escape answer alike while the job runs (the program gives every window it shows the
// Escape of WindowKeys): a job that can be aborted now is aborted; one that cannot goes on with its window
// shown, which says so under its message from then on, and the window hides at the job's end as before.
TEST_F(ProgressDialogs, TheCloseBoxAndEscapeAbortWhatCanBeAbortedAndNeverHideAJobThatGoesOn)
{
    enum class Key
    {
        CloseBox,
        Escape
    };
    const struct
    {
        const char* name;
        int style;
        bool abortGreyed;
        Key key;
        bool aborts;
    } cases[] = {
        {"no abort, close box", wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME, false, Key::CloseBox,
         false},
        {"no abort, Escape", wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME, false, Key::Escape, false},
        {"no frame, close box", wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_NO_FRAME, false, Key::CloseBox, false},
        {"no frame, Escape", wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_NO_FRAME, false, Key::Escape, false},
        {"abort greyed, close box", wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE, true, Key::CloseBox,
         false},
        {"abort greyed, Escape", wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE, true, Key::Escape, false},
        {"abort, close box", wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE, false, Key::CloseBox, true},
        {"abort, Escape", wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE, false, Key::Escape, true},
    };
    const wxString note = bcProgressDialog::CloseRefusedText();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* dialog = new bcProgressDialog("Download config in progress!", "Line:", 100, frame, c.style);
        wxWeakRef<bcProgressDialog> alive(dialog);
        WindowKeys::Install(dialog, nullptr);
        if (c.abortGreyed)
            dialog->DisableAbortButton();
        ASSERT_TRUE(dialog->Update(10, "Line: 3"));
        if (c.key == Key::CloseBox)
            dialog->Close();
        else
        {
            // Escape reaches the window once one of its controls holds the keyboard.
            wxWindow* control = nullptr;
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    if (!dialog->IsActive())
                    {
                        dialog->Raise();
                        dialog->SetFocus();
                    }
                    control = wxWindow::FindFocus();
                    return dialog->IsActive() && control && wxGetTopLevelParent(control) == dialog;
                },
                20000))
                << "the window never held the keyboard";
            // The display hands the key to the control holding the keyboard, and up to the window's hook.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(control);
            control->GetEventHandler()->ProcessEvent(escape);
        }
        if (c.aborts)
        {
            EXPECT_TRUE(runEventLoopUntil([&] { return dialog->IsAborted(); }, 20000)) << "not aborted";
            EXPECT_FALSE(dialog->Update(20));
            destroy(dialog);
            continue;
        }
        EXPECT_TRUE(runEventLoopUntil([&] { return dialog->GetCloseRefusedNote() == note; }, 20000))
            << "the window did not say that the job goes on";
        EXPECT_TRUE(alive && dialog->IsShown()) << "the window hid while its job went on";
        EXPECT_FALSE(dialog->IsAborted());
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_EQ(AccessibleText::GetDescription(dialog), "Line: 3\n" + note);
        // The job's next lines keep the note under them; its end hides the window.
        EXPECT_TRUE(dialog->Update(50, "Line: 4"));
        EXPECT_EQ(dialog->GetMessageLabel()->GetLabel(0), "Line: 4\n" + note);
        EXPECT_TRUE(dialog->Update(100));
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_TRUE(frame->IsEnabled());
        destroy(dialog);
    }
}

} // namespace

// The title and the message are drawn on the canvas: the bus names the window by its title and reads the
// message as its label and its description, also once a job changes the message.
TEST_F(ProgressDialogs, TheTitleAndTheMessageStandOnTheAccessibilityBus)
{
    const struct
    {
        const char* title;
        const char* message;
        int style;
        const char* later; ///< the message a job's update shows next (empty: none)
    } cases[] = {
        {"Config download", "Config download in progress", wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_NO_FRAME,
         ""},
        {"QuorCfg2 upload", "Upload in progress", wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_ELAPSED_TIME,
         "The EEPROM could not be read before the upload"},
        {"QuorDesk init", "Searching Device on /dev/ttyUSB0", wxPD_APP_MODAL | wxPD_AUTO_HIDE,
         "Checking password protection..."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        auto* dialog = new bcProgressDialog(c.title, c.message, 100, frame, c.style);
        EXPECT_EQ(AccessibleText::GetName(dialog), c.title);
        EXPECT_EQ(AccessibleText::GetDescription(dialog), c.message);
        EXPECT_EQ(AccessibleText::LabelTexts(dialog), std::vector<wxString>{c.message});
        if (*c.later)
        {
            if (wxString(c.title) == "QuorDesk init")
                dialog->Pulse(c.later);
            else
                dialog->Update(50, c.later);
            EXPECT_EQ(AccessibleText::GetDescription(dialog), c.later);
            EXPECT_EQ(AccessibleText::LabelTexts(dialog), std::vector<wxString>{c.later});
        }
        destroy(dialog);
    }
}

// The message ("Line: 12" of a download) stands on the bus where it is drawn, inside the window, also after
// an update changed it.
TEST_F(ProgressDialogs, TheMessageLiesOnTheAccessibilityBusWhereItIsDrawn)
{
    auto* dialog = new bcProgressDialog("Download config in progress!", "Line: 0", 100, frame,
                                        wxPD_APP_MODAL | wxPD_ELAPSED_TIME);
    wxWeakRef<bcProgressDialog> still(dialog);
    ASSERT_TRUE(runEventLoopUntil([&] { return still && still->IsShownOnScreen(); }, 20000));
    for (const char* message : {"Line: 0", "Line: 12"})
    {
        SCOPED_TRACE(message);
        if (wxString(message) != "Line: 0")
            dialog->Update(12, message);
        bcLabel* label = dialog->GetMessageLabel();
        const wxRect drawn(dialog->ClientToScreen(label->W()->GetPosition()), label->W()->GetSize());
        const std::vector<wxRect> read = AccessibleText::LabelScreenRects(dialog);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_FALSE(read[0].IsEmpty());
        EXPECT_EQ(read[0], drawn) << "the bus places the message elsewhere than it is drawn";
        EXPECT_TRUE(dialog->GetScreenRect().Contains(read[0]));
    }
    destroy(dialog);
}
