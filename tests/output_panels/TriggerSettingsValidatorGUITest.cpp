// The trigger settings validation window over a rule file in the config folder: the rows of a result and
// their icons, a second result that replaces the first, the pane caption that moves the caption-less frame
// through the display's own pointer (except for its button strip), and the pane's close that destroys it.
#include "dialogs/outputs/TriggerSettingsValidatorGUI.h"
#include "common/DirHelper.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

// Members are built in declaration order, so the scope and the folder exist before the constructor
// body uses them, and they are destroyed after the destructor body has dealt with the window.
class ValidationWindow : public ::testing::Test
{
protected:
    ValidationWindow()
    {
        // The paths and the rule file are in place before the window is created, so the tests do
        // not depend on whether it reads them on construction or at the first validate().
        DirHelper::SetPath(DH_CONFIG, dir.path());
        DirHelper::SetPath(DH_ICONS, dir.path());
        // After XML unescaping the checks read "tdc <= 127.5" and "first < teeth". A rule is
        // reported when its check is false, so 130 fails the first one and 60 passes it.
        dir.write(
            "TriggerSettingsValidation.xml",
            "<TriggerSettingsValidation><Rules>"
            "<Rule type=\"error\" check=\"tdc &lt;= 127.5\" message=\"TDC too late\"/>"
            "<Rule type=\"warning\" check=\"first &lt; teeth\" message=\"First tooth beyond the wheel\"/>"
            "</Rules></TriggerSettingsValidation>");
        window = new TriggerSettingsValidatorGUI(nullptr);
        window->SetSize(420, 200);
    }
    // The weak reference is already null when a test has closed the window itself. Otherwise
    // Destroy() may only queue the frame for deletion, and the idle pass deletes it while the
    // folder still exists.
    ~ValidationWindow() override
    {
        if (window)
            window->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The keys must match the variable names in the rule checks written by the constructor.
    static DoubleHash values(double tdc, double first, double teeth)
    {
        DoubleHash v;
        v["tdc"] = tdc;
        v["first"] = first;
        v["teeth"] = teeth;
        return v;
    }
    // Reads the icon index of column 0, the default column of a wxListItem. The mask is needed
    // because GetItem() fills in just the fields asked for. The message is in column 1, see
    // text().
    int image(long row) const
    {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        window->list()->GetItem(item);
        return item.GetImage();
    }
    wxString text(long row) const { return window->list()->GetItemText(row, 1); }
    /// A left press on the frame at x from its right edge, on the pane caption.
    void pressAt(int fromRight)
    {
        // The event goes straight to the handler, so the real pointer is not involved. At a width
        // of 420, a distance of 10 gives x = 410.
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.m_x = window->GetSize().x - fromRight;
        press.m_y = 8;
        press.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(press);
    }

    DirHelper::Scope scope;
    TempDir dir;
    wxWeakRef<TriggerSettingsValidatorGUI> window;
};

} // namespace

TEST_F(ValidationWindow, ResultsShowOneRowPerFailedRuleOrAllSettingsAreOk)
{
    EXPECT_EQ(window->GetTitle(), "Trigger Settings Validation Result");
    EXPECT_EQ(window->GetWindowStyleFlag() & wxCAPTION, 0);
    // 60 <= 127.5 and 10 < 58 both hold, so a single row with its own icon, 3, stands in for an
    // empty result.
    window->validate(values(60, 10, 58));
    ASSERT_EQ(window->list()->GetItemCount(), 1);
    EXPECT_EQ(image(0), 3);
    EXPECT_EQ(text(0), "All settings are OK");

    // 130 <= 127.5 and 60 < 58 are both false. The error row gets icon 2 and the warning row icon
    // 1, in the order of the rules.
    window->validate(values(130, 60, 58));
    ASSERT_EQ(window->list()->GetItemCount(), 2);
    EXPECT_EQ(image(0), 2);
    EXPECT_EQ(text(0), "TDC too late");
    EXPECT_EQ(image(1), 1);
    EXPECT_EQ(text(1), "First tooth beyond the wheel");
    EXPECT_EQ(window->list()->GetColumnCount(), 2);

    // Going from two rows to one shows that old rows are removed; appending would give three.
    window->validate(values(130, 10, 58));
    ASSERT_EQ(window->list()->GetItemCount(), 1);
    EXPECT_EQ(text(0), "TDC too late");
}

TEST_F(ValidationWindow, TheButtonStripOfTheCaptionDoesNotStartAMove)
{
    window->Show();
    // The two presses bracket the edge of the strip: 10 pixels from the right is inside it, 30 is
    // outside.
    pressAt(10);
    EXPECT_FALSE(window->isMoving());
    pressAt(30);
    EXPECT_TRUE(window->isMoving());
    wxMouseEvent release(wxEVT_LEFT_UP);
    window->GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(window->isMoving());
}

TEST_F(ValidationWindow, PointerDraggingTheCaptionMovesTheWindowByThePointersPath)
{
    // Declared first, so it lives until the simulated button is up again at the end of the test.
    // The simulator drives the display's real pointer.
    DisplayInputLock turn;
    window->Move(100, 100);
    window->Show();
    window->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return window->IsShownOnScreen(); }, 20000));
    runEventLoopFor(200);
    // Taken after the frame is on screen and events have run for a while, since a window manager
    // may still place it after Show(). The final position is measured against this point.
    const wxPoint before = window->GetPosition();
    const wxPoint caption = window->ClientToScreen(wxPoint(window->GetClientSize().x - 60, 8));
    wxUIActionSimulator sim;
    sim.MouseMove(caption);
    // Input is delivered asynchronously; pressing before the pointer arrives could hit another
    // spot.
    ASSERT_TRUE(runEventLoopUntil([&] { return wxGetMousePosition() == caption; }, 20000));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return window->isMoving(); }, 20000));
    // The targets are offsets from the fixed starting point, not from the moving frame. The eighth
    // is (5 * 8, 3 * 8) = (40, 24), the distance the frame must have travelled.
    for (int step = 1; step <= 8; ++step)
    {
        sim.MouseMove(caption + wxPoint(5 * step, 3 * step));
        runEventLoopFor(30);
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return window->GetPosition() == before + wxPoint(40, 24); }, 20000))
        << window->GetPosition().x << ", " << window->GetPosition().y;
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->isMoving(); }, 20000));
}

TEST_F(ValidationWindow, ClosingTheResultPaneDestroysTheWindow)
{
    window->Show();
    // GetManager() asks upwards from the list through its parents, so it finds the manager of the
    // frame that holds it.
    wxAuiManager* manager = wxAuiManager::GetManager(window->list());
    ASSERT_NE(manager, nullptr);
    // For an unknown name GetPane() returns a shared null pane rather than failing, hence the
    // IsOk() check before its address goes into the event.
    wxAuiPaneInfo& pane = manager->GetPane("name");
    ASSERT_TRUE(pane.IsOk());
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(manager);
    close.SetPane(&pane);
    manager->ProcessEvent(close);
    // Deletion may wait for the event loop, so the loop runs until the weak reference turns null.
    ASSERT_TRUE(runEventLoopUntil([&] { return !window; }, 20000));
}
