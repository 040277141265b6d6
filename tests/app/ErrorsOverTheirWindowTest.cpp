// An error box belongs to the window that raised it: in the started program's ECU setup wizard a refused
// Next shows its box at once, over the wizard and parented to it, while the wizard is open; a box raised
// by the main window meanwhile waits until the wizard is closed. The boxes are the program's real ones.
#include "app/GuiErrorPresenter.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/ModalQueue.h"
#include "tests/app/MainFrameTestSupport.h"
#include "wizards/setup/ECUSetupWizard.h"
#include "wizards/setup/InjectorSizePage.h"

#include <wx/combobox.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

using mainframetest::MainFrameStart;

namespace {

template <class T> T* shownTop()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<T*>(top); window && window->IsShown())
            return window;
    return nullptr;
}

/// The caption of a box (the message is drawn on its canvas).
wxString textOf(wxWindow* window)
{
    return window->GetLabel();
}

/// Acts from inside whichever modal loop runs, as a user would, one step a tick: steps from the welcome
/// page to the required-fuel page, empties the displacement and presses Next; answers the box that comes;
/// raises an error of the main window; closes the wizard; answers the box that comes then. Past its bound
/// it closes whatever is open, so that a box that never comes fails the test instead of hanging it.
class WizardUser : public wxTimer
{
public:
    explicit WizardUser(wxWindow* frame) : m_frame(frame) { Start(20); }

    void Notify() override
    {
        if (m_clock.Time() > 60000)
        {
            timedOut = true;
            if (auto* box = shownTop<bcMessageDialog>())
                box->EndModal(wxID_OK);
            else if (auto* wizard = shownTop<ECUSetupWizard>())
                wizard->EndModal(wxID_CANCEL);
            else
                Stop();
            return;
        }
        auto* wizard = shownTop<ECUSetupWizard>();
        auto* box = shownTop<bcMessageDialog>();
        switch (m_step)
        {
        case 0: // the welcome page: Next
            if (wizard && !box && wizard->GetCurrentPage() == wizard->GetPage(ECUSetupWizard::WelcomePage))
            {
                mainframetest::pressWizardNextLater(wizard);
                m_step = 1;
            }
            break;
        case 1: // the required-fuel page with a displacement of nothing: Next is refused
            if (wizard && !box && wizard->GetCurrentPage() == wizard->GetPage(ECUSetupWizard::InjectorPage))
            {
                auto* page = static_cast<InjectorSizePage*>(wizard->GetCurrentPage());
                page->m_displacement->ChangeValue("");
                page->calcReqFuel();
                mainframetest::pressWizardNextLater(wizard);
                m_step = 2;
            }
            break;
        case 2: // its box, over the open wizard
            if (box)
            {
                refusedBox = textOf(box);
                refusedParent = box->GetParent();
                refusedWizard = wizard;
                wizardOpenUnderIt = wizard && wizard->IsShown();
                box->EndModal(wxID_OK);
                m_step = 3;
            }
            break;
        case 3: // the wizard holds its page; an error of the main window comes meanwhile
            if (wizard && !box)
            {
                stayedOnPage = wizard->GetCurrentPage() == wizard->GetPage(ECUSetupWizard::InjectorPage);
                const size_t before = ModalQueue::Waiting();
                {
                    const ModalQueue::RaisedBy origin(m_frame);
                    ErrorPresenter::get().showError("Main window", "An error of the main window");
                }
                waitedBehindWizard = ModalQueue::Waiting() == before + 1;
                m_ticks = 0;
                m_step = 4;
            }
            break;
        case 4: // nothing comes over the wizard for a while; then the wizard is closed
            boxOverWizard = boxOverWizard || box;
            if (++m_ticks >= 10 && wizard && !box)
            {
                wizard->EndModal(wxID_CANCEL);
                m_step = 5;
            }
            break;
        case 5: // the main window's box, once the wizard is gone
            if (box)
            {
                laterBox = textOf(box);
                laterParentIsWizard = box->GetParent() && box->GetParent() == refusedWizard;
                wizardOpenUnderLater = wizard != nullptr;
                box->EndModal(wxID_OK);
                m_step = 6;
                Stop();
            }
            break;
        default:
            break;
        }
    }

    bool done() const { return m_step == 6 || timedOut; }

    wxString refusedBox, laterBox;
    wxWindow* refusedParent = nullptr;
    ECUSetupWizard* refusedWizard = nullptr;
    bool wizardOpenUnderIt = false, stayedOnPage = false, waitedBehindWizard = false, boxOverWizard = false;
    bool laterParentIsWizard = true, wizardOpenUnderLater = true, timedOut = false;

private:
    wxWindow* m_frame;
    wxStopWatch m_clock;
    int m_step = 0;
    int m_ticks = 0;
};

} // namespace

TEST_F(MainFrameStart, TheWizardsRefusedNextShowsItsBoxOverItAtOnceAndABoxFromElsewhereWaits)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    // The program's own boxes and presenter, not the recording ones.
    GuiErrorPresenter gui;
    ErrorPresenter::Scoped presenterScope(gui);
    const MyApp::MessageBoxFn recording = MyApp::SetMessageBox({});

    ASSERT_FALSE(ModalQueue::IsBusy()) << "a dialog of an earlier start is still counted open";
    ASSERT_EQ(ModalQueue::Waiting(), 0u);
    WizardUser user(frame);
    wxCommandEvent open(wxEVT_MENU, idMenuECUSetupWizard);
    open.SetEventObject(frame);
    frame->ProcessWindowEvent(open);
    EXPECT_TRUE(runEventLoopUntil([&] { return user.done(); }, 60000));
    MyApp::SetMessageBox(recording);

    EXPECT_FALSE(user.timedOut);
    // The required-fuel page's refusal, which names the field it wants, has the caption "Message".
    EXPECT_EQ(user.refusedBox, "Message");
    EXPECT_TRUE(user.wizardOpenUnderIt) << "the refused Next's box came only after the wizard";
    ASSERT_TRUE(user.refusedWizard);
    EXPECT_EQ(user.refusedParent, user.refusedWizard) << "the box is not the wizard's";
    EXPECT_TRUE(user.stayedOnPage);
    EXPECT_TRUE(user.waitedBehindWizard) << "the main window's error did not wait";
    EXPECT_FALSE(user.boxOverWizard) << "the main window's error came over the wizard";
    EXPECT_EQ(user.laterBox, "Main window");
    EXPECT_FALSE(user.wizardOpenUnderLater);
    EXPECT_FALSE(user.laterParentIsWizard);
    EXPECT_EQ(ModalQueue::Waiting(), 0u);
}
