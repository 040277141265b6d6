// End to end in edit mode: gauges made by the real factory on a shown page, driven by the window
// system's own pointer and keyboard (XTest through wxUIActionSimulator), with a group manager that
// hands every widget command to the gauges of the page.
#include "common/Geometry.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/WindowTipper.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

using namespace widgetstest;

namespace {
constexpr int Bound = 20000;

class EditModeTest : public ::testing::Test
{
protected:
    // Held for the whole test: the pointer and keys are the display's own.
    DisplayInputLock turn;

    EditModeTest()
    {
        // Small, at the bottom-left of a 640 x 480 screen, clear of the other window tests of this program
        // that may run beside it on one display.
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 360), wxSize(400, 120));
        page = new wxPanel(frame, wxID_ANY);
        world.carrier.m_parent = page;
        world.carrier.m_showAtInit = true;
        world.carrier.m_floating = false;
        a = world.make(0, "rpm", wxRect(10, 10, 70, 50));
        b = world.make(1, "map", wxRect(100, 10, 70, 50));
        c = world.make(1, "coolant", wxRect(190, 10, 70, 50));
        other = world.make(0, "rpm", wxRect(100, 65, 70, 50), "page2");
        world.groups.editMode = true;
    }
    ~EditModeTest() override
    {
        sim.MouseUp();
        delete frame;
    }

    /// Shows the page and waits until the pointer reaches it (only the pointer test shows it, so that no
    /// other test of this page lies over it).
    bool ready()
    {
        frame->Show();
        frame->Raise();
        if (!runEventLoopUntil([&] { return c->IsShownOnScreen(); }, Bound))
            return false;
        // Mapping is asynchronous: the pointer goes to the page until the page sees it.
        page->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            pageSawPointer = true;
            e.Skip();
        });
        return runEventLoopUntil(
            [&] {
                sim.MouseMove(page->ClientToScreen(wxPoint(380, 100)));
                return pageSawPointer;
            },
            Bound);
    }

    /// A point well inside a gauge, clear of the tip that shows at its top-left corner.
    static wxPoint inside(wxWindow* gauge)
    {
        return gauge->ClientToScreen(wxPoint(gauge->GetSize().x - 10, gauge->GetSize().y - 8));
    }

    void pointTo(const wxPoint& screen)
    {
        // A window another test shows later, or a gauge's own tip, would lie over the page.
        runEventLoopUntil(
            [&] {
                return !a->GetTipper()->IsShown() && !b->GetTipper()->IsShown() && !c->GetTipper()->IsShown();
            },
            Bound);
        frame->Raise();
        sim.MouseMove(screen);
        runEventLoopUntil([&] { return wxGetMousePosition() == screen; }, Bound);
    }

    static void press(wxWindow* target, int code, int modifiers)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        key.m_altDown = (modifiers & wxMOD_ALT) != 0;
        key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        key.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(key);
    }

    bool click(StubGauge* gauge, bool shift, const std::function<bool()>& done)
    {
        pointTo(inside(gauge));
        if (shift)
            sim.KeyDown(WXK_SHIFT);
        sim.MouseClick();
        if (shift)
            sim.KeyUp(WXK_SHIFT);
        return runEventLoopUntil(done, Bound);
    }

    /// Every release and a lost capture end a drag; a press outside the shape is the page's.
    void releasesEndTheDrag();

    RealtimeWorld world;
    wxFrame* frame;
    wxPanel* page;
    StubGauge *a, *b, *c, *other;
    wxUIActionSimulator sim;
    bool pageSawPointer = false;
    wxPoint pagePress{-1, -1};
};
} // namespace

void EditModeTest::releasesEndTheDrag()
{

    // A release reported outside the shape (the transparent corner).
    pointTo(inside(a));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return a->HasCapture(); }, Bound));
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(2, 2));
    up.SetEventObject(a);
    a->GetEventHandler()->ProcessEvent(up);
    EXPECT_FALSE(a->HasCapture());
    EXPECT_EQ(wxPoint(-1, -1), a->GetGrabOffset());
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !wxGetMouseState().LeftIsDown(); }, Bound));

    // A release after edit mode ended.
    pointTo(inside(b));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return b->HasCapture(); }, Bound));
    world.groups.editMode = false;
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !b->HasCapture(); }, Bound));
    EXPECT_EQ(wxPoint(-1, -1), b->GetGrabOffset());

    // A capture the window system takes away.
    world.groups.editMode = true;
    pointTo(inside(c));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return c->HasCapture(); }, Bound));
    wxMouseCaptureLostEvent lost(c->GetId());
    lost.SetEventObject(c);
    c->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(wxPoint(-1, -1), c->GetGrabOffset());
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !c->HasCapture(); }, Bound));

    // Outside the shape even in edit mode the press is the page's, at page coordinates.
    page->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { pagePress = e.GetPosition(); });
    pointTo(a->ClientToScreen(wxPoint(3, 4)));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return pagePress != wxPoint(-1, -1); }, Bound));
    EXPECT_EQ(a->GetPosition() + wxPoint(3, 4), pagePress);
    EXPECT_FALSE(a->HasCapture());
}

// One test drives the pointer on this page, so that no two of them share the screen area at once.
TEST_F(EditModeTest, PointerClicksSelectsDragsAndReleases)
{

    ASSERT_TRUE(a && b && c && other);
    ASSERT_TRUE(ready());
    other->SetSelected(true);

    ASSERT_TRUE(click(a, false, [&] { return a->IsSelected() && !a->HasCapture(); }));
    EXPECT_TRUE(other->IsSelected()) << "a click concerns its own group only";
    ASSERT_TRUE(click(b, true, [&] { return b->IsSelected() && !b->HasCapture(); }));
    EXPECT_TRUE(a->IsSelected()) << "Shift adds to the selection";
    EXPECT_FALSE(c->IsSelected());

    // Drag A by (+12, -5): B follows by the same, C and the other page's gauge stay.
    const wxPoint a0 = a->GetPosition(), b0 = b->GetPosition(), c0 = c->GetPosition();
    const wxPoint o0 = other->GetPosition();
    const wxPoint start = inside(a);
    pointTo(start);
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return a->HasCapture(); }, Bound));
    for (const wxPoint& step : {wxPoint(4, -2), wxPoint(8, -3), wxPoint(12, -5)})
    {
        // Straight moves: raising the page in the middle of a drag would end the grab.
        sim.MouseMove(start + step);
        runEventLoopUntil([&] { return wxGetMousePosition() == start + step; }, Bound);
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return a->GetPosition() == a0 + wxPoint(12, -5); }, Bound))
        << a->GetPosition().x << "," << a->GetPosition().y;
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !a->HasCapture(); }, Bound));
    EXPECT_EQ(a0 + wxPoint(12, -5), a->GetPosition()) << "the sender ignores its own move";
    EXPECT_EQ(b0 + wxPoint(12, -5), b->GetPosition());
    EXPECT_EQ(c0, c->GetPosition());
    EXPECT_EQ(o0, other->GetPosition());
    EXPECT_EQ(wxPoint(-1, -1), a->GetGrabOffset());
    EXPECT_TRUE(a->GetTipper()->GetText().StartsWith("xpos="));

    // Keys on the focused gauge: Shift moves by 1, Alt by 10, Shift+Ctrl and Shift+Alt resize. Without a
    // window manager the virtual X server gives simulated keys to no window of this page, so the key-down
    // events are delivered to the gauge directly.
    ASSERT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() == a; }, Bound));
    struct Key
    {
        int code;
        int modifiers;
        wxPoint move;
        wxSize grow;
    };
    const Key keys[] = {
        {WXK_RIGHT, wxMOD_SHIFT, wxPoint(1, 0), wxSize()},
        {WXK_DOWN, wxMOD_ALT, wxPoint(0, 10), wxSize()},
        {WXK_RIGHT, wxMOD_SHIFT | wxMOD_CONTROL, wxPoint(), wxSize(1, 0)},
        {WXK_DOWN, wxMOD_SHIFT | wxMOD_ALT, wxPoint(), wxSize(0, 10)},
        {WXK_LEFT, wxMOD_NONE, wxPoint(), wxSize()},
    };
    for (const Key& key : keys)
    {
        const wxRect ra = a->GetRect(), rb = b->GetRect(), rc = c->GetRect();
        const size_t sent = world.groups.commands.size();
        press(a, key.code, key.modifiers);
        const wxRect wanted(ra.GetPosition() + key.move, ra.GetSize() + key.grow);
        if (key.move == wxPoint() && key.grow == wxSize())
        {
            // A plain arrow does nothing; the F11 after it shows the key was delivered.
            a->SetValue(5);
            press(a, WXK_F11, wxMOD_NONE);
            ASSERT_TRUE(runEventLoopUntil([&] { return a->Max() == 5; }, Bound));
            EXPECT_EQ(sent, world.groups.commands.size());
        }
        else
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return a->GetRect() == wanted; }, Bound)) << key.code;
            ASSERT_TRUE(runEventLoopUntil(
                [&] { return b->GetRect() == wxRect(rb.GetPosition() + key.move, rb.GetSize() + key.grow); },
                Bound))
                << key.code;
        }
        EXPECT_EQ(rc, c->GetRect());
    }

    press(a, WXK_F12, wxMOD_NONE);
    ASSERT_TRUE(runEventLoopUntil([&] { return !world.groups.resets.empty(); }, Bound));
    EXPECT_EQ("page1", world.groups.resets[0]);
    press(a, WXK_ESCAPE, wxMOD_NONE);
    ASSERT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() != a; }, Bound));

    releasesEndTheDrag();
}

TEST_F(EditModeTest, WidgetCommandsWithMissingOrMistypedKeysAreIgnored)
{
    ASSERT_TRUE(a && b);
    b->SetSelected(true);
    const wxPoint b0 = b->GetPosition();
    auto command = [&](const wxString& cmd) {
        wxVariantHash h;
        h["groupname"] = wxString("page1");
        h["cmd"] = cmd;
        h["sender_id"] = static_cast<long>(a->GetId());
        h["target_id"] = wxString("0");
        wxVariant delta;
        delta << wxPointEx(5, 6);
        h["deltapos"] = delta;
        return h;
    };
    struct Case
    {
        const char* what;
        std::function<void(wxVariantHash&)> spoil;
        bool moves;
    };
    const Case cases[] = {
        {"complete", [](wxVariantHash&) {}, true},
        {"no group", [](wxVariantHash& h) { h.erase("groupname"); }, false},
        {"group as a number", [](wxVariantHash& h) { h["groupname"] = 1L; }, false},
        {"no sender", [](wxVariantHash& h) { h.erase("sender_id"); }, false},
        {"sender as words", [](wxVariantHash& h) { h["sender_id"] = wxString("abc"); }, false},
        {"no delta", [](wxVariantHash& h) { h.erase("deltapos"); }, false},
        {"delta as text", [](wxVariantHash& h) { h["deltapos"] = wxString("5,6"); }, false},
        {"delta as a size",
         [](wxVariantHash& h) {
             wxVariant v;
             v << wxSizeEx(5, 6);
             h["deltapos"] = v;
         },
         false},
        {"command as a number", [](wxVariantHash& h) { h["cmd"] = 3L; }, false},
    };
    for (const Case& c : cases)
    {
        b->Move(b0);
        wxVariantHash h = command("gauge_move");
        c.spoil(h);
        b->ProcessWidgetCommand(h);
        EXPECT_EQ(c.moves ? b0 + wxPoint(5, 6) : b0, b->GetPosition()) << c.what;
    }

    // Select by target, size, deselect and click, with the sender's own command ignored.
    wxVariantHash select = command("gauge_select");
    select["target_id"] = static_cast<long>(a->GetId());
    a->ProcessWidgetCommand(select);
    EXPECT_TRUE(a->IsSelected());
    wxVariantHash size = command("gauge_size");
    wxVariant grow;
    grow << wxSizeEx(3, 4);
    size["deltasize"] = grow;
    const wxSize bs = b->GetSize();
    b->ProcessWidgetCommand(size);
    a->ProcessWidgetCommand(size);
    EXPECT_EQ(bs + wxSize(3, 4), b->GetSize());
    EXPECT_EQ(wxSize(70, 50), a->GetSize());
    wxVariantHash click = command("gauge_click");
    a->ProcessWidgetCommand(click);
    b->ProcessWidgetCommand(click);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    wxVariantHash deselect = command("gauge_deselect");
    a->ProcessWidgetCommand(deselect);
    EXPECT_FALSE(a->IsSelected());
}
