// The 3-D view driven through the display's own keyboard (XTest through wxUIActionSimulator) with its
// shipped key profile: moves that follow the turn, highlight growth and one event for the raised block,
// move and copy, zoom stops, the range prompt, and keys passed on in edit mode.
#include "tests/support/DisplayInputLock.h"
#include "tests/table3d/Table3DSupport.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using namespace table3dtest;

TEST(TableView3DInput, PointerKeysMoveHighlightEditAndZoom)
{
    DisplayInputLock turn;
    ViewFixture f(wxSize(400, 300), true);
    TableEditor3D* view = f.view;
    f.frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return view->IsShownOnScreen(); }, 20000));
    wxUIActionSimulator sim;
    const wxPoint centre = view->ClientToScreen(wxPoint(200, 150));
    // A single click can come before the window is ready to take focus, so the outer wait repeats
    // the move and click until the view has it. Without focus the simulated keys would go
    // elsewhere.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(centre);
            sim.MouseClick();
            return runEventLoopUntil([&] { return view->HasFocus(); }, 500);
        },
        20000));
    wxString answer = "4";
    TableEditor3D::SetTextPrompt([&](const wxString&) { return answer; });

    // A step with no `before` carries on from the state the previous step left, so the order of
    // the table matters: "E raises" needs the highlight over columns 1 to 3 that the two
    // Ctrl+Right steps built, taking 2, 3, 4 to 3, 4, 5.
    struct Step
    {
        const char* name;
        std::function<void()> before;
        int key;
        int modifiers;
        std::function<bool()> done;
        std::vector<int> kinds;
    };
    auto at = [view](int col, int row) { return view->GetCursor() == wxPoint(col, row); };
    // The returned lambda runs later, in the loop, so it copies the position and turn instead of
    // referring to parameters that are gone by then.
    auto place = [view](int col, int row, double rotationY) {
        return [=] {
            view->SetRotation(0, rotationY);
            view->MoveCursorToPosition(wxPoint(col, row));
        };
    };
    const std::vector<Step> steps = {
        {"Right at turn 0",
         place(2, 2, 0),
         WXK_RIGHT,
         0,
         [&] { return at(3, 2); },
         {TableEditorEvent::CURSOR_MOVED}},
        {"Up at turn 0", nullptr, WXK_UP, 0, [&] { return at(3, 1); }, {TableEditorEvent::CURSOR_MOVED}},
        {"Right at a quarter turn goes up",
         place(3, 1, 1.570796325),
         WXK_RIGHT,
         0,
         [&] { return at(3, 0); },
         {TableEditorEvent::CURSOR_MOVED}},
        {"Left at turn 3.0 goes right",
         place(3, 0, 3.0),
         WXK_LEFT,
         0,
         [&] { return at(4, 0); },
         {TableEditorEvent::CURSOR_MOVED}},
        {"Ctrl+Right grows the highlight",
         place(1, 1, 0),
         WXK_RIGHT,
         wxMOD_CONTROL,
         [&] { return at(2, 1) && view->IsHighlighted(1, 1) && view->IsHighlighted(1, 2); },
         {}},
        {"again",
         nullptr,
         WXK_RIGHT,
         wxMOD_CONTROL,
         [&] { return at(3, 1) && view->IsHighlighted(1, 3); },
         {}},
        {"E raises the three cells at once",
         nullptr,
         'e',
         0,
         [&] { return view->GetCellValue(1, 1) == 3 && view->GetCellValue(1, 3) == 5; },
         {TableEditorEvent::CELLS_CHANGED}},
        {"Shift+Left copies",
         place(3, 2, 0),
         WXK_LEFT,
         wxMOD_SHIFT,
         [&] { return at(2, 2) && view->GetCellValue(2, 2) == 5; },
         {TableEditorEvent::CELLS_COPIED}},
        {"PageUp zooms in",
         nullptr,
         WXK_PAGEUP,
         0,
         [&] { return std::abs(view->GetZoom() - 0.9) < 1e-9; },
         {}},
        {"N asks for the range minimum", nullptr, 'n', 0, [&] { return view->GetRangeMin() == 4; }, {}},
    };
    for (const Step& step : steps)
    {
        if (step.before)
            step.before();
        // Deliver what `before` may have posted, then forget it, so that the comparison below sees
        // the key's own events.
        f.kinds();
        f.parent->events.clear();
        sim.Char(step.key, step.modifiers);
        EXPECT_TRUE(runEventLoopUntil(step.done, 20000)) << step.name;
        EXPECT_EQ(f.kinds(), step.kinds) << step.name;
    }
    for (int i = 0; i < 6; ++i)
        sim.Char(WXK_PAGEUP);
    EXPECT_TRUE(runEventLoopUntil([&] { return std::abs(view->GetZoom() - 0.5) < 1e-9; }, 20000));
    // From 0.9, six steps would reach 0.3 without a stop, and the wait above could be met while
    // passing 0.5. One more step in and one out ends at 0.6 only if the zoom was held at 0.5.
    sim.Char(WXK_PAGEUP);
    sim.Char(WXK_PAGEDOWN);
    EXPECT_TRUE(runEventLoopUntil([&] { return std::abs(view->GetZoom() - 0.6) < 1e-9; }, 20000))
        << "zoom stops at 0.5";

    // In the dashboard's edit mode the keys pass the view by.
    int keysSeen = 0;
    // Counting arrivals gives the test something to wait for; an unchanged cursor would prove
    // nothing while the keys are still on their way. Skip() lets the view's own handler see the
    // key too.
    view->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
        ++keysSeen;
        e.Skip();
    });
    f.parent->editMode = true;
    // The copy step left 5 here, under the cursor. Were 'e' or Left handled, the value would
    // become 6 or the cursor would leave (2, 2).
    const double before = view->GetCellValue(2, 2);
    sim.Char('e');
    sim.Char(WXK_LEFT);
    ASSERT_TRUE(runEventLoopUntil([&] { return keysSeen >= 2; }, 20000));
    EXPECT_EQ(view->GetCursor(), wxPoint(2, 2));
    f.parent->editMode = false;
    sim.Char(WXK_RIGHT);
    EXPECT_TRUE(runEventLoopUntil([&] { return at(3, 2); }, 20000)) << "the view still takes keys afterwards";
    EXPECT_EQ(view->GetCellValue(2, 2), before);
    // The prompt is shared by the class and refers to the local `answer`, so it has to be taken
    // out before this function returns.
    TableEditor3D::SetTextPrompt(nullptr);
}
