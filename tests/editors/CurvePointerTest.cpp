// A point dragged through the display's own pointer (XTest through wxUIActionSimulator) for about three
// seconds: the timer writes its x and y about once a second and reads the page back once after the drop.
#include "tests/editors/CurveRig.h"
#include "tests/support/DisplayInputLock.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using curvetest::CurveRig;

TEST(CurvePointer, PointerDraggingAPointWritesInBatchesAndReadsBackOnce)
{
    DisplayInputLock turn;
    CurveRig rig;
    CurveEditor* e = rig.open("main", false);
    rig.frame->Show();
    rig.frame->Raise();
    AggGraphControl* graph = e->GetGraph();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return graph->IsShownOnScreen() && graph->GetPaintCount() > 0; }, 20000));

    const wxRealPoint start =
        graph->transformFromWorldToScreen(3000 - graph->m_xMin, 20 - graph->m_yMin, false);
    const wxPoint target = graph->ClientToScreen(wxPoint(int(start.x), int(start.y)));
    wxUIActionSimulator sim;
    sim.MouseMove(target);
    ASSERT_TRUE(runEventLoopUntil([&] { return wxGetMousePosition() == target; }, 20000));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return e->isRowSelected(2); }, 20000));

    // Up and to the right, 6 pixels a move (more than half an x step) for three seconds: both coordinates
    // change at every processed move.
    const wxLongLong began = wxGetLocalTimeMillis();
    int step = 0;
    while (wxGetLocalTimeMillis() - began < 3000)
    {
        ++step;
        sim.MouseMove(target + wxPoint(6 * step, -6 * step));
        runEventLoopFor(120);
    }
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return rig.mgr.readBacks >= 1; }, 20000));
    runEventLoopFor(1500);
    const double seconds = (wxGetLocalTimeMillis() - began).ToDouble() / 1000;
    EXPECT_EQ(rig.mgr.readBacks, 1) << "one read-back after the drop";
    const size_t xWrites = rig.writesAt(2).size();
    const size_t yWrites = rig.writesAt(10).size();
    EXPECT_GE(xWrites, 1u);
    EXPECT_GE(yWrites, 1u);
    EXPECT_LE(double(xWrites), seconds + 1) << "at most one write a tick";
    EXPECT_LE(double(yWrites), seconds + 1);
    EXPECT_GT(e->getViewerValue({0, 2}), 3000);
    EXPECT_GT(e->getViewerValue({1, 2}), 20);
    EXPECT_EQ(rig.model(*rig.x, 2), e->getViewerValue({0, 2}));
    EXPECT_EQ(rig.model(*rig.y, 2), e->getViewerValue({1, 2}));
    // Within a tick the x cell comes before the y cell.
    const auto writes = rig.sink.all<WritePageCommand>();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front()->offset, 2u);
}
