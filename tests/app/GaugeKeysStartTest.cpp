// The keys of a gauge on a dashboard page of the started program, pressed on the display's own keyboard
// (XTest through wxUIActionSimulator): a clicked gauge gets them, not the page it sits on.
#include "app/MainFrame.h"
#include "gps/ui/GPSRouteGauge.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/app/RefusedMapsXml.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/multi/DifferentialGauge.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

namespace {

using mainframetest::findIn;
using mainframetest::MainFrameStart;

/// The page (carrier) whose canvas holds `window`, or null.
GaugeCarrierAuiMDIChildFrame* pageOf(wxWindow* window)
{
    for (wxWindow* up = window; up; up = up->GetParent())
        if (auto* page = dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(up))
            return page;
    return nullptr;
}

TEST_F(MainFrameStart, PointerKeysOfAClickedGaugeReachItAndNotItsPage)
{
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    // A map server that is never reached: the tiles stay missing, the keys work all the same.
    temp.write("config/maps.xml", kRefusedMapsXml);
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    openLog(frame, log);
    // The route gauge and a differential gauge beside the group's own gauges, and one far below them: the
    // page can scroll.
    GaugeGroupManagerSQL* groups =
        loadShippedGroups(frame, "(1, 'latitudeDec', 'GPS route', 10, 300, 400, 300, ''), "
                                 "(1, 'rpm', 'Differ', 420, 300, 300, 100, '0'), "
                                 "(1, 'rpm', 'Digital', 10, 2500, 200, 100, '')");
    ASSERT_TRUE(groups);
    groups->showGroup("Main", false);

    GPSRouteGauge* gauge = nullptr;
    DifferentialGauge* differential = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            gauge = findIn<GPSRouteGauge>(frame);
            differential = findIn<DifferentialGauge>(frame);
            return gauge && gauge->IsShownOnScreen() && gauge->IsInitialized() && differential &&
                   differential->IsShownOnScreen() && !groups->IsFirstFocusPending();
        },
        20000));
    GaugeCarrierAuiMDIChildFrame* page = pageOf(gauge);
    ASSERT_TRUE(page);
    wxScrolled<wxPanel>* canvas = page->GetCanvas();
    ASSERT_TRUE(canvas);

    DisplayInputLock turn;
    frame->Raise();
    wxUIActionSimulator sim;
    // A click near the top of the gauge, clear of its own buttons and slider, as the user gives it the keys.
    auto click = [&](wxWindow* target) {
        const wxPoint inside = target->ClientToScreen(wxPoint(target->GetClientSize().x / 2, 40));
        return runEventLoopUntil(
            [&] {
                sim.MouseMove(inside);
                sim.MouseClick();
                runEventLoopFor(50);
                return wxWindow::FindFocus() == target;
            },
            20000);
    };
    ASSERT_TRUE(click(gauge));

    sim.Char('h');
    EXPECT_TRUE(runEventLoopUntil([&] { return gauge->IsHelpShown(); }, 20000)) << "H shows the help";
    sim.Char('h');
    EXPECT_TRUE(runEventLoopUntil([&] { return !gauge->IsHelpShown(); }, 20000)) << "H again hides it";

    // The page can scroll, and Page Up and Page Down are the page's keys too: the gauge's zoom takes them.
    ASSERT_GT(canvas->GetVirtualSize().y, canvas->GetClientSize().y);
    const wxPoint viewStart = canvas->GetViewStart();
    const int zoom = gauge->GetZoom();
    sim.Char(WXK_PAGEUP);
    EXPECT_TRUE(runEventLoopUntil([&] { return gauge->GetZoom() == zoom + 1; }, 20000))
        << "Page Up zooms in from " << zoom << ", now " << gauge->GetZoom();
    sim.Char(WXK_PAGEDOWN);
    EXPECT_TRUE(runEventLoopUntil([&] { return gauge->GetZoom() == zoom; }, 20000))
        << "Page Down zooms out again, now " << gauge->GetZoom();
    runEventLoopFor(100);
    EXPECT_EQ(canvas->GetViewStart(), viewStart) << "the page did not scroll";

    // Another gauge with keys of its own, clicked next, takes its key from there on.
    ASSERT_TRUE(click(differential));
    const bool lambda = differential->IsLambdaPosition();
    sim.Char('l');
    EXPECT_TRUE(runEventLoopUntil([&] { return differential->IsLambdaPosition() != lambda; }, 20000))
        << "L moves the lambda";
    sim.Char('h');
    runEventLoopFor(200);
    EXPECT_FALSE(gauge->IsHelpShown()) << "the route gauge no longer has the keys";
}

} // namespace
