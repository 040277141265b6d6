// The grid driven through the display's own pointer and keyboard (XTest through wxUIActionSimulator):
// a click takes the focus and moves the cursor; keys reach the grid the real way.
#include "tests/support/DisplayInputLock.h"
#include "tests/tableeditor/GridTestSupport.h"
#include "widgets/QuorControlBase.h"

#include <gtest/gtest.h>

#include <wx/timer.h>
#include <wx/uiaction.h>

using gridtest::GridFixture;

namespace {

// Keeps the focus messages in the order they arrive, so the test can look at the first one after
// the click.
class FocusRecorder : public FocusParentSinkerBase
{
public:
    void OnFocusMsg(int message) override { messages.push_back(message); }
    std::vector<int> messages;
};

} // namespace

TEST(GridDisplayInput, PointerAndKeysEditTheGrid)
{
    // Declared first and so destroyed last: the display's input stays reserved until the grid and
    // its frame are gone.
    DisplayInputLock turn;
    // Outlives the grid, which reports its focus loss while it is destroyed.
    FocusRecorder focus;
    GridFixture f(4, 4, wxSize(400, 250), true);
    f.fill(50);
    // The large step is what R and Q add and take away below; E and W use the small step, which
    // shows as 0.1 in the expected values.
    f.grid->SetLargeStepValue(5);
    f.grid->SetFocusParentSinker(&focus);
    f.frame->Raise();
    // The simulator clicks at a screen position, not at a window, so the grid must be on screen
    // and painted before its cell has a place that can be hit.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return f.grid->IsShownOnScreen() && f.grid->GetPaintCount() > 0; }, 20000));

    wxUIActionSimulator sim;
    // The cell rectangle is in the grid's client coordinates; its middle is converted to screen
    // coordinates for the pointer.
    const wxRect cell = f.grid->GetCellRectPix(1, 1);
    const wxPoint target =
        f.grid->ClientToScreen(cell.GetTopLeft() + wxPoint(cell.width / 2, cell.height / 2));
    // A click that gets lost is made again: each try waits up to 500 for the cursor, within the
    // outer limit of 20000. Repeating is harmless, since another click on the same cell leaves the
    // cursor at (1, 1).
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(target);
            sim.MouseClick();
            return runEventLoopUntil([&] { return f.grid->GetCursor() == wxPoint(1, 1); }, 500);
        },
        20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return f.grid->HasFocus(); }, 20000));
    EXPECT_FALSE(focus.messages.empty());
    EXPECT_EQ(focus.messages.front(), 0);
    // Drained before clearing, so that late events of the click are thrown away here and not
    // counted for the first key.
    f.drain();
    f.parent->events.clear();

    struct Step
    {
        const char* name;
        int key;
        int modifiers;
        std::function<bool()> done;
        std::vector<int> kinds;
    };
    // The steps share one grid and depend on their order. Cell (1, 1) goes 50, 50.1, 55.1, 55.0,
    // 50.0; then (1, 2) is raised to 55 and locked. Ctrl+U waits for its event instead of a value,
    // because (1, 1) is back at 50 by then and the locked cell must not change.
    const std::vector<Step> steps = {
        {"E", 'e', 0, [&] { return f.grid->GetCellValue(1, 1) == 50.1; }, {TableEditorEvent::CELL_CHANGED}},
        {"R", 'r', 0, [&] { return f.grid->GetCellValue(1, 1) == 55.1; }, {TableEditorEvent::CELL_CHANGED}},
        {"W", 'w', 0, [&] { return f.grid->GetCellValue(1, 1) == 55.0; }, {TableEditorEvent::CELL_CHANGED}},
        {"Q", 'q', 0, [&] { return f.grid->GetCellValue(1, 1) == 50.0; }, {TableEditorEvent::CELL_CHANGED}},
        {"Right",
         WXK_RIGHT,
         0,
         [&] { return f.grid->GetCursor() == wxPoint(1, 2); },
         {TableEditorEvent::CURSOR_MOVED}},
        {"R again",
         'r',
         0,
         [&] { return f.grid->GetCellValue(1, 2) == 55.0; },
         {TableEditorEvent::CELL_CHANGED}},
        {"L", 'l', 0, [&] { return f.grid->IsCellLocked(1, 2); }, {}},
        {"Left",
         WXK_LEFT,
         0,
         [&] { return f.grid->GetCursor() == wxPoint(1, 1); },
         {TableEditorEvent::CURSOR_MOVED}},
        {"E", 'e', 0, [&] { return f.grid->GetCellValue(1, 1) == 50.1; }, {TableEditorEvent::CELL_CHANGED}},
        {"U", 'u', 0, [&] { return f.grid->GetCellValue(1, 1) == 50.0; }, {TableEditorEvent::CELL_CHANGED}},
        {"Ctrl+U keeps the locked cell",
         'u',
         wxMOD_CONTROL,
         [&] { return f.parent->kinds() == std::vector<int>{TableEditorEvent::ALL_UNDONE}; },
         {TableEditorEvent::ALL_UNDONE}},
        {"keypad Right moves the load",
         WXK_NUMPAD_RIGHT,
         0,
         [&] { return f.grid->GetCurrentLoadColValue() == 10.0; },
         {}},
    };
    // The key goes through the display and arrives later, so its effect is polled for. The drain
    // after it collects the remaining events, and a surplus one fails the comparison.
    for (const Step& step : steps)
    {
        f.parent->events.clear();
        sim.Char(step.key, step.modifiers);
        EXPECT_TRUE(runEventLoopUntil(step.done, 20000)) << step.name;
        f.drain();
        EXPECT_EQ(f.parent->kinds(), step.kinds) << step.name;
    }
    EXPECT_EQ(f.grid->GetCellValue(1, 2), 55.0);

    // A typed digit opens the value dialog; the next digit and Enter go to the dialog.
    wxTimer guard;
    // An open value dialog runs its own modal loop, which would hold the test if the digit or
    // Enter never arrived. The timer finds the dialog through its OK button and ends it; with no
    // dialog open it does nothing.
    guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        if (wxWindow* ok = wxWindow::FindWindowById(QUORCellEditorDialog::OkId))
            static_cast<wxDialog*>(ok->GetParent())->EndModal(QUORCellEditorDialog::CancelId);
    });
    guard.StartOnce(20000);
    f.parent->events.clear();
    // Queued now but run from the event loop, so 5 and Enter are sent after the 7 below and the
    // dialog reads 75.
    wxTheApp->CallAfter([&] {
        sim.Char('5');
        sim.Char(WXK_RETURN);
    });
    sim.Char('7');
    EXPECT_TRUE(runEventLoopUntil([&] { return f.grid->GetCellValue(1, 1) == 75.0; }, 20000));
    f.drain();
    EXPECT_EQ(f.parent->kinds(), std::vector<int>{TableEditorEvent::CELL_CHANGED});
    guard.Stop();
}
