// Notification windows under the virtual X server: one window per message, stacked up inside the work area,
// the opacity and position steps, the whole life of a window, clicks and links.
#include "controls/InfoWindow.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/html/htmlwin.h>
#include <wx/settings.h>

#include <algorithm>
#include <list>
#include <vector>

namespace {
// Steps, places and links are checked as plain function results, without a window. The other cases
// call Display(), get the window back from FindShown() and run the event loop until it reaches a
// state. Shown windows are found by their message text in a class-wide list, so a window left over
// from one case would get in the way of the next; the fixture's destructor destroys what is left
// and waits for the list to empty. titleOf() picks the title band by its type among the direct
// children and gives null when there is none.
OwnStaticText* titleOf(InfoWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* label = dynamic_cast<OwnStaticText*>(child))
            return label;
    return nullptr;
}

bool allClosed()
{
    // Top-level windows are deleted in idle time after Destroy(), so without this call the list
    // might not empty while the loop waits.
    wxTheApp->ProcessIdle();
    return InfoWindow::ActiveMessages().empty();
}

class InfoWindows : public ::testing::Test
{
protected:
    ~InfoWindows() override
    {
        // Goes through a copy of the messages, so the loop does not depend on the list staying as
        // it is while windows are destroyed.
        for (const wxString& message :
             std::vector<wxString>(InfoWindow::ActiveMessages().begin(), InfoWindow::ActiveMessages().end()))
            if (InfoWindow* window = InfoWindow::FindShown(message))
                window->Destroy();
        // Waits for the real end of the windows; Destroy() alone would leave them to the next
        // case.
        runEventLoopUntil(allClosed, 10000);
        InfoWindow::SetBrowserForTesting(nullptr);
    }
};

// File-wide because recordLink is a plain function; the case that uses it clears it first.
std::vector<wxString> g_opened;
bool recordLink(const wxString& url)
{
    g_opened.push_back(url);
    return true;
}
} // namespace

TEST(InfoWindowSteps, OpacityAndPositionFollowTheirCurves)
{
    std::vector<int> appear;
    // Each result is fed into the next step. The gain shrinks from 61 to 1 but must not reach 0
    // before 255, or this loop would not end.
    for (int alpha = 0; alpha != 255;)
        appear.push_back(alpha = InfoWindow::AppearAlpha(alpha));
    EXPECT_EQ((std::vector<int>{61, 108, 143, 170, 191, 207, 219, 228, 235, 240, 244, 247, 249, 251, 252, 253,
                                254, 255}),
              appear);
    std::vector<int> hide;
    // The same chain downwards, in 9 steps where appearing takes 18; it must reach exactly 0 for
    // the loop to end.
    for (int alpha = 255; alpha != 0;)
        hide.push_back(alpha = InfoWindow::HideAlpha(alpha));
    EXPECT_EQ((std::vector<int>{114, 51, 23, 11, 5, 3, 2, 1, 0}), hide);

    EXPECT_EQ(1024 - 32, InfoWindow::AppearY(1024, 912)); // ceil(112 / 3.5)
    // With one pixel to go, ceil(1 / 3.5) is still 1. Rounding down would leave the window at 913
    // for good.
    EXPECT_EQ(912, InfoWindow::AppearY(913, 912));
    EXPECT_EQ(912 + 12, InfoWindow::HideY(912, 1024)); // ceil(112 / 10)
    // The last pixel again: ceil(1 / 10) is 1, so the window gets fully below the screen.
    EXPECT_EQ(1024, InfoWindow::HideY(1023, 1024));

    // Resting places in a work area from 0,0 to 1023,767: up from the lower right corner, then a column
    // further left, always inside the area.
    const wxRect work(0, 0, 1024, 768);
    const wxSize size(200, 300);
    // The corner place keeps 4 pixels to the right and lower edges: 1024 - 200 - 4 = 820 and 768 -
    // 300 - 4 = 464. Neighbours are 3 apart: 464 - 300 - 3 = 161 upwards and 820 - 200 - 3 = 617
    // to the left.
    const wxRect corner(820, 464, 200, 300), above(820, 161, 200, 300), left(617, 464, 200, 300);
    const struct
    {
        const char* what;
        std::list<wxRect> taken;
        wxSize size;
        wxRect place;
    } places[] = {
        {"the first", {}, size, corner},
        {"above the first", {corner}, size, above},
        {"a column further left once one is full", {corner, above}, size, left},
        {"into the place a closed window left", {above}, size, corner},
        {"below a higher one where it fits", {above}, wxSize(200, 100), wxRect(820, 664, 200, 100)},
        {"over the others when every column is full", {wxRect(0, 0, 1024, 768)}, size, corner},
        {"no larger than the area", {}, wxSize(2000, 1000), wxRect(0, 0, 1024, 768)},
    };
    for (const auto& c : places)
    {
        const wxRect place = InfoWindow::RestingPlace(c.taken, c.size, work);
        EXPECT_EQ(c.place, place) << c.what << ": " << place.x << "," << place.y << " " << place.width << "x"
                                  << place.height;
        // Holds for every row, also for a window larger than the area, which is cut down to it.
        EXPECT_TRUE(work.Contains(place)) << c.what;
    }

    // The scheme decides, whatever its letter case: http and https open, while file, javascript,
    // mailto and an empty address do not.
    const struct
    {
        const char* href;
        bool opens;
    } links[] = {{"https://example.org/a", true}, {"HTTP://example.org", true}, {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},  {"mailto:x@y", false},        {"", false}};
    for (const auto& link : links)
        EXPECT_EQ(link.opens, InfoWindow::IsOpenableLink(link.href)) << link.href;
}

TEST_F(InfoWindows, AMessageOnScreenIsNotShownTwice)
{
    InfoWindow::Display(nullptr, "Info", "Device connected", INFOWINDOW_INFO | 0x03, 60000, 1);
    // Same message, so this call is dropped as a whole: title and flags of the first window stay,
    // as checked below.
    InfoWindow::Display(nullptr, "Other title", "Device connected", INFOWINDOW_ERROR, 10, 1);
    // Messages are compared with their letter case, so this one counts as new and makes the second
    // window.
    InfoWindow::Display(nullptr, "Info", "device connected", 0x83, 60000, 1);
    EXPECT_EQ(2u, InfoWindow::ActiveMessages().size());
    InfoWindow* first = InfoWindow::FindShown("Device connected");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("Info", first->GetTitleText());
    EXPECT_EQ(0x83, first->GetFlags());
    first->Destroy();
    // The message stays taken until the window is really gone; showing it again earlier could be
    // dropped as a duplicate.
    ASSERT_TRUE(
        runEventLoopUntil([] { return InfoWindow::FindShown("Device connected") == nullptr; }, 10000));
    InfoWindow::Display(nullptr, "Again", "Device connected", 0, 60000, 1);
    ASSERT_NE(nullptr, InfoWindow::FindShown("Device connected"));
    EXPECT_EQ("Again", InfoWindow::FindShown("Device connected")->GetTitleText());
}

TEST_F(InfoWindows, NotificationsStackUpwardWhollyInsideTheWorkArea)
{
    // A pulled cable's warnings, then more than a column holds: each one rests wholly inside the work
    // area, none over another. CTest runs this again on a 1024 x 768 screen (tests/CMakeLists.txt).
    const wxRect work = wxDisplay(0u).GetClientArea();
    std::vector<wxString> messages = {"Device Disconnected!", "Cannot Open Port!"};
    for (int n = 0; n < 12; ++n)
        messages.push_back(wxString::Format("notice %d,\nof two lines", n));
    std::vector<InfoWindow*> windows;
    for (const wxString& message : messages)
    {
        InfoWindow::Display(nullptr, "Warning", message,
                            INFOWINDOW_FADE | INFOWINDOW_SLIDE | INFOWINDOW_WARNING, 60000, 1);
        windows.push_back(InfoWindow::FindShown(message));
        ASSERT_NE(nullptr, windows.back());
    }
    // Sliding windows pass through places that are not their own, so positions are compared only
    // once all of them rest.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [](InfoWindow* w) { return w->GetState() == InfoWindow::STATE_SHOWN; });
        },
        30000));
    for (size_t i = 0; i < windows.size(); ++i)
    {
        const wxRect rect = windows[i]->GetScreenRect();
        EXPECT_TRUE(work.Contains(rect))
            << windows[i]->GetTitleText() << " " << i << " at " << rect.x << "," << rect.y << " "
            << rect.width << "x" << rect.height << " in " << work.width << "x" << work.height;
        // Comparing with the earlier windows only covers each pair once and keeps a window from
        // being compared with itself.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(rect.Intersects(windows[j]->GetScreenRect())) << i << " over " << j;
    }
    // The first two stand in the lower right corner, the second above the first.
    EXPECT_LT(windows[1]->GetScreenRect().GetBottom(), windows[0]->GetScreenRect().y);
    EXPECT_EQ(windows[1]->GetScreenRect().GetRight(), windows[0]->GetScreenRect().GetRight());

    // The lowest closes: the next one takes its place rather than a higher one.
    const wxPoint freed = windows[0]->GetRestingPosition();
    windows[0]->Destroy();
    ASSERT_TRUE(
        runEventLoopUntil([] { return InfoWindow::FindShown("Device Disconnected!") == nullptr; }, 10000));
    InfoWindow::Display(nullptr, "Warning", "Device Disconnected!", INFOWINDOW_WARNING, 60000, 1);
    InfoWindow* again = InfoWindow::FindShown("Device Disconnected!");
    ASSERT_NE(nullptr, again);
    // The freed place counts as the first free one again, although higher places and further
    // columns are in use.
    EXPECT_EQ(freed, again->GetRestingPosition());
}

TEST_F(InfoWindows, AWindowRisesRestsSinksAndClosesByItself)
{
    InfoWindow::Display(nullptr, "Warning", "Could not find dialog after\nthe fuel dialog", 0x43, 200, 1);
    InfoWindow* window = InfoWindow::FindShown("Could not find dialog after\nthe fuel dialog");
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->IsSliding());
    // A y equal to the screen height is one row past the last visible one.
    EXPECT_EQ(wxSystemSettings::GetMetric(wxSYS_SCREEN_Y), window->GetPosition().y)
        << "starts below the screen";
    ASSERT_TRUE(runEventLoopUntil([window] { return window->GetState() == InfoWindow::STATE_SHOWN; }, 20000));
    EXPECT_EQ(window->GetRestingPosition(), window->GetScreenPosition() - window->GetClientAreaOrigin());
    // Fully opaque at rest, the value at which the appearing steps end.
    EXPECT_EQ(255, window->GetAlpha());
    // Nothing here clicks or destroys the window; it has to sink and leave the list once its short
    // showing time is over.
    EXPECT_TRUE(runEventLoopUntil(allClosed, 30000));
}

TEST_F(InfoWindows, AClickHidesFromWhereverTheWindowIs)
{
    InfoWindow::Display(nullptr, "Info", "click me", 0, 60000, 1);
    InfoWindow* window = InfoWindow::FindShown("click me");
    ASSERT_NE(nullptr, window);
    // Waits for the rise only, not for the rest, so the click meets a window that is still on its
    // way.
    ASSERT_TRUE(
        runEventLoopUntil([window] { return window->GetState() == InfoWindow::STATE_APPEARING; }, 10000));
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(titleOf(window));
    // The click goes to the title label, not to the window, and must still send the window into
    // hiding, straight from appearing.
    titleOf(window)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(InfoWindow::STATE_HIDING, window->GetState());
    EXPECT_TRUE(runEventLoopUntil(allClosed, 30000));
}

TEST_F(InfoWindows, ALinkOpensOnlyWhenItIsAWebPage)
{
    g_opened.clear();
    // Takes the place of the real browser, so a link that passes the check ends up in g_opened.
    InfoWindow::SetBrowserForTesting(recordLink);
    InfoWindow::Display(nullptr, "Info", "<a href=\"https://example.org/fw\">news</a>", 0x83, 60000, 1);
    // The message is looked up in the very form it was passed in, markup included.
    InfoWindow* window = InfoWindow::FindShown("<a href=\"https://example.org/fw\">news</a>");
    ASSERT_NE(nullptr, window);
    // Found by its window name; the cast gives null if that window is of another type.
    auto* html = dynamic_cast<wxHtmlWindow*>(window->FindWindow("htmlWindow"));
    ASSERT_NE(nullptr, html);
    for (const char* href : {"https://example.org/fw", "file:///home/user/.ssh/id_rsa"})
    {
        wxHtmlLinkInfo info(href);
        wxHtmlLinkEvent event(html->GetId(), info);
        event.SetEventObject(html);
        html->GetEventHandler()->ProcessEvent(event);
    }
    // Both links were clicked, and only the https one may reach the browser; the file link ends
    // without a call.
    EXPECT_EQ(std::vector<wxString>{"https://example.org/fw"}, g_opened);
}

TEST_F(InfoWindows, TheTitleBandIsWideEnoughForItsTitle)
{
    const wxString title(wxUniChar('T'), 30);
    InfoWindow::Display(nullptr, title, wxString(wxUniChar('m'), 20), 0x83, 60000, 1);
    // An empty message is a key like any other, so the lookup with "" below finds this window.
    InfoWindow::Display(nullptr, "", "", 0x83, 60000, 1);
    InfoWindow* wide = InfoWindow::FindShown(wxString(wxUniChar('m'), 20));
    InfoWindow* empty = InfoWindow::FindShown("");
    ASSERT_TRUE(wide && empty);
    // Lower bounds, not exact widths, because text is measured differently with each font. The
    // band must fit 30 letters, and must not shrink to nothing without a title.
    EXPECT_GE(titleOf(wide)->GetSize().x, 416);
    EXPECT_GE(titleOf(empty)->GetSize().x, 56);
}
