// The host mix-in on a real panel: its widget list and repaint requests, keyboard focus and Tab, paint
// order, and how the window's mouse and key events reach the widgets or the host's own handlers.
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>

using namespace canvastest;

namespace {

using Names = std::vector<std::string>;

class HostRouting : public ::testing::Test
{
protected:
    void SetUp() override { BitmapCanvasSystemSettings::Init(-1); }

    // Feeds the event to the panel as the window system would: the catcher first, then, unless it
    // consumed the event, the panel's own handlers. Then dispatches what was queued.
    void feed(wxEvent& event)
    {
        f.panel->ProcessWindowEvent(event);
        f.pump();
    }
    void move(int x, int y)
    {
        wxMouseEvent e = mouse(wxEVT_MOTION, x, y);
        feed(e);
    }
    void press(int x, int y, wxEventType type = wxEVT_LEFT_DOWN)
    {
        wxMouseEvent e = mouse(type, x, y);
        feed(e);
    }
    void key(int code, bool shift = false)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.m_shiftDown = shift;
        feed(e);
    }
    TestWidget* add(const std::string& name, const wxRect& r)
    {
        return new TestWidget(f.panel, name, r.GetPosition(), r.GetSize(), &f.log);
    }

    HostFixture f;
};

TEST_F(HostRouting, OverlappingWidgetsEachGetTheirOwnCopyInListOrder)
{
    TestWidget* a = add("a", wxRect(10, 10, 50, 50));
    TestWidget* b = add("b", wxRect(30, 30, 50, 50));
    add("c", wxRect(200, 200, 10, 10));
    move(200, 5); // bare area first, so the next motion is a plain one inside both
    f.log.clear();
    wxMouseEvent up = mouse(wxEVT_LEFT_UP, 40, 45);
    up.m_controlDown = true;
    feed(up);
    ASSERT_EQ(f.log.names(), (Names{"a:lup", "b:lup"}));
    EXPECT_EQ(f.log.entries()[0].x, 30);
    EXPECT_EQ(f.log.entries()[0].y, 35);
    EXPECT_EQ(f.log.entries()[1].x, 10);
    EXPECT_EQ(f.log.entries()[1].y, 15);

    // Hidden, disabled and fully transparent widgets take no part.
    f.log.clear();
    a->Hide();
    b->Disable();
    wxMouseEvent again = mouse(wxEVT_LEFT_UP, 40, 45);
    feed(again);
    EXPECT_EQ(f.log.names(), (Names{"host:lup"}));
    a->Show(true);
    a->SetAlpha(0, false);
    f.log.clear();
    feed(again);
    EXPECT_EQ(f.log.names(), (Names{"host:lup"}));
}

TEST_F(HostRouting, TopLeftPixelIsRoutedLikeAnyOther)
{
    add("corner", wxRect(0, 0, 20, 20));
    press(0, 0, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(f.log.of("corner"), (Names{"rdown"}));
    EXPECT_TRUE(f.log.of("host").empty());
    wxMouseEvent up = mouse(wxEVT_LEFT_UP, 0, 0);
    feed(up);
    EXPECT_EQ(f.log.of("corner"), (Names{"rdown", "lup"}));
}

TEST_F(HostRouting, EnteringAndLeavingAWidget)
{
    add("w", wxRect(50, 50, 40, 40));
    move(10, 10);
    EXPECT_EQ(f.log.of("host"), (Names{"motion"}));
    f.log.clear();

    move(60, 70);
    EXPECT_EQ(f.log.of("w"), (Names{"enter", "motion"}));
    ASSERT_EQ(f.log.of("host"), (Names{"leave"}));
    const Received& tagged =
        f.log.entries().front().who == "host" ? f.log.entries().front() : f.log.entries().back();
    EXPECT_EQ(tagged.tag, 42);
    EXPECT_EQ(f.log.entries()[1].x, 10); // enter at the widget's own coordinates
    EXPECT_EQ(f.panel->GetHoveredWidget(), f.panel->SearchWidget(int(f.log.entries()[1].id)));

    f.log.clear();
    move(65, 72);
    EXPECT_EQ(f.log.names(), (Names{"w:motion"}));

    f.log.clear();
    move(120, 72);
    EXPECT_EQ(f.log.of("w"), (Names{"leave"}));
    // The host's handlers see the motion at once and the enter queued for them afterwards.
    EXPECT_EQ(f.log.of("host"), (Names{"motion", "enter"}));
    EXPECT_EQ(f.panel->GetHoveredWidget(), nullptr);

    // The pointer leaves the window while over a widget: the widget hears of it.
    move(60, 60);
    f.log.clear();
    wxMouseEvent leave = mouse(wxEVT_LEAVE_WINDOW, 500, 60);
    feed(leave);
    EXPECT_EQ(f.log.of("w"), (Names{"leave"}));
    EXPECT_EQ(f.log.of("host"), (Names{"leave"}));
}

TEST_F(HostRouting, PressGivesFocusBeforeThePressAndBareAreaTakesItBack)
{
    TestWidget* w = add("w", wxRect(50, 50, 40, 40));
    TestWidget* label = add("label", wxRect(150, 50, 40, 40));
    label->m_focusable = false;
    press(60, 60);
    EXPECT_EQ(f.log.of("w"), (Names{"setfocus", "ldown"}));
    EXPECT_EQ(f.log.of("host"), (Names{"killfocus"}));
    EXPECT_TRUE(w->IsFocused());

    // Again inside the same widget: no new focus events.
    f.log.clear();
    press(61, 61);
    EXPECT_EQ(f.log.of("w"), (Names{"ldown"}));

    // Newly into a label: the focus stays where it was, although the press left the focused widget.
    f.log.clear();
    press(160, 60);
    EXPECT_EQ(f.log.of("w"), Names{});
    EXPECT_EQ(f.log.of("label"), (Names{"ldown"}));
    EXPECT_TRUE(w->IsFocused());

    press(60, 60);
    f.log.clear();
    press(300, 250);
    EXPECT_EQ(f.log.of("w"), (Names{"killfocus"}));
    // The press on bare area reaches the host's handler at once; the set-focus was queued for later.
    EXPECT_EQ(f.log.of("host"), (Names{"ldown", "setfocus"}));
    EXPECT_EQ(f.panel->GetFocusedWidget(), nullptr);
}

TEST_F(HostRouting, SetWidgetFocusQueuesFocusEventsOnlyForAcceptableWidgets)
{
    TestWidget* w = add("w", wxRect(0, 0, 10, 10));
    TestWidget* hidden = add("hidden", wxRect(20, 0, 10, 10));
    TestWidget* disabled = add("disabled", wxRect(40, 0, 10, 10));
    TestWidget* label = add("label", wxRect(60, 0, 10, 10));
    hidden->Hide();
    disabled->Disable();
    label->m_focusable = false;
    f.pump();
    f.log.clear();
    for (TestWidget* refused : {hidden, disabled, label})
    {
        refused->SetFocus();
        f.pump();
        EXPECT_EQ(f.log.size(), 0u);
        EXPECT_EQ(f.panel->GetFocusedWidget(), nullptr);
    }
    w->SetFocus();
    f.pump();
    EXPECT_EQ(f.log.of("w"), (Names{"setfocus"}));
    EXPECT_EQ(f.log.of("host"), (Names{"killfocus"}));
    EXPECT_EQ(f.log.entries().back().id, f.panel->GetId());

    // The same widget again: set then kill on itself, and it keeps the focus.
    f.log.clear();
    w->SetFocus();
    f.pump();
    EXPECT_EQ(f.log.of("w"), (Names{"setfocus", "killfocus"}));
    EXPECT_TRUE(w->IsFocused());

    // A focused widget that goes away takes the focus with it, without events.
    f.log.clear();
    delete w;
    f.pump();
    EXPECT_EQ(f.panel->GetFocusedWidget(), nullptr);
    EXPECT_EQ(f.log.size(), 0u);
}

TEST_F(HostRouting, TabWrapsAndStopsAtHiddenOrDisabledWidgets)
{
    TestWidget* a = add("a", wxRect(0, 0, 10, 10));
    TestWidget* label = add("label", wxRect(20, 0, 10, 10));
    TestWidget* b = add("b", wxRect(40, 0, 10, 10));
    TestWidget* c = add("c", wxRect(60, 0, 10, 10));
    label->m_focusable = false;

    // Nobody focused: Tab moves nothing and reaches the host.
    key(WXK_TAB);
    EXPECT_EQ(f.log.names(), (Names{"host:keydown"}));
    EXPECT_EQ(f.panel->GetFocusedWidget(), nullptr);

    a->SetFocus();
    f.pump();
    f.log.clear();
    key(WXK_TAB);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_EQ(f.log.of("b"), (Names{"setfocus", "keydown"}));
    EXPECT_EQ(f.log.of("a"), (Names{"killfocus"}));
    key(WXK_TAB);
    key(WXK_TAB);
    EXPECT_TRUE(a->IsFocused()) << "wraps after the last";
    key(WXK_TAB, true);
    EXPECT_TRUE(c->IsFocused()) << "Shift+Tab from the first goes to the last";

    // The next one cannot take the focus: it stays, and the key still goes to the focused widget.
    a->Hide();
    f.log.clear();
    key(WXK_TAB);
    EXPECT_TRUE(c->IsFocused());
    EXPECT_EQ(f.log.names(), (Names{"c:keydown"}));
    a->Show(true);
    b->Disable();
    key(WXK_TAB, true);
    EXPECT_TRUE(c->IsFocused());

    // Keys are not given to a focused widget that is disabled.
    c->Disable();
    f.pump();
    f.log.clear();
    wxKeyEvent ch(wxEVT_CHAR);
    ch.m_keyCode = 'x';
    feed(ch);
    EXPECT_EQ(f.log.names(), (Names{"host:char"}));
}

TEST_F(HostRouting, RepaintRequestsAndTheWidgetList)
{
    TestWidget* first = add("first", wxRect(1, 2, 3, 4));
    TestWidget* second = add("second", wxRect(10, 20, 30, 40));
    second->SetProperty(BCW_ID, first->GetPropLong(BCW_ID, 0), false);
    EXPECT_EQ(f.panel->SearchWidget(int(first->GetPropLong(BCW_ID, 0))), first);
    f.panel->refreshed.clear();
    f.panel->RefreshWindow(int(first->GetPropLong(BCW_ID, 0)));
    EXPECT_EQ(f.panel->refreshed, (std::vector<wxRect>{wxRect(10, 20, 30, 40)}));
    second->Hide();
    f.panel->refreshed.clear();
    f.panel->RefreshWindow(int(first->GetPropLong(BCW_ID, 0)));
    EXPECT_TRUE(f.panel->refreshed.empty());
    EXPECT_TRUE(f.panel->GetRefreshRect().IsEmpty());
    f.panel->RefreshWindow(-1);
    EXPECT_EQ(f.panel->refreshed, (std::vector<wxRect>{wxRect()}));

    // An empty collected area becomes exactly the given rectangle, not its union with the origin.
    f.panel->AddRefreshRect(wxRect(50, 60, 5, 5));
    EXPECT_EQ(f.panel->GetRefreshRect(), wxRect(50, 60, 5, 5));
    f.panel->AddRefreshRect(wxRect(0, 0, 0, 9));
    EXPECT_EQ(f.panel->GetRefreshRect(), wxRect(50, 60, 5, 5));
    f.panel->AddRefreshRect(wxRect(40, 60, 5, 20));
    EXPECT_EQ(f.panel->GetRefreshRect(), wxRect(40, 60, 15, 20));
    f.panel->ClearRefreshRect();

    BitmapCanvasWidgetBaseArray list;
    list.Add(nullptr);
    f.panel->GetWidgetList(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], first);
    EXPECT_EQ(list[2], second);
    EXPECT_EQ(f.panel->GetCanvasSize(), f.panel->GetClientSize());

    BitmapCanvasParentBase windowless;
    EXPECT_EQ(windowless.GetCanvasSize(), wxDefaultSize);
    windowless.RefreshWindow(wxRect(1, 1, 1, 1));
    EXPECT_TRUE(windowless.GetRefreshRect().IsEmpty());
}

TEST_F(HostRouting, PaintsInZorderWithTheLookOfTheCurrentState)
{
    TestWidget* low = add("low", wxRect(10, 10, 20, 20));
    TestWidget* high = add("high", wxRect(20, 20, 20, 20));
    TestWidget* hidden = add("hidden", wxRect(0, 0, 5, 5));
    low->SetProperty(TW_COLOUR, wxColour(255, 0, 0), true);
    high->SetProperty(TW_COLOUR, wxColour(0, 0, 255), true);
    hidden->SetProperty(TW_COLOUR, wxColour(0, 255, 0), true);
    hidden->Hide();

    auto paint = [&](const wxRect& area) {
        wxBitmap target(60, 60, 24);
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        f.panel->PaintWidgets(dc, area);
        dc.SelectObject(wxNullBitmap);
        return target.ConvertToImage();
    };
    auto rgb = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    wxImage image = paint(wxRect(0, 0, 60, 60));
    EXPECT_EQ(rgb(image, 25, 25), wxColour(0, 0, 255)); // the later z-index on top
    EXPECT_EQ(rgb(image, 12, 12), wxColour(255, 0, 0));
    EXPECT_EQ(rgb(image, 2, 2), wxColour(255, 255, 255));

    low->SetZindex(50, true);
    image = paint(wxRect(0, 0, 60, 60));
    EXPECT_EQ(rgb(image, 25, 25), wxColour(255, 0, 0));

    // Equal z-index: the smaller id is drawn first.
    high->SetZindex(50, false);
    image = paint(wxRect(0, 0, 60, 60));
    const bool lowFirst = low->GetPropLong(BCW_ID, 0) < high->GetPropLong(BCW_ID, 0);
    EXPECT_EQ(rgb(image, 25, 25), lowFirst ? wxColour(0, 0, 255) : wxColour(255, 0, 0));

    // Only what meets the area is painted; a disabled widget shows its grey look.
    image = paint(wxRect(0, 0, 15, 15));
    EXPECT_EQ(rgb(image, 35, 35), wxColour(255, 255, 255));
    high->Disable();
    image = paint(wxRect(0, 0, 60, 60));
    const wxColour grey = rgb(image, 35, 35);
    EXPECT_EQ(grey.Red(), grey.Green());
    EXPECT_EQ(grey.Green(), grey.Blue());
    EXPECT_NE(grey, wxColour(255, 255, 255));
}

// A host that is not the window itself but lives beside it, as graphs and gauges do.
class SideHost : public BitmapCanvasParentBase
{
public:
    explicit SideHost(wxWindow* window) : BitmapCanvasParentBase(window) {}
};

TEST_F(HostRouting, CatcherIsDisconnectedWhenTheHostGoes)
{
    const size_t before = f.panel->liveDynamicHandlers();
    auto* side = new SideHost(f.panel);
    new TestWidget(side, "side", wxPoint(0, 0), wxSize(400, 300), &f.log);
    EXPECT_EQ(f.panel->liveDynamicHandlers(), before + 17);
    delete side;
    EXPECT_EQ(f.panel->liveDynamicHandlers(), before);
    // The window's later input reaches only the panel's own routing and handlers.
    f.log.clear();
    press(5, 5);
    key(WXK_TAB);
    EXPECT_EQ(f.log.names(), (Names{"host:ldown", "host:keydown"}));
}

TEST_F(HostRouting, DestroyingTheHostDeletesItsWidgets)
{
    int deleted = 0;
    class Counted : public TestWidget
    {
    public:
        Counted(BitmapCanvasParentBase* host, int* counter)
            : TestWidget(host, "n", wxPoint(0, 0), wxSize(2, 2)), m_counter(counter)
        {
        }
        ~Counted() override { ++*m_counter; }
        int* m_counter;
    };
    auto* early = new Counted(f.panel, &deleted);
    new Counted(f.panel, &deleted);
    new Counted(f.panel, &deleted);
    early->W();
    delete early;
    EXPECT_EQ(deleted, 1);
    f.frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(deleted, 3);
    f.frame = new wxFrame(nullptr, wxID_ANY, "replacement");
}

} // namespace
