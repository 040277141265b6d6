// The firmware wizard's close question in the started program, online on the simulated ECU of firmware
// 1.2.23: Escape asks whether to end the wizard, in the toolkit's own message box, and the box is owned by
// the wizard, not by whatever window is active (a corner notice that slides away while the box is open
// took the box's owner with it, and the box's end crashed the program). A close given while the question
// is open is not asked again; No keeps the wizard, Yes ends it, and the program lives on. The main window's
// exit question likewise: a close given while it is open is refused, not asked again over it.
#include "app/MainFrameIds.h"
#include "canvas/bcStateWizardDialog.h"
#include "config/QDPreferences.h"
#include "controls/InfoWindow.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <vector>

using namespace mainframetest;

namespace wizard_close_question_tests {

/// The toolkit's message boxes that come up, as the modal hook sees them enter.
class BoxesSeen : public wxModalDialogHook
{
public:
    BoxesSeen() { Register(); }
    ~BoxesSeen() override { Unregister(); }

    /// The boxes open now, the one on top last.
    std::vector<wxMessageDialog*> open() const
    {
        std::vector<wxMessageDialog*> shown;
        for (const wxWeakRef<wxDialog>& box : m_open)
            if (box)
                shown.push_back(static_cast<wxMessageDialog*>(box.get()));
        return shown;
    }
    size_t mostAtOnce = 0;
    int entered = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        {
            m_open.emplace_back(box);
            ++entered;
            mostAtOnce = std::max(mostAtOnce, open().size());
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        m_open.erase(
            std::remove_if(m_open.begin(), m_open.end(),
                           [dialog](const wxWeakRef<wxDialog>& d) { return !d || d.get() == dialog; }),
            m_open.end());
    }

private:
    std::vector<wxWeakRef<wxDialog>> m_open;
};

/// Answers the toolkit's message box as a click on a button does; false when it is not on screen yet.
bool respond(wxMessageDialog& box, int response)
{
    using Respond = void (*)(void*, int);
    using Visible = int (*)(void*);
    static const auto answer = reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    static const auto visible = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    if (!answer || !visible || !box.GetHandle() || !visible(box.GetHandle()))
        return false;
    answer(box.GetHandle(), response);
    return true;
}
constexpr int GtkYes = -8, GtkNo = -9;

/// Escape typed in the wizard, as its key hook hears it.
void typeEscape(wxWindow* wizard)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(wizard);
    wizard->GetEventHandler()->ProcessEvent(key);
}

/// Drives the wizard from inside its own loop: the steps below, one on each tick that finds its moment.
/// Never blocks in a tick (each box runs its own loop, in which the ticks go on).
class Script : public wxTimer
{
public:
    Script(BoxesSeen& boxes, bool withNotice) : m_boxes(boxes), m_withNotice(withNotice) { Start(20); }

    void Notify() override
    {
        if (m_clock.Time() > 120000)
        {
            timedOut = true;
            for (wxMessageDialog* box : m_boxes.open())
                respond(*box, GtkNo);
            if (m_wizard)
                m_wizard->EndModal(wxID_CANCEL);
            Stop();
            return;
        }
        const std::vector<wxMessageDialog*> open = m_boxes.open();
        switch (m_step)
        {
        case 0: // the wizard is up and at work
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* wizard = dynamic_cast<QuickFirmwareUpgradeDialog*>(top))
                    if (wizard->IsModal() && wizard->IsShownOnScreen())
                    {
                        m_wizard = wizard;
                        wizardSeen = wizard;
                    }
            if (!m_wizard)
                return;
            if (m_withNotice)
                InfoWindow::Display(nullptr, "Information", "Config download completed successfully!",
                                    INFOWINDOW_SLIDE | INFOWINDOW_INFO, 600000, 1);
            m_step = 1;
            return;
        case 1: // the notice (when there is one) is on screen and is the active window as Escape comes
            if (m_withNotice)
            {
                m_notice = InfoWindow::FindShown("Config download completed successfully!");
                if (!m_notice || !m_notice->IsShownOnScreen())
                    return;
            }
            m_step = 2;
            m_wizard->CallAfter([wizard = m_wizard, notice = m_notice] {
                if (notice)
                    notice->GetChildren().back()->SetFocus();
                if (wizard)
                    typeEscape(wizard);
            });
            return;
        case 2: // the first question: its owner, a second close given meanwhile, the notice gone, then No
        case 4: // the second question: Yes
            if (open.empty())
                return;
            if (m_step == 2 && !m_closedAgain)
            {
                owners.push_back(open.back()->GetParent());
                m_closedAgain = true;
                m_wizard->CallAfter([wizard = m_wizard] {
                    if (wizard)
                        wizard->Close();
                });
                return;
            }
            if (m_step == 2 && m_notice)
            {
                m_notice->Destroy();
                return;
            }
            if (m_step == 4 && owners.size() < 2)
                owners.push_back(open.back()->GetParent());
            // Past the second close's turn: what it raised would stand over the first box.
            if (++m_ticksOpen < 10)
                return;
            mostQuestionsAtOnce = std::max(mostQuestionsAtOnce, open.size());
            if (!respond(*open.back(), m_step == 2 ? GtkNo : GtkYes))
                return;
            m_ticksOpen = 0;
            ++m_step;
            return;
        case 3: // No kept the wizard: Escape asks again
            if (!open.empty() || !m_wizard)
                return;
            keptOnNo = m_wizard->IsShown();
            m_step = 4;
            m_wizard->CallAfter([wizard = m_wizard] {
                if (wizard)
                    typeEscape(wizard);
            });
            return;
        default:
            Stop();
            return;
        }
    }

    bool answeredBoth() const { return m_step >= 5; }
    /// The owners of the two questions, as each was on screen.
    std::vector<wxWindow*> owners;
    size_t mostQuestionsAtOnce = 0;
    bool keptOnNo = false;
    bool timedOut = false;
    wxWeakRef<QuickFirmwareUpgradeDialog> m_wizard;
    /// The wizard as it was, to tell its questions' owner by after it is gone.
    const wxWindow* wizardSeen = nullptr;

private:
    BoxesSeen& m_boxes;
    const bool m_withNotice;
    wxWeakRef<InfoWindow> m_notice;
    wxStopWatch m_clock;
    int m_step = 0;
    int m_ticksOpen = 0;
    bool m_closedAgain = false;
};

class WizardCloseQuestion : public OnlineStart, public ::testing::WithParamInterface<bool>
{
protected:
    WizardCloseQuestion() : OnlineStart("sim_car") { loadK7Pages1223(ecu); }
    ~WizardCloseQuestion() override { bcStateWizardDialog::SetCloseConfirmer(nullptr); }
};

TEST_P(WizardCloseQuestion, IsOwnedByTheWizardAskedOnceAtATimeAndEndsItOnYes)
{
    const bool withNotice = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnline(frame, [](STDataMgrFacade&) { return true; }));
    frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    wxWeakRef<MainFrame> alive(frame);

    BoxesSeen boxes;
    Script script(boxes, withNotice);
    // Tools > Firmware > Firmware update wizard: its loop runs until the wizard is closed.
    wxCommandEvent command(wxEVT_MENU, idMenuFirmwareUploadWizard);
    frame->GetEventHandler()->ProcessEvent(command);

    ASSERT_TRUE(alive) << "the program's window is gone";
    EXPECT_FALSE(script.timedOut) << "a question did not come or did not take its answer";
    EXPECT_TRUE(script.answeredBoth());
    EXPECT_TRUE(script.keptOnNo) << "No ended the wizard";
    EXPECT_EQ(boxes.entered, 2) << "the close given while the question was open was asked again";
    EXPECT_EQ(boxes.mostAtOnce, 1u);
    EXPECT_EQ(script.owners.size(), 2u);
    for (wxWindow* owner : script.owners)
        EXPECT_TRUE(owner && owner == script.wizardSeen)
            << "a question owned by " << (owner ? owner->GetClassInfo()->GetClassName() : L"no window");
    EXPECT_TRUE(runEventLoopUntil([&] { return !frame->IsFirmwareWizardOpen(); }, 20000))
        << "Yes did not end the wizard";
    EXPECT_FALSE(script.m_wizard);
    // The program goes on: the ECU stays online and its window answers a command.
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->GetController()->isK7Online(); }, 60000));
}

INSTANTIATE_TEST_SUITE_P(Notice, WizardCloseQuestion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithTheNoticeOnScreen")
                                               : std::string("WithoutANotice");
                         });

class ExitQuestion : public MainFrameStart
{
};

TEST_F(ExitQuestion, IsAskedOnceAtATimeAndACloseGivenMeanwhileIsRefused)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QDPreferences::SetValue("/general/exitquestion", 1L);
    int asked = 0;
    bool closedMeanwhile = true;
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(
        [&](const wxString&, const wxString& caption, long, const MsgDlgExtraButtonsObjArray&) {
            ++asked;
            if (asked == 1 && caption == "Confirm exit")
                closedMeanwhile = frame->Close(false);
            return wxNO;
        });
    const bool closed = frame->Close(false);
    MyApp::SetMessageBox(previous);
    EXPECT_EQ(asked, 1) << "the close given while the question was open asked it again";
    EXPECT_FALSE(closedMeanwhile) << "the close given while the question was open was not refused";
    EXPECT_FALSE(closed);
    runEventLoopFor(100);
    EXPECT_TRUE(wxTopLevelWindows.Find(frame) != nullptr && !frame->IsBeingDeleted())
        << "No closed the window";
}

} // namespace wizard_close_question_tests
