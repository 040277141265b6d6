// The link label and the canvas tooltip on a real host panel: looks that follow the pointer, the link
// event, the browser only for web addresses, and the tip's placement, delay and display time.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcLinkLabel.h"
#include "canvas/bcToolTip.h"
#include "common/DirHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// An upper limit for waiting and not a delay: each wait ends as soon as its condition holds, so a
// large bound costs time only when a test fails.
constexpr int kBoundMs = 20000;

class LinkAndTip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
        // The replacement only records the address and reports success, so no browser starts
        // during the tests. SetLauncher returns the launcher it replaces, which is kept for
        // TearDown.
        previous = bcBrowser::SetLauncher([this](const wxString& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The launcher belongs to the class and outlives the fixture, while the recording one captures
    // this. Left in place, it would write to a destroyed vector in a later test.
    void TearDown() override { bcBrowser::SetLauncher(previous); }

    void feed(wxEvent& event)
    {
        f.panel->ProcessWindowEvent(event);
        f.pump();
    }
    void send(wxEventType type, int x, int y)
    {
        wxMouseEvent e = mouse(type, x, y);
        feed(e);
    }
    // Clicks the link and returns the link events it queued on itself.
    std::vector<bcLinkEvent> click(bcLinkLabel* link, int x, int y)
    {
        // Moving onto the link comes before the press, as a real pointer would enter first. The
        // event is queued, so it is awaited; if none arrives within the bound, the vector comes
        // back empty and the caller's size check fails.
        std::vector<bcLinkEvent> got;
        link->Bind(wxEVT_BCLINK, [&](bcLinkEvent& e) { got.push_back(e); });
        send(wxEVT_MOTION, x, y);
        send(wxEVT_LEFT_DOWN, x, y);
        send(wxEVT_LEFT_UP, x, y);
        runEventLoopUntil([&] { return !got.empty(); }, kBoundMs);
        link->Unbind(wxEVT_BCLINK, [&](bcLinkEvent& e) { got.push_back(e); });
        return got;
    }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    bcBrowser::Launcher previous;
    std::vector<wxString> opened;
};

TEST_F(LinkAndTip, OnlyWebAddressesOpenTheBrowserButEveryClickRaisesTheEvent)
{
    struct Case
    {
        const char* target;
        bool browser;
    };
    const Case cases[] = {
        {"https://quor.example/k7", true},
        {"ftp://quor.example/fw.bin", true},
        {"/home/user/logs/http://not-a-site.txt", false},
        {"file:///home/user/tune.msq", false},
        {"open-settings", false},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so an address opened by an earlier one cannot satisfy the count.
        opened.clear();
        auto* link = new bcLinkLabel(f.panel, bcLinkInfo(c.target, "label"), 321, wxPoint(20, 20));
        const std::vector<bcLinkEvent> got = click(link, 25, 25);
        ASSERT_EQ(got.size(), 1u) << c.target;
        EXPECT_EQ(got[0].GetId(), 321);
        EXPECT_EQ(got[0].GetLinkInfo().m_link, c.target);
        EXPECT_EQ(opened.size(), c.browser ? 1u : 0u) << c.target;
        // All links use the same spot. Each one leaves the panel before it is deleted and before
        // the next is added, so a click reaches only the link under test.
        f.panel->RemoveWidget(link);
        delete link;
    }
}

TEST_F(LinkAndTip, LookFollowsThePointerAndTheLabelFallsBackToTheTarget)
{
    bcLinkInfo info("https://quor.example/a/very/long/address");
    // The target has 40 characters and no label is given, so the text is a shortened target. The
    // limit of 12 includes the three dots.
    info.m_maxLabelLen = 12;
    auto* link = new bcLinkLabel(f.panel, info, -1, wxPoint(10, 10));
    EXPECT_LE(link->GetLabel(0).length(), 12u);
    EXPECT_TRUE(link->GetLabel(0).StartsWith("http"));
    EXPECT_TRUE(link->GetLabel(0).Contains("..."));
    EXPECT_EQ(link->GetLabelDesc(0).m_colour, wxColour(171, 8, 8));
    EXPECT_EQ(link->GetLabelDesc(0).m_style, TDS_UNDERLINE);

    send(wxEVT_MOTION, 15, 15);
    EXPECT_EQ(link->GetLabelDesc(0).m_colour, wxColour(0, 102, 153));
    link->SetHoverColor(*wxGREEN); // shows only from the next enter
    EXPECT_EQ(link->GetLabelDesc(0).m_colour, wxColour(0, 102, 153));
    send(wxEVT_MOTION, 300, 250);
    EXPECT_EQ(link->GetLabelDesc(0).m_colour, wxColour(171, 8, 8));
    send(wxEVT_MOTION, 15, 15);
    EXPECT_EQ(link->GetLabelDesc(0).m_colour, *wxGREEN);
    // The pointer is still over the link, so only the click can have brought the normal colour
    // back.
    send(wxEVT_LEFT_DOWN, 15, 15);
    send(wxEVT_LEFT_UP, 15, 15);
    EXPECT_EQ(link->GetLabelDesc(0).m_colour, wxColour(171, 8, 8)) << "a click shows the normal look";

    // With neither a label nor a target there is no text to fall back on: the level goes away and
    // only the margins remain.
    link->SetLinkInfo(bcLinkInfo("", ""));
    EXPECT_FALSE(link->HasLevel(0));
    EXPECT_EQ(link->GetSize().width, 6.0);
}

TEST_F(LinkAndTip, TheTipStaysTransparentUntilItsDelayHasRunOut)
{
    auto* link =
        new bcLinkLabel(f.panel, bcLinkInfo("key", "Settings", "opens the settings"), -1, wxPoint(10, 10));
    // The tip is created on the first enter, so a link the pointer never visits has none.
    EXPECT_EQ(link->GetCanvasTip(), nullptr);
    send(wxEVT_MOTION, 15, 15);
    bcToolTip* tip = link->GetCanvasTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetLabel(0), "opens the settings");
    EXPECT_GE(tip->GetPropLong(BCW_ZINDEX, 0), 10000);
    EXPECT_EQ(tip->GetAlpha(), 0) << "nothing shows before the delay";
    EXPECT_TRUE(tip->IsShowPending());
    // The link's top is 10 and the pointer is 5 below it; the tip starts 16 pixels under the
    // pointer, at 31.
    EXPECT_EQ(tip->GetPosition().y, 10 + 5 + 16);

    // Any opacity above zero is enough, since the tip may fade in over several steps. By then the
    // delay is over and the same timer question reports the display time.
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->GetAlpha() > 0; }, kBoundMs));
    EXPECT_FALSE(tip->IsShowPending());
    EXPECT_TRUE(tip->IsTimerRunning()) << "display time runs";

    // Leaving hides the tip and also stops the timer, so no late tick can act on a tip that is
    // already gone from view.
    send(wxEVT_MOTION, 300, 250);
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->GetAlpha() == 0; }, kBoundMs));
    EXPECT_FALSE(tip->IsTimerRunning());

    // Leaving during the delay: the tip never shows.
    send(wxEVT_MOTION, 15, 15);
    EXPECT_TRUE(tip->IsShowPending());
    send(wxEVT_MOTION, 300, 250);
    EXPECT_FALSE(tip->IsTimerRunning());
    EXPECT_EQ(tip->GetAlpha(), 0);
}

TEST_F(LinkAndTip, TipsArePulledInsideTheHostAndShownAtOnceWithoutDelay)
{
    auto* tip = new bcToolTip(f.panel, "");
    // An empty message in the constructor becomes a placeholder text, whereas an empty
    // SetTipMessage further down removes the level.
    EXPECT_EQ(tip->GetLabel(0), "dummy");
    tip->SetTipMessage("first line\nsecond, longer line");
    const wxRealSize size = tip->GetSize();
    // The next checks need a tip clearly wider than the 5 pixels left beside the panel's edge;
    // otherwise it would never have to move.
    ASSERT_GT(size.width, 20);
    const int client = f.panel->GetClientSize().x;

    // The position is settled as soon as ShowTip is called, so it can be checked while the 500 ms
    // delay is still running.
    tip->ShowTip(wxPoint(100, 10), 5000, 500);
    EXPECT_EQ(tip->GetPosition().x, 100);
    tip->ShowTip(wxPoint(client - 5, 10), 5000, 500);
    EXPECT_EQ(tip->GetPosition().x, client - int(size.width));
    tip->HideTip();

    // Wider than the host: its start stays visible.
    tip->SetTipMessage(wxString('W', 200));
    ASSERT_GT(tip->GetSize().width, client);
    tip->ShowTip(wxPoint(50, 10), 5000, 500);
    EXPECT_EQ(tip->GetPosition().x, 0);
    tip->HideTip();

    tip->SetTipMessage("now");
    // With a delay of zero there is no pending phase: the tip begins to show at once and the 1000
    // ms display time ends it.
    tip->ShowTip(wxPoint(10, 10), 1000, 0);
    EXPECT_FALSE(tip->IsShowPending());
    // The fade may still run when the display time ends, so only its start is awaited.
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->GetAlpha() > 0; }, kBoundMs));
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->GetAlpha() == 0; }, kBoundMs)) << "display time ends it";

    // Without the stored look a later message takes the plain default look.
    tip->SetTipMessage("");
    EXPECT_FALSE(tip->HasLevel(0));
    tip->SetTipMessage("plain");
    EXPECT_EQ(tip->GetLabelDesc(0).m_style, 0);
}

} // namespace
