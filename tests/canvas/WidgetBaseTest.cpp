// The widget base: identity and z-order, properties with the look fallback, style flags, geometry with
// its repaint areas, rendering, opacity, the disabled look, fades and slides, and event forwarding.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcToolTip.h"
#include "common/wxVariantHelper.h"
#include "drawing/wxAgg2.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <functional>

using namespace canvastest;

namespace {

// Every test starts from a freshly initialised BitmapCanvasSystemSettings and builds its own
// widgets, so no state is handed on through the fixture. Tests of stored values and rendering hang
// TestWidget on a bare BitmapCanvasParentBase. Tests that need repaint areas, timers, queued
// events or tips use the real panel of a HostFixture. The counters that TestWidget keeps (draws,
// alphas, disabledBuilds) and the panel's refreshed list are read before and after a change, to
// prove how often something happened and not merely that it did.
class WidgetBase : public ::testing::Test
{
protected:
    void SetUp() override { BitmapCanvasSystemSettings::Init(-1); }
};

TEST_F(WidgetBase, IdsAndZindexesAreHandedOutPerHost)
{
    BitmapCanvasParentBase host;
    BitmapCanvasParentBase other;
    auto* a = new TestWidget(&host, "a", wxPoint(0, 0), wxSize(5, 5));
    auto* b = new TestWidget(&host, "b", wxPoint(0, 0), wxSize(5, 5));
    auto* c = new TestWidget(&host, "c", wxPoint(0, 0), wxSize(5, 5), nullptr, 4711);
    auto* d = new TestWidget(&host, "d", wxPoint(0, 0), wxSize(5, 5), nullptr, 4711);
    auto* e = new TestWidget(&other, "e", wxPoint(0, 0), wxSize(5, 5));
    EXPECT_NE(a->GetPropLong(BCW_ID, 0), b->GetPropLong(BCW_ID, 0));
    EXPECT_EQ(c->GetPropLong(BCW_ID, 0), 4711);
    EXPECT_EQ(d->GetPropLong(BCW_ID, 0), 4711);
    // An explicit id is taken as given, even when it is a duplicate. The search then answers with
    // the widget added first, c and not d.
    EXPECT_EQ(host.SearchWidget(4711), c);
    const std::vector<long> zindexes = {a->GetPropLong(BCW_ZINDEX, -1), b->GetPropLong(BCW_ZINDEX, -1),
                                        c->GetPropLong(BCW_ZINDEX, -1), d->GetPropLong(BCW_ZINDEX, -1)};
    EXPECT_EQ(zindexes, (std::vector<long>{0, 1, 2, 3}));
    // Each host counts for itself: the first widget on the second host starts at 0 again.
    EXPECT_EQ(e->GetPropLong(BCW_ZINDEX, -1), 0);
    EXPECT_TRUE(a->IsShown());
    EXPECT_TRUE(a->IsEnabled());

    // Made from a store: its values win, what it lacks comes from the attachment.
    wxVariantIntHash props;
    props[BCW_POSITION] = wxVariantHelper::ToVariant(wxRealPointEx(3.7, 4.2));
    props[BCW_SIZE] = wxVariantHelper::ToVariant(wxRealSize(10.5, 6.0));
    props[BCW_SHOWN] = wxVariant(false);
    props[77] = wxVariant(wxString("own"));
    auto* f = new TestWidget(&host, "f", props);
    // The store holds no z-index, so f gets the next one as the fifth widget on this host, after 0
    // to 3.
    EXPECT_EQ(f->GetPropLong(BCW_ZINDEX, -1), 4);
    EXPECT_FALSE(f->IsShown());
    EXPECT_TRUE(f->IsEnabled());
    EXPECT_EQ(f->GetPropString(77, ""), "own");
    EXPECT_DOUBLE_EQ(f->GetPosition().x, 3.7);
    EXPECT_DOUBLE_EQ(f->GetSize().width, 10.5);
    // The id was not in the store either; -1 is the default passed in, so any other value shows
    // that one was assigned.
    EXPECT_NE(f->GetPropLong(BCW_ID, -1), -1);
}

TEST_F(WidgetBase, ZindexCompareOrdersByZindexThenId)
{
    BitmapCanvasParentBase host;
    struct Row
    {
        long za, ia, zb, ib;
        int expected;
    };
    // The columns are z-index and id of a, then z-index and id of b. The id decides only on equal
    // z-indexes: in {4, 9, 5, 1} a comes first despite its larger id, while in {5, 7, 5, 3} the
    // larger id puts it last.
    const Row rows[] = {
        {5, 3, 5, 7, -1}, {5, 7, 5, 3, 1}, {4, 9, 5, 1, -1}, {6, 1, 5, 9, 1}, {5, 3, 5, 3, 0},
    };
    auto* a = new TestWidget(&host, "a", wxPoint(0, 0), wxSize(1, 1));
    auto* b = new TestWidget(&host, "b", wxPoint(0, 0), wxSize(1, 1));
    for (const Row& r : rows)
    {
        a->SetProperty(BCW_ZINDEX, r.za, false);
        a->SetProperty(BCW_ID, r.ia, false);
        b->SetProperty(BCW_ZINDEX, r.zb, false);
        b->SetProperty(BCW_ID, r.ib, false);
        // The comparison takes pointers to base pointers, as an array sort hands them over. The
        // address of a TestWidget* does not convert to that type, hence the two base variables.
        BitmapCanvasWidgetBase* pa = a;
        BitmapCanvasWidgetBase* pb = b;
        EXPECT_EQ(BitmapCanvasWidgetBase::zindex_compare(&pa, &pb), r.expected)
            << r.za << "/" << r.ia << " vs " << r.zb << "/" << r.ib;
    }
    BitmapCanvasWidgetBase* pa = a;
    EXPECT_EQ(BitmapCanvasWidgetBase::zindex_compare(&pa, &pa), 0);
    a->SetProperty(BCW_ZINDEX, 1L, false);
    b->SetProperty(BCW_ZINDEX, 9L, false);
    a->SwapZindex(b);
    EXPECT_EQ(a->GetPropLong(BCW_ZINDEX, 0), 9);
    EXPECT_EQ(b->GetPropLong(BCW_ZINDEX, 0), 1);
}

TEST_F(WidgetBase, OwnLookValueWinsOverTheProfile)
{
    BitmapCanvasParentBase host;
    auto* w = new TestWidget(&host, "w", wxPoint(0, 0), wxSize(1, 1));
    // Nothing is set on the widget yet, so this white comes from the look profile. Once a property
    // is stored under the same key, the getter answers with that instead.
    EXPECT_EQ(w->GetSysColor(BCS_BACKGROUND_COLOR), wxColour(255, 255, 255, 255));
    w->SetProperty(BCS_BACKGROUND_COLOR, wxColour(1, 2, 3), false);
    EXPECT_EQ(w->GetSysColor(BCS_BACKGROUND_COLOR), wxColour(1, 2, 3));
    EXPECT_EQ(w->GetSysString(BCS_FONT_FILE), "arial.ttf");
    // Stored as a long and read back as a double: the look getters convert between number types.
    w->SetProperty(BCS_PADDING, 5L, false);
    EXPECT_DOUBLE_EQ(w->GetSysDouble(BCS_PADDING), 5.0);
    // The widget holds nothing under 2030, and the getters then fall back to -1 and false.
    EXPECT_EQ(w->GetSysLong(2030), -1);
    EXPECT_FALSE(w->GetSysBool(2030));
    EXPECT_DOUBLE_EQ(w->GetPropDouble(BCW_SLIDE_FACTOR, 0.4), 0.4);
    EXPECT_EQ(w->GetPropString(12345, "def"), "def");
    // Reading with a default leaves no trace: the key is still absent after GetPropString was
    // asked for it.
    EXPECT_FALSE(w->HasProp(12345));
}

TEST_F(WidgetBase, StyleFlagsRedrawOnlyOnChange)
{
    BitmapCanvasParentBase host;
    auto* w = new TestWidget(&host, "w", wxPoint(0, 0), wxSize(2, 2));
    w->SetStyle(0x1);
    const int draws = w->draws;
    // The request shares bit 0x1 with the current style, and the whole of it is then ignored: 0x4
    // is not added and nothing is drawn. The next call, 0x4 | 0x8, shares no bit with 0x1, so both
    // bits are added with a single redraw.
    w->SetStyleFlag(0x1 | 0x4);
    EXPECT_EQ(w->GetStyle(), 0x1);
    EXPECT_EQ(w->draws, draws);
    w->SetStyleFlag(0x4 | 0x8);
    EXPECT_EQ(w->GetStyle(), 0x1 | 0x4 | 0x8);
    EXPECT_EQ(w->draws, draws + 1);
    // Deleting works differently from setting: one matching bit is enough. From 0xD, 0x1 goes and
    // the absent 0x2 does no harm. The repeated call finds neither bit and draws nothing.
    w->DelStyleFlag(0x1 | 0x2);
    EXPECT_EQ(w->GetStyle(), 0x4 | 0x8);
    EXPECT_EQ(w->draws, draws + 2);
    w->DelStyleFlag(0x1 | 0x2);
    EXPECT_EQ(w->draws, draws + 2);
}

TEST_F(WidgetBase, GeometryChangesRepaintOldAndNewArea)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(0, 0), wxSize(1, 1));
    // With false as its last argument SetProperty only stores the value. The integer rectangle
    // truncates towards zero, so -0.5 becomes 0 and not -1, and 20.7 becomes 20.
    w->SetProperty(BCW_POSITION, wxRealPointEx(10.9, -0.5), false);
    w->SetProperty(BCW_SIZE, wxRealSize(20.7, 5.2), false);
    EXPECT_EQ(w->GetRect(), wxRect(10, 0, 20, 5));

    struct Move
    {
        wxRealPointEx pos;
        wxRealSize size;
        std::function<void(TestWidget*)> change;
        wxRect repainted;
    };
    // Each row gives a starting place, a change and the one rectangle expected to cover both the
    // old and the new area. Positions are truncated and sizes rounded up. In the last row the old
    // area spans x 7 to 10 and y 8 to 12, the new one x 1 to 6 and y 2 to 6; together they make 9
    // by 10 from (1, 2).
    const Move moves[] = {
        // Width grew to a fraction: its last pixel counts; the height shrank: the old one covers it.
        {wxRealPointEx(5, 5), wxRealSize(20, 10), [](TestWidget* t) { t->SetSize(20.5, 8); },
         wxRect(5, 5, 21, 10)},
        // Moved 100 pixels left and made wider: both places completely.
        {wxRealPointEx(105, 5), wxRealSize(20, 10),
         [](TestWidget* t) { t->SetSizeAndPos(wxPoint(5, 5), wxRealSize(30, 10)); }, wxRect(5, 5, 120, 10)},
        // The same place again is not compared: it is repainted all the same.
        {wxRealPointEx(7, 8), wxRealSize(3, 4), [](TestWidget* t) { t->SetPosition(7, 8); },
         wxRect(7, 8, 3, 4)},
        {wxRealPointEx(7.5, 8), wxRealSize(3, 4),
         [](TestWidget* t) { t->SetRect(wxRealRect(1.9, 2.9, 4.5, 4)); }, wxRect(1, 2, 9, 10)},
    };
    for (const Move& m : moves)
    {
        // The starting place is stored silently and the list cleared afterwards, so that only the
        // repaint of the change itself is counted.
        w->SetProperty(BCW_POSITION, m.pos, false);
        w->SetProperty(BCW_SIZE, m.size, false);
        f.panel->refreshed.clear();
        const int draws = w->draws;
        m.change(w);
        ASSERT_EQ(f.panel->refreshed.size(), 1u);
        EXPECT_EQ(f.panel->refreshed[0], m.repainted);
        // The area collected for repainting must be empty again, or it would be added to that of
        // the next change.
        EXPECT_TRUE(f.panel->GetRefreshRect().IsEmpty());
        // A new size is drawn at once; a move alone is not redrawn.
        EXPECT_EQ(w->draws - draws, m.size == w->GetSize() ? 0 : 1);
    }

    f.panel->SetSize(100, 50);
    w->SetProperty(BCW_SIZE, wxRealSize(30.2, 9.5), false);
    // (100 - 30.2) / 2 = 34.9 and (50 - 9.5) / 2 = 20.25, truncated to 34 and 20. A widget wider
    // than its host hangs out evenly on both sides: (100 - 120) / 2 = -10.
    w->Centre();
    EXPECT_EQ(w->GetRect().GetPosition(), wxPoint(34, 20));
    w->SetProperty(BCW_SIZE, wxRealSize(120, 10), false);
    w->Centre();
    EXPECT_EQ(w->GetRect().GetPosition(), wxPoint(-10, 20));
}

TEST_F(WidgetBase, OpacityScalesTheSavedAlpha)
{
    BitmapCanvasParentBase host;
    auto* w = new TestWidget(&host, "w", wxPoint(0, 0), wxSize(4, 1));
    w->renderAlphaRow({255, 1, 0, 128});
    struct Row
    {
        int percent;
        std::vector<unsigned char> alpha;
        short reported;
    };
    // The rows run on the same widget, and each scales the alpha as it was rendered, not the
    // result of the row before. That is why 150, clamped to 100, brings everything back after -20
    // has been clamped to 0 and made all pixels transparent. Products are truncated: 50 % of 255
    // is 127, and 1 % of 128 is 1.
    const Row rows[] = {
        {50, {127, 0, 0, 64}, 50}, {-20, {0, 0, 0, 0}, 0},       {150, {255, 1, 0, 128}, 100},
        {1, {2, 0, 0, 1}, 1},      {100, {255, 1, 0, 128}, 100},
    };
    for (const Row& r : rows)
    {
        w->SetAlpha(r.percent, false);
        const unsigned char* alpha = w->GetImage()->GetAlpha();
        EXPECT_EQ(std::vector<unsigned char>(alpha, alpha + 4), r.alpha) << r.percent;
        EXPECT_EQ(w->GetAlpha(), r.reported) << r.percent;
        // The painted bitmap follows the image.
        ASSERT_NE(w->GetBitmap(true), nullptr);
        const wxImage painted = w->GetBitmap(true)->ConvertToImage();
        EXPECT_EQ(painted.GetAlpha(0, 0), r.alpha[0]) << r.percent;
    }

    // A faded widget stays faded when it redraws at a new size.
    w->SetProperty(TW_ALPHA, 255L, false);
    w->SetAlpha(30, false);
    w->SetSize(6, 2);
    EXPECT_EQ(w->GetAlpha(), 30);
    // Pixel (5, 1) exists only in the new 6 by 2 image, so its alpha proves the fade was applied
    // to the fresh drawing: 30 % of 255 is 76.5, truncated to 76.
    EXPECT_EQ(w->GetImage()->GetAlpha(5, 1), 76);
}

TEST_F(WidgetBase, UncreatedCanvasKeepsTheLastLook)
{
    BitmapCanvasParentBase host;
    auto* w = new TestWidget(&host, "w", wxPoint(0, 0), wxSize(3, 3));
    const wxBitmap* before = w->GetBitmap(true);
    ASSERT_NE(before, nullptr);
    // Rendering on a canvas that was not created yields no image, yet the previous image stays,
    // and so does the very same bitmap object.
    EXPECT_EQ(w->renderNothing(), nullptr);
    ASSERT_NE(w->GetImage(), nullptr);
    EXPECT_EQ(w->GetImage()->GetSize(), wxSize(3, 3));
    EXPECT_EQ(w->GetBitmap(true), before);
    // Opacity and the disabled look still work from the kept image.
    w->SetAlpha(50, false);
    EXPECT_EQ(w->GetAlpha(), 50);
    w->Disable();
    EXPECT_NE(w->GetBitmap(false), nullptr);

    // A widget that never rendered does nothing in either.
    auto* empty = new TestWidget(&host, "e", wxPoint(0, 0), wxSize(0, 0));
    empty->SetAlpha(50, false);
    EXPECT_EQ(empty->GetAlpha(), 100);
    empty->Disable();
    EXPECT_EQ(empty->GetBitmap(false), nullptr);
}

TEST_F(WidgetBase, DisablingBuildsTheGreyLookOnce)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(2, 3), wxSize(4, 4));
    w->SetProperty(TW_COLOUR, wxColour(255, 0, 0), true);
    const int draws = w->draws;
    f.panel->refreshed.clear();
    w->Enable(true);
    EXPECT_EQ(w->draws, draws);
    EXPECT_TRUE(f.panel->refreshed.empty());
    w->Enable(false);
    // The second call changes nothing: one grey build, one redraw and one repaint of the widget's
    // rectangle cover both calls.
    w->Enable(false);
    EXPECT_EQ(w->disabledBuilds, 1);
    EXPECT_EQ(w->draws, draws + 1);
    EXPECT_EQ(f.panel->refreshed, (std::vector<wxRect>{wxRect(2, 3, 4, 4)}));
    ASSERT_NE(w->GetBitmap(false), nullptr);
    const wxImage grey = w->GetBitmap(false)->ConvertToImage();
    // Red weighs 0.299: 76, brightened by 1.3 and truncated: 98, the same on every channel.
    EXPECT_NEAR(grey.GetRed(1, 1), 98, 1);
    EXPECT_EQ(grey.GetRed(1, 1), grey.GetGreen(1, 1));
    EXPECT_EQ(grey.GetAlpha(1, 1), 255);
}

TEST_F(WidgetBase, FadesAndSlidesRunOnTheTimer)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(10, 4), wxSize(4, 4));
    w->SlideAlpha(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return w->GetSlideKinds() == 0; }, 20000));
    // A tick takes 40 % of the remaining distance and the new value is rounded up: 36 - 14.4 =
    // 21.6 gives 22, and 22 - 8.8 = 13.2 gives 14. From 2 the same sum, 1.2, would round up to 2
    // again, so the fade ends by jumping to its target.
    EXPECT_EQ(w->alphas, (std::vector<short>{60, 36, 22, 14, 9, 6, 4, 3, 2, 0}));
    // Fading out leaves the widget fully transparent but still shown; hiding is a separate step.
    EXPECT_TRUE(w->IsShown());

    w->alphas.clear();
    w->SlideAlpha(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return w->GetSlideKinds() == 0; }, 20000));
    // Rounding is upwards here as well: 64 + 14.4 = 78.4 gives 79.
    EXPECT_EQ(w->alphas, (std::vector<short>{40, 64, 79, 88, 93, 96, 98, 99, 100}));

    w->Hide();
    // A hidden widget starts no fade at all, so there is nothing to wait for.
    w->SlideAlpha(false);
    EXPECT_EQ(w->GetSlideKinds(), 0);
    w->Show(true);

    // Half a pixel from the target: snaps on the first tick.
    w->SetProperty(BCW_POSITION, wxRealPointEx(10.5, 4), false);
    w->SlidePosition(wxPoint(10, 4));
    ASSERT_TRUE(runEventLoopUntil([&] { return w->GetSlideKinds() == 0; }, 20000));
    EXPECT_EQ(w->GetPosition(), wxRealPointEx(10, 4));

    // A long way: 40 % of the distance per tick, then exactly on the target.
    w->SlidePosition(wxPoint(110, 54));
    // The wait ends at the first movement, to catch the position after one tick: 10 + 40 % of 100
    // is 50, and 4 + 40 % of 50 is 24.
    ASSERT_TRUE(runEventLoopUntil([&] { return w->GetPosition().x > 10; }, 20000));
    EXPECT_NEAR(w->GetPosition().x, 50, 0.001);
    EXPECT_NEAR(w->GetPosition().y, 24, 0.001);
    ASSERT_TRUE(runEventLoopUntil([&] { return w->GetSlideKinds() == 0; }, 20000));
    EXPECT_EQ(w->GetPosition(), wxRealPointEx(110, 54));
}

TEST_F(WidgetBase, UnreachableFadeStopsAfterAHundredTicks)
{
    HostFixture f;
    // With no area there is no image, so setting the opacity has no effect and it stays at 100.
    // The target 0 is never reached, and only the limit on ticks ends the slide; alphas holds one
    // entry for each attempt.
    auto* w = new TestWidget(f.panel, "w", wxPoint(0, 0), wxSize(0, 0));
    w->SlideAlpha(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return w->GetSlideKinds() == 0; }, 20000));
    EXPECT_EQ(w->alphas.size(), 100u);
    EXPECT_EQ(w->GetAlpha(), 100);
}

TEST_F(WidgetBase, DropEventReachesTheSinkFirstThenTheHostWindow)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(0, 0), wxSize(2, 2));
    std::vector<std::string> order;
    wxEvtHandler sink;
    sink.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { order.push_back("sink " + std::to_string(e.GetId())); });
    f.panel->Bind(wxEVT_BUTTON,
                  [&](wxCommandEvent& e) { order.push_back("host " + std::to_string(e.GetId())); });
    w->SetEventHandler(&sink);
    wxCommandEvent click(wxEVT_BUTTON, 5100);
    // The event is queued and not handled on the spot, so the list is still empty before the pump.
    // The sink's handler does not skip the event, and the host window gets it all the same.
    w->DropEvent(click);
    EXPECT_TRUE(order.empty());
    f.pump();
    EXPECT_EQ(order, (std::vector<std::string>{"sink 5100", "host 5100"}));
}

TEST_F(WidgetBase, TipWindowShowsAfterEnteringAndHidesOnLeaving)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(0, 0), wxSize(20, 20));
    EXPECT_EQ(w->GetToolTipMsg(), "");
    // The second argument chooses the kind of tip: false makes a separate tip window, true a tip
    // widget on the canvas.
    w->SetToolTip("Engine speed", false);
    WindowTipperAgg* tip = w->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(w->GetToolTipMsg(), "Engine speed");
    w->SetToolTip("Engine speed in rpm", false);
    EXPECT_EQ(w->GetToolTip(), tip) << "the tip window is made once";
    EXPECT_EQ(w->GetToolTipMsg(), "Engine speed in rpm");

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    w->ProcessEvent(enter);
    EXPECT_FALSE(tip->IsShown()) << "shown only after its delay";
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->IsShown(); }, 20000));
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    w->ProcessEvent(leave);
    EXPECT_FALSE(tip->IsShown());

    // Replacing the tip destroys the old window; the widget then knows no text.
    w->SetToolTip(static_cast<WindowTipperAgg*>(nullptr));
    EXPECT_EQ(w->GetToolTip(), nullptr);
    EXPECT_EQ(w->GetToolTipMsg(), "");
    wxTheApp->ProcessIdle();

    // A widget deleted with its host takes its tip window along, whichever goes first.
    w->SetToolTip("again", false);
    tip = w->GetToolTip();
    // A weak reference turns null when its window is destroyed, so it can still be asked after the
    // delete, when the plain pointer could not.
    wxWeakRef<WindowTipperAgg> watch(tip);
    delete w;
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(watch);
    // Here the order is reversed: this widget is not deleted by hand and still has its tip when
    // the host fixture goes at the end of the test.
    auto* survivor = new TestWidget(f.panel, "s", wxPoint(0, 0), wxSize(20, 20));
    survivor->SetToolTip("kept", false);
    watch = survivor->GetToolTip();
}

TEST_F(WidgetBase, TooltipWidgetShowsWhereTheWidgetSaysAfterEntering)
{
    struct Placed : TestWidget
    {
        using TestWidget::TestWidget;
        wxRealPointEx GetToolTipPosition() override { return wxRealPointEx(10.7, 25.2); }
    };
    HostFixture f;
    auto* w = new Placed(f.panel, "w", wxPoint(50, 40), wxSize(20, 20));
    w->SetToolTip("Fuel", true);
    bcToolTip* tip = w->GetBcToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetLabel(0), "Fuel");
    // Tip window and tip widget are held apart: GetToolTip and GetToolTipMsg know only the window,
    // so both stay empty here.
    EXPECT_EQ(w->GetToolTip(), nullptr) << "no tip window";
    EXPECT_EQ(w->GetToolTipMsg(), "");
    w->SetToolTip("Fuel flow", true);
    EXPECT_EQ(w->GetBcToolTip(), tip) << "the tip widget is made once";
    EXPECT_EQ(tip->GetLabel(0), "Fuel flow");

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    w->ProcessEvent(enter);
    // The position the widget names is relative to itself, and its fractions are dropped: 50 +
    // 10.7 gives 60 and 40 + 25.2 gives 65.
    EXPECT_EQ(tip->GetPosition(), wxRealPointEx(60, 65));
    EXPECT_TRUE(tip->IsShowPending());
    // The tip is placed at once but stays fully transparent while its showing is pending. Leaving
    // within that time stops the timer.
    EXPECT_EQ(tip->GetAlpha(), 0);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    w->ProcessEvent(leave);
    EXPECT_FALSE(tip->IsTimerRunning());

    // With a tip window as well, entering shows only the window.
    w->SetToolTip("window", false);
    w->ProcessEvent(enter);
    EXPECT_FALSE(tip->IsTimerRunning());
    w->ProcessEvent(leave);

    // Setting the held tip keeps it; another one replaces and deletes it.
    w->SetBcToolTip(tip);
    EXPECT_EQ(w->GetBcToolTip(), tip);
    auto* other = new bcToolTip(f.panel, "other");
    w->SetBcToolTip(other);
    EXPECT_EQ(w->GetBcToolTip(), other);
    BitmapCanvasWidgetBaseArray widgets;
    f.panel->GetWidgetList(widgets);
    // The old tip has been deleted by now; its pointer serves only as a value to look for in the
    // host's list and must not be followed.
    EXPECT_EQ(widgets.Index(tip), wxNOT_FOUND);
    EXPECT_NE(widgets.Index(other), wxNOT_FOUND);
}

TEST_F(WidgetBase, CanvasForAWidgetTakesItsSizeRoundedUp)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(0, 0), wxSize(20, 10));
    w->SetProperty(BCW_SIZE, wxRealSize(20.2, 9.5), false);
    wxAgg2 canvas(w, wxColour(0, 0, 0, 0));
    ASSERT_TRUE(canvas.IsCreated());
    // 20.2 by 9.5 needs 21 by 10 whole pixels; truncating, as GetRect does, would cut off the last
    // partly covered column and row.
    EXPECT_EQ(canvas.GetWidth(), 21u);
    EXPECT_EQ(canvas.GetHeight(), 10u);
    wxAgg2GlassEffects glass(w, wxColour(0, 0, 0, 0));
    EXPECT_EQ(glass.GetWidth(), 21u);
    // Without a widget there is no size to take, and the canvas reports itself as not created.
    wxAgg2 none(static_cast<BitmapCanvasWidgetBase*>(nullptr), wxColour(0, 0, 0, 0));
    EXPECT_FALSE(none.IsCreated());
}

} // namespace
