// The carrier windows: the base's geometry and item making through the real factories, the floating
// frame and the embedded panel with their keys, closing, shapes and realtime unregistering.
#include "common/DirHelper.h"
#include "config/QDPreferences.h"
#include "controls/InfoPanel.h"
#include "data/STDataMgr.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/html/htmlwin.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/weakref.h>

using namespace widgetstest;

namespace {

/// A configuration editor that counts the data commands the carrier keys send it.
class CountingEditor : public QuorControlBase
{
public:
    // Creates the window from the record's rectangle, so the record needs its position and size
    // filled in beforehand. The child panel gives tests a window below the editor to send keys to.
    CountingEditor(wxWindow* parent, int id, GaugeProperties& record)
    {
        Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height));
        m_gaugeProperties = record;
        child = new wxPanel(this, wxID_ANY, wxPoint(5, 5), wxSize(20, 20));
    }
    void SetNewTheme(WidgetThemeTable*) override {}
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString&) override {}
    // The shape is the whole client area and the border region is empty, so the editor adds no
    // outline of its own.
    wxRegion GetShape() override { return wxRegion(GetClientRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    // The command is stored as received, which lets a test count what a carrier forwarded.
    void ProcessWidgetCommand(wxVariantHash& command) override { commands.push_back(command); }
    void b_refreshData() override { calls.push_back("read"); }
    void b_writeData() override { calls.push_back("write"); }
    void b_burnData() override { calls.push_back("burn"); }
    void b_showTable3D() override { calls.push_back("3d"); }
    // Counted in a static because tests read the number after the editor itself has been
    // destroyed.
    void b_UnRegisterViewer() override { ++unregistered; }
    void ResetMinMax() override { calls.push_back("reset"); }
    void Redraw() override { calls.push_back("redraw"); }
    bool UseBackgroundImage() override { return usesBackground; }

    wxPanel* child;
    std::vector<wxString> calls;
    std::vector<wxVariantHash> commands;
    // Off by default. The background redraw test turns it on for one of two editors to tell them
    // apart.
    bool usesBackground = false;
    static int unregistered;
};
int CountingEditor::unregistered = 0;

// Holds the world, the factories and an owner window for each carrier test. Type 6 records become
// CountingEditor windows while a test runs, and panels and frames are created below the owner
// window.
class CarrierTest : public ::testing::Test
{
protected:
    // The editor factory keeps the address of the world's context, so the world member has to be
    // declared, and thus constructed, before it.
    CarrierTest() : editors(&world.context())
    {
        world.context().setObject("STDataMgrBase", &st);
        world.registry.SetFactory(&editors);
        // SetCreator hands back the creator it replaces. That one is kept so the destructor can
        // put it back.
        savedEditor = UserConfigGaugeFactory::SetCreator(
            6, [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices&,
                  GaugeCarrierBaseDesc*) { return new CountingEditor(parent, id, record); });
        top = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(20, 20), wxSize(600, 500));
        top->Show();
    }
    // Destroys the owner first, then the listed frames not already on their way out. The list must
    // hold no frame that has been deleted, since each pointer is dereferenced here; tests that see
    // a frame deleted take it off the list themselves.
    ~CarrierTest() override
    {
        top->Destroy();
        for (auto* frame : frames)
            if (!frame->IsBeingDeleted())
                frame->Destroy();
        // Top-level windows go when the application is idle: the next test must not see these go.
        wxTheApp->ProcessIdle();
        // The creator was set through a static call and would otherwise still make counting
        // editors for type 6 in later tests.
        UserConfigGaugeFactory::SetCreator(6, savedEditor);
    }

    // Builds a record as the store would deliver it. Type 6 gets a table symbol, while other types
    // get "rpm", the channel the realtime feed sends. The database id matters to a closing frame:
    // 7 stands for a stored gauge, and -1 is passed for one without a stored row.
    static GaugeProperties record(int type, const wxRect& rect, int dbId = 7)
    {
        GaugeProperties r;
        r.m_type = type;
        r.m_symbolName = type == 6 ? "veTableTbl" : "rpm";
        r.m_descName = "defaultdesc";
        r.m_x = rect.x;
        r.m_y = rect.y;
        r.m_width = rect.width;
        r.m_height = rect.height;
        r.m_groupName = "page1";
        r.m_id = dbId;
        return r;
    }

    // The panel is a child of the owner window, so a test that doesn't destroy it leaves that to
    // the fixture. The size is set here because no sizer lays the panel out.
    GaugeCarrierPanel* panel(bool floating, bool oneGauge)
    {
        auto* p = new GaugeCarrierPanel(top, &world.context(), wxID_ANY, "gauge");
        p->SetSize(0, 0, 500, 400);
        p->SetFloating(floating);
        p->OnlyOneGauge(oneGauge);
        p->SetGaugeShowInit(true);
        return p;
    }

    // Each frame is put on the fixture's list for destruction. A test that lets its frame be
    // deleted earlier must pop it from the list, or the destructor would use a dead pointer.
    GaugeCarrierFrame* frame(const wxString& title = "floating",
                             long style = wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED)
    {
        auto* f = new GaugeCarrierFrame(top, wxID_ANY, title, &world.context(), wxPoint(50, 50),
                                        wxSize(300, 300), style);
        f->OnlyOneGauge(true);
        f->SetGaugeShowInit(true);
        frames.push_back(f);
        return f;
    }

    // Sends a key press straight to the target and tells whether a handler consumed it. Key-down
    // events don't climb to parent windows, so a key sent to a child is noticed only if a handler
    // was connected on that child.
    static bool key(wxWindow* target, int code, bool alt)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_altDown = alt;
        event.SetEventObject(target);
        event.SetId(target->GetId());
        // ProcessWindowEvent answers whether a handler took the event without passing it on.
        return target->GetEventHandler()->ProcessEvent(event);
    }

    RealtimeWorld world;
    STDataMgrFacade st;
    UserConfigGaugeFactory editors;
    ConfigEditorCreate savedEditor;
    wxFrame* top;
    // Frames still to be destroyed with the fixture, the newest last, so pop_back removes the one
    // just made.
    std::vector<wxFrame*> frames;
};

} // namespace

// One scale serves both directions, the smaller of the two ratios of target to bounds. In the
// first case 200/400 = 0.5 and 200/200 = 1, so the items shrink by 0.5 in width and in height.
TEST_F(CarrierTest, FittingItemsToARectangle)
{
    // The bounds are those before fitting, and the expected rectangles are those after it, in the
    // order of the items.
    struct Case
    {
        std::vector<wxRect> items;
        wxSize fit;
        std::vector<wxRect> expected;
        wxRect bounds;
    } cases[] = {
        {{{0, 0, 200, 100}, {200, 100, 200, 100}},
         {200, 200},
         {{0, 0, 100, 50}, {100, 50, 100, 50}},
         {0, 0, 400, 200}},
        // Positions scale about the origin, so a lone item far from it leaves the rectangle.
        {{{100, 100, 100, 100}}, {400, 400}, {{400, 400, 400, 400}}, {100, 100, 100, 100}},
        // Each product is truncated toward zero.
        {{{101, 51, 201, 99}, {0, 0, 402, 10}},
         {201, 200},
         {{50, 25, 100, 49}, {0, 0, 201, 5}},
         {0, 0, 402, 150}},
        // A zero-width item does not extend the bounds.
        {{{300, 300, 0, 50}, {10, 10, 100, 100}},
         {50, 50},
         {{150, 150, 0, 25}, {5, 5, 50, 50}},
         {10, 10, 100, 100}},
        {{}, {100, 100}, {}, {0, 0, 0, 0}},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        GaugeCarrierPanel* carrier = panel(false, false);
        std::vector<StubGauge*> made;
        for (const wxRect& rect : cases[c].items)
        {
            // The factory makes nothing smaller than a pixel: the item takes its test size afterwards.
            GaugeProperties r =
                record(0, {rect.x, rect.y, std::max(rect.width, 1), std::max(rect.height, 1)});
            made.push_back(dynamic_cast<StubGauge*>(carrier->AddGauge(r)));
            ASSERT_TRUE(made.back()) << c;
            made.back()->SetSize(rect);
        }
        EXPECT_EQ(cases[c].bounds, carrier->GetGaugesRect()) << c;
        // The target's position, 7 and 9, leaves no trace in the expected rectangles: an item at
        // the origin stays there. Just the size counts.
        carrier->FitGaugesToRect(wxRect(wxPoint(7, 9), cases[c].fit));
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(cases[c].expected[i], made[i]->GetRect()) << c << " item " << i;
        carrier->Destroy();
    }
}

// Runs once as a floating and once as an embedded panel, because an editor recolours the
// background of the floating one alone.
TEST_F(CarrierTest, AddGaugeChoosesTheFactoryAndKeepsTheLastItem)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (bool floating : {true, false})
    {
        GaugeCarrierPanel* carrier = panel(floating, false);
        GaugeProperties gauge = record(0, {10, 10, 100, 80});
        QuorControlBase* first = carrier->AddGauge(gauge);
        ASSERT_TRUE(first);
        EXPECT_EQ(*wxBLACK, carrier->GetBackgroundColour()) << "a gauge keeps the dashboard's black";

        GaugeProperties table = record(6, {120, 10, 200, 150});
        auto* editor = dynamic_cast<CountingEditor*>(carrier->AddGauge(table));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor, carrier->m_lastItem);
        // Adding the editor turns a floating carrier to the system's button colour, while an
        // embedded one stays black.
        EXPECT_EQ(floating ? face : *wxBLACK, carrier->GetBackgroundColour()) << floating;
        // Editors bind the keys of the whole carrier, the gauge beside them included.
        EXPECT_TRUE(key(first, 'W', true));
        EXPECT_EQ(std::vector<wxString>{"write"}, editor->calls);

        // No factory makes type 250. The call returns null, and neither the last item nor the two
        // entries in the id map change.
        GaugeProperties unknown = record(250, {0, 0, 10, 10});
        EXPECT_EQ(nullptr, carrier->AddGauge(unknown));
        EXPECT_EQ(editor, carrier->m_lastItem);
        EXPECT_EQ(2u, carrier->GetIDControlHash().size());
        carrier->Destroy();
    }

    // Without a context nothing is made and nothing asked.
    GaugeCarrierPanel orphan(top, nullptr);
    GaugeProperties r = record(0, {0, 0, 10, 10});
    EXPECT_EQ(nullptr, orphan.AddGauge(r));
    // AddGauge writes the new window's id into the caller's record on success. An id still at -1
    // shows that the record was left alone.
    EXPECT_EQ(-1, r.m_winId);
}

TEST_F(CarrierTest, RedrawsReachItemsAndBackgroundRedrawsOnlyThoseWithTheBackground)
{
    GaugeCarrierPanel* carrier = panel(false, false);
    GaugeProperties a = record(6, {0, 0, 50, 50});
    GaugeProperties b = record(6, {60, 0, 50, 50});
    auto* plain = dynamic_cast<CountingEditor*>(carrier->AddGauge(a));
    auto* painted = dynamic_cast<CountingEditor*>(carrier->AddGauge(b));
    ASSERT_TRUE(plain && painted);
    painted->usesBackground = true;
    // The background pass comes first, while both call lists are empty. The lists are not cleared
    // between steps, so later expectations contain the earlier calls: the painted editor ends with
    // two redraws and a reset, the plain one with a single redraw and a reset.
    carrier->RedrawWidgetsForBg();
    EXPECT_TRUE(plain->calls.empty());
    EXPECT_EQ(std::vector<wxString>{"redraw"}, painted->calls);
    carrier->RedrawWidgets();
    EXPECT_EQ(std::vector<wxString>{"redraw"}, plain->calls);
    carrier->ResetMinMax();
    EXPECT_EQ((std::vector<wxString>{"redraw", "reset"}), plain->calls);
    EXPECT_EQ((std::vector<wxString>{"redraw", "redraw", "reset"}), painted->calls);
}

TEST_F(CarrierTest, EditorKeysOnPanelAndFrame)
{
    struct Case
    {
        int code;
        bool alt;
        // A null pointer means that the key must be taken but the editor's calls are not compared.
        const char* call; // empty: the key is passed on
    } cases[] = {
        {'R', true, "read"}, {'W', true, "write"}, {'B', true, "burn"}, {'G', false, "3d"},
        {'W', false, ""},    {'B', false, ""},     {'X', true, ""},     {WXK_ESCAPE, false, nullptr},
    };
    GaugeCarrierPanel* p = panel(false, true);
    GaugeCarrierFrame* f = frame();
    // The panel and the frame are driven through their common base, so both have to answer the
    // same key table in the same way.
    for (GaugeCarrierBase* carrier : {static_cast<GaugeCarrierBase*>(p), static_cast<GaugeCarrierBase*>(f)})
    {
        GaugeProperties table = record(6, {0, 0, 200, 150});
        auto* editor = dynamic_cast<CountingEditor*>(carrier->AddGauge(table));
        ASSERT_TRUE(editor);
        for (const Case& c : cases)
        {
            editor->calls.clear();
            // Sent to the editor's child, so the carrier must have connected its key handler to
            // the descendants of an item as well as to the item.
            const bool taken = key(editor->child, c.code, c.alt);
            // Has to come before the comparisons below, which dereference the call text.
            if (!c.call)
            {
                EXPECT_TRUE(taken) << "Esc";
                continue;
            }
            // An empty text stands for a key that is passed on and calls nothing. For example 'W'
            // without Alt is not taken and leaves the list empty, while Alt+W is taken and gives
            // "write".
            EXPECT_EQ(*c.call != 0, taken) << c.code << " alt " << c.alt;
            EXPECT_EQ(*c.call ? std::vector<wxString>{c.call} : std::vector<wxString>{}, editor->calls)
                << c.code << " alt " << c.alt;
        }
    }

    // Without an item G is swallowed and Alt+W passed on.
    GaugeCarrierPanel* empty = panel(false, true);
    // No item has been added, so the panel connects its own key handler by hand.
    empty->connectKeyDownEvent(empty);
    EXPECT_TRUE(key(empty, 'G', false));
    EXPECT_FALSE(key(empty, 'W', true));
}

TEST_F(CarrierTest, PanelCloseGaugeLeavesTheRealtimeDataAndCloseCarrierRemovesItsPage)
{
    auto* book = new wxNotebook(top, wxID_ANY, wxPoint(0, 0), wxSize(500, 400));
    auto* p = new GaugeCarrierPanel(book, &world.context(), wxID_ANY, "watched");
    p->OnlyOneGauge(true);
    p->SetGaugeShowInit(true);
    p->SetFloating(false);
    book->AddPage(new wxPanel(book), "other");
    book->AddPage(p, "watched");
    GaugeProperties gauge = record(0, {0, 0, 100, 100});
    auto* item = dynamic_cast<StubGauge*>(p->AddGauge(gauge));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->m_registered);

    // Neither -1 nor an id that was never given out may close anything or create an empty entry in
    // the id map.
    p->CloseGauge(-1, true);
    p->CloseGauge(gauge.m_winId + 1000, true);
    EXPECT_EQ(1u, p->GetIDControlHash().size()) << "lookups add no entries";

    // The item is read after this call, so closing has to hide it, unregister it and drop it from
    // the map without deleting it on the spot.
    p->CloseGauge(gauge.m_winId, true);
    EXPECT_TRUE(p->GetIDControlHash().empty());
    EXPECT_FALSE(item->IsShown());
    EXPECT_FALSE(item->m_registered);
    const size_t before = item->values.size();
    // The symbol is the one the item was registered for. An unchanged number of values proves that
    // the feed no longer reaches it.
    world.feed({{"rpm", 3000}});
    EXPECT_EQ(before, item->values.size());
    EXPECT_EQ(wxRect(0, 0, 0, 0), p->GetGaugesRect());

    // The page is found by comparing the carrier's title with the tab text. It is taken out of the
    // notebook without being deleted, which is why the panel can still be queried here and is
    // destroyed by hand at the end.
    p->CloseCarrier();
    ASSERT_EQ(1u, book->GetPageCount());
    EXPECT_EQ("other", book->GetPageText(0));
    EXPECT_FALSE(p->IsShown());

    // No page of that title: the items close, the panel stays.
    auto* stray = new GaugeCarrierPanel(book, &world.context(), wxID_ANY, "nowhere");
    // Selecting the page makes the panel visible, so the later check can tell a panel that stayed
    // from one that was hidden.
    book->AddPage(stray, "titled otherwise", true);
    GaugeProperties second = record(0, {0, 0, 50, 50});
    ASSERT_TRUE(stray->AddGauge(second));
    stray->CloseCarrier();
    EXPECT_TRUE(stray->GetIDControlHash().empty());
    EXPECT_EQ(2u, book->GetPageCount());
    EXPECT_TRUE(stray->IsShown());
    p->Destroy();
}

TEST_F(CarrierTest, FrameDoubleClickTogglesTheOutline)
{
    GaugeCarrierFrame* f = frame();
    // Starts from a frame without a resize border, the state that goes with a shaped item. The
    // first double click must then drop the shape, bring the border back and stretch the item over
    // the client area; the second removes the border again.
    f->SetWindowStyleFlag(f->GetWindowStyleFlag() & ~long(wxRESIZE_BORDER));
    GaugeProperties gauge = record(0, {0, 0, 120, 120});
    auto* item = dynamic_cast<StubGauge*>(f->AddGauge(gauge));
    ASSERT_TRUE(item);
    f->Show();
    item->SetShape(true);
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(f);
    f->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(item->HasShape());
    EXPECT_TRUE(f->GetWindowStyleFlag() & wxRESIZE_BORDER);
    EXPECT_EQ(f->GetClientSize(), item->GetSize());
    f->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(f->GetWindowStyleFlag() & wxRESIZE_BORDER);

    // Several items: their united outline once, then double clicks do nothing.
    GaugeCarrierFrame* multi = frame("multi");
    multi->OnlyOneGauge(false);
    GaugeProperties a = record(0, {0, 0, 50, 50});
    ASSERT_TRUE(multi->AddGauge(a));
    multi->Show();
    click.SetEventObject(multi);
    multi->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(multi->m_desc->m_shaped);

    // An editor's frame is made without the shaped style: it stays a rectangle and says so to its item.
    GaugeCarrierFrame* plain = frame("editor", wxDEFAULT_FRAME_STYLE);
    GaugeProperties table = record(6, {0, 0, 100, 100});
    auto* editor = plain->AddGauge(table);
    ASSERT_TRUE(editor);
    plain->Show();
    editor->SetShape(false);
    click.SetEventObject(plain);
    plain->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(editor->HasShape());
}

TEST_F(CarrierTest, FrameCloseRequestsAndTheItemsLastRegistration)
{
    // A stored gauge, id 7, answers a close that can be vetoed with a notice and stays open. An id
    // of -1 closes at once, and so does any close that can't be vetoed.
    struct Case
    {
        int dbId;
        bool canVeto;
        bool destroyed;
    } cases[] = {{7, true, false}, {-1, true, true}, {7, false, true}};
    for (const Case& c : cases)
    {
        GaugeCarrierFrame* f = frame("table", wxDEFAULT_FRAME_STYLE);
        GaugeProperties table = record(6, {0, 0, 80, 80}, c.dbId);
        ASSERT_TRUE(f->AddGauge(table));
        f->Show();
        int notices = 0;
        // The handler is bound without an id, so it has to pick the close notice out of the other
        // command events itself.
        f->Bind(wxEVT_COMMAND_ENTER, [&](wxCommandEvent& e) {
            if (e.GetId() == GAUGE_CARRIER_FRAME_CLOSED_ID)
                ++notices;
        });
        CountingEditor::unregistered = 0;
        // Close takes a force flag, the opposite of being open to veto.
        f->Close(!c.canVeto);
        // Destroying a top-level window puts it on the pending list first and deletes it at idle
        // time, so membership tells whether the close was accepted while the pointer is still
        // valid.
        EXPECT_EQ(c.destroyed, wxPendingDelete.Member(f)) << c.dbId << c.canVeto;
        if (!c.destroyed)
        {
            EXPECT_TRUE(runEventLoopUntil([&] { return notices == 1; }, 20000)) << "the close notice";
            EXPECT_TRUE(f->IsShown());
            EXPECT_EQ(0, CountingEditor::unregistered);
            // The frame that refused to close is destroyed here, so all three rounds end in the
            // same check of the unregistering.
            f->Destroy();
        }
        // The frame is deleted within this round, so it must leave the fixture's list now.
        frames.pop_back();
        // Top-level windows are deleted when the application goes idle.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                wxTheApp->ProcessIdle();
                // Waits for exactly one call. An item unregistered twice while its frame goes
                // would jump from 0 to 2 and let the wait run out.
                return CountingEditor::unregistered == 1;
            },
            20000))
            << "the frame's item leaves its data managers before the frame goes";
    }

    // A log's own window keeps its item registered.
    GaugeCarrierFrame* logFrame = frame("log", wxDEFAULT_FRAME_STYLE);
    GaugeProperties table = record(6, {0, 0, 80, 80}, -1);
    ASSERT_TRUE(logFrame->AddGauge(table));
    // With this off, the frame's destructor leaves the item's registration alone.
    logFrame->m_unregisterOnDestroy = false;
    CountingEditor::unregistered = 0;
    frames.pop_back();
    // Deleted directly so that the destructor has finished before the counter is read, without
    // waiting for idle time. The frame was popped from the list just before for that reason.
    delete logFrame;
    EXPECT_EQ(0, CountingEditor::unregistered);
}

TEST_F(CarrierTest, FrameRoutesCommandsFocusAndTheme)
{
    GaugeCarrierFrame* f = frame();
    EXPECT_EQ(ThemesHelper::m_defaultThemeName, f->GetTheme());
    GaugeProperties table = record(6, {0, 0, 100, 100});
    auto* editor = dynamic_cast<CountingEditor*>(f->AddGauge(table));
    ASSERT_TRUE(editor);
    wxVariantHash command;
    command["cmd"] = 100L;
    // The frame hands the command on to its item, whereas the embedded panel at the end of this
    // test drops the same command.
    f->ProcessWidgetCommand(command);
    ASSERT_EQ(1u, editor->commands.size());
    f->ResetMinMax();
    EXPECT_EQ(std::vector<wxString>{"reset"}, editor->calls);
    // A panel's commands go nowhere.
    GaugeCarrierPanel* p = panel(false, true);
    GaugeProperties other = record(6, {0, 0, 100, 100});
    auto* inPanel = dynamic_cast<CountingEditor*>(p->AddGauge(other));
    ASSERT_TRUE(inPanel);
    p->ProcessWidgetCommand(command);
    EXPECT_TRUE(inPanel->commands.empty());
}

namespace {
// Adds a main frame with one embedded dashboard page that may hold several items. The page starts
// in view mode; tests that need edit mode switch it on themselves.
struct PageFixture : CarrierTest
{
    PageFixture()
    {
        mdi = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(600, 450));
        mdi->Show();
        page = new GaugeCarrierAuiMDIChildFrame(mdi, &world.context(), 3, wxNewId(), "Dash");
        page->SetGaugeShowInit(true);
        page->SetFloating(false);
        page->OnlyOneGauge(false);
        pageRef = page;
    }
    // This body runs before the base destructor, so the page and its items go while the world they
    // registered with still exists.
    ~PageFixture() override
    {
        // Pages go before the main frame, as the group manager closes its groups first.
        if (pageRef)
            page->CloseCarrier();
        // Idle processing carries out the pending deletion. It runs once for the page and again
        // for the main frame, which keeps their order.
        wxTheApp->ProcessIdle();
        mdi->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxAuiMDIParentFrame* mdi;
    GaugeCarrierAuiMDIChildFrame* page;
    wxWeakRef<wxWindow> pageRef;
};
} // namespace

TEST_F(PageFixture, ScrollRangeFollowsTheItemsBoundingBox)
{
    page->UpdateScrollbars();
    EXPECT_EQ(wxSize(0, 0), page->GetVirtualScrollSize()) << "an empty page";

    GaugeProperties a = record(0, {0, 0, 400, 300});
    // The far edges are 734 + 200 = 934 and 467 + 100 = 567, chosen not to be multiples of the
    // 10-pixel unit. Rounding down would give 930 x 560 and cut off the last 4 and 7 pixels.
    GaugeProperties b = record(0, {734, 467, 200, 100});
    auto* first = page->AddGauge(a);
    ASSERT_TRUE(first && page->AddGauge(b));
    // Rounded up to whole units: the last pixels of the far item can be scrolled to.
    EXPECT_EQ(wxSize(940, 570), page->GetVirtualScrollSize()) << "934 x 567 pixels give 94 x 57 units";
    int unitX = 0, unitY = 0;
    page->GetCanvas()->GetScrollPixelsPerUnit(&unitX, &unitY);
    EXPECT_EQ(10, unitX);
    EXPECT_EQ(10, unitY);
    // The canvas already has the new range although the test has not called UpdateScrollbars since
    // the items were added: AddGauge brings it up to date.
    EXPECT_EQ(wxSize(940, 570), page->GetCanvas()->GetVirtualSize());

    // An item scrolled 25 pixels out to the left: the view starts two units in.
    first->Move(-25, 0);
    // The item was moved behind the page's back, so the range is refreshed by hand. The start
    // truncates, 25 / 10 = 2, unlike the range, which rounds up.
    page->UpdateScrollbars();
    EXPECT_EQ(2, page->GetCanvas()->GetViewStart().x);
    EXPECT_EQ(0, page->GetCanvas()->GetViewStart().y);
}

TEST_F(PageFixture, EditModeCheckerboardAndViewBackground)
{
    const auto probe = [&](const wxSize& size) {
        wxBitmap bitmap(size);
        wxMemoryDC dc(bitmap);
        page->PaintBackground(dc, size);
        // The bitmap has to be released from the drawing context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    // In edit mode the image depends on this preference; with 0 the page paints the checkerboard
    // instead.
    QDPreferences::SetValue("/gauges/show_bgimage_editmode", 0L);
    page->SetEditMode(true);
    EXPECT_FALSE(page->IsBgImageAvailable());
    wxImage board = probe(wxSize(35, 20));
    // Squares are 10 pixels wide, and one is light when x/10 + y/10 is odd. Pixel (25, 15) gives 2
    // + 1 = 3, light; (34, 15) gives 3 + 1 = 4, dark. The width of 35 leaves a cut-off column,
    // which must follow the same pattern.
    struct Pixel
    {
        int x, y;
        bool light;
    } pixels[] = {{10, 0, true}, {30, 5, true},  {0, 0, false},   {25, 9, false},
                  {0, 10, true}, {25, 15, true}, {10, 10, false}, {34, 15, false}};
    for (const Pixel& p : pixels)
    {
        const int expected = p.light ? 230 : 128;
        EXPECT_EQ(expected, board.GetRed(p.x, p.y)) << p.x << "," << p.y;
        EXPECT_EQ(expected, board.GetBlue(p.x, p.y)) << p.x << "," << p.y;
    }
    page->SetEditMode(false);
    EXPECT_TRUE(page->IsBgImageAvailable()) << "view mode shows the image whatever the preference";
    wxImage view = probe(wxSize(35, 20));
    // This pixel was light, 230, on the checkerboard. A sum of 0 means that all three channels are
    // black in view mode.
    EXPECT_EQ(0, view.GetRed(10, 0) + view.GetGreen(10, 0) + view.GetBlue(10, 0));

    QDPreferences::SetValue("/gauges/show_bgimage_editmode", 1L);
    page->SetEditMode(true);
    EXPECT_TRUE(page->IsBgImageAvailable());
    page->SetEditMode(false);
}

TEST_F(PageFixture, DataKeysReachEveryItemAndDropsNeedEditMode)
{
    GaugeProperties gauge = record(0, {0, 0, 100, 100});
    GaugeProperties t1 = record(6, {120, 0, 100, 100});
    GaugeProperties t2 = record(6, {240, 0, 100, 100});
    QuorControlBase* needle = page->AddGauge(gauge);
    auto* e1 = dynamic_cast<CountingEditor*>(page->AddGauge(t1));
    auto* e2 = dynamic_cast<CountingEditor*>(page->AddGauge(t2));
    ASSERT_TRUE(needle && e1 && e2);
    // Sent to the first editor's child alone, yet both editors must read: on a page the data keys
    // go to all editors and not just to the one with the focus.
    EXPECT_TRUE(key(e1->child, 'R', true));
    EXPECT_EQ(std::vector<wxString>{"read"}, e1->calls);
    EXPECT_EQ(std::vector<wxString>{"read"}, e2->calls);
    // Without Alt the key is passed on, so the second editor's list still holds the one call from
    // before.
    EXPECT_FALSE(key(needle, 'R', false));
    EXPECT_EQ(1u, e2->calls.size());

    EXPECT_FALSE(page->AcceptDrop());
    EXPECT_FALSE(page->DropFiles(wxArrayString(1, "/nonexistent/set.xml")));
    page->SetEditMode(true);
    EXPECT_TRUE(page->AcceptDrop());
    EXPECT_TRUE(page->DropFiles(wxArrayString(1, "/nonexistent/set.xml")))
        << "taken even when nothing is usable";
    page->SetEditMode(false);
}

TEST_F(PageFixture, ClosingItemsAndThePage)
{
    GaugeProperties gauge = record(0, {0, 0, 100, 100});
    GaugeProperties other = record(0, {500, 0, 100, 100});
    auto* item = dynamic_cast<StubGauge*>(page->AddGauge(gauge));
    ASSERT_TRUE(item && page->AddGauge(other));
    // The far edges are 500 + 100 and 100, already whole scroll units, so nothing is rounded up.
    EXPECT_EQ(wxSize(600, 100), page->GetVirtualScrollSize());

    page->CloseGauge(-1, true);
    page->CloseGauge(gauge.m_winId + 1000, true);
    EXPECT_EQ(2u, page->GetIDControlHash().size());
    // Without the remove flag the item is hidden and unregistered, but its entry stays in the map.
    // The call for the other gauge below does remove its entry, leaving one.
    page->CloseGauge(gauge.m_winId, false);
    EXPECT_FALSE(item->IsShown());
    EXPECT_FALSE(item->m_registered);
    EXPECT_EQ(2u, page->GetIDControlHash().size()) << "kept in the map without remove";
    page->CloseGauge(other.m_winId, true);
    EXPECT_EQ(1u, page->GetIDControlHash().size());

    // Without a manager the closed tab closes the page itself.
    bool gone = false;
    page->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Destroy events are command events and climb from child windows to the page, so those of
        // the canvas and the items must not count as the page's own.
        if (e.GetEventObject() == page)
            gone = true;
        e.Skip();
    });
    page->Close();
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return gone;
        },
        20000));
}

namespace {
/// Reads which viewers a realtime manager lists, through the member's pointer of a derived class.
struct ListedViewers : RTDataMgrBase
{
    static bool lists(RTDataMgrBase& manager, RTDataViewerBase* viewer)
    {
        std::vector<RTDataViewerBase*> RTDataMgrBase::*viewers = &ListedViewers::m_viewers;
        const auto& list = manager.*viewers;
        // Compares addresses and never dereferences the viewer, so it may be asked about a viewer
        // that is already deleted.
        return std::find(list.begin(), list.end(), viewer) != list.end();
    }
};

/// A calibration hook as the frame sees it: a realtime viewer it does not own.
struct CalibrationStandIn : RTDataViewerBase
{
    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
};
} // namespace

TEST_F(CarrierTest, AdvFrameDialogColumnThenOneColumnPerGaugeAndNoViewerLeftBehind)
{
    // The frame's constructor is given no context, so the globally reachable one has to be this
    // fixture's.
    ASSERT_EQ(&world.context(), QuorContextHelper::getContext());
    wxWindow* madeDialog = nullptr;
    // The lambda captures a local by reference, so the former maker is put back before the test
    // body ends.
    const auto saved = GaugeCarrierAdvFrame::SetDialogMaker(
        [&](wxWindow* parent, UserDialog*, SymbolMgr*, STDataMgrBase* manager) {
            EXPECT_EQ(&st, manager);
            // The visible size is 50 x 50 but the content is 300 x 260. The minimum size checked
            // below must follow the content, otherwise the dialog would open with scrollbars.
            auto* dialog = new wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxSize(50, 50));
            dialog->SetVirtualSize(300, 260);
            madeDialog = dialog;
            return GaugeCarrierAdvFrame::DialogWindows{dialog, new wxPanel(parent, wxID_ANY)};
        });
    // The 2 is the number of gauge columns; the grid adds one in front for the dialog.
    auto* adv =
        new GaugeCarrierAdvFrame(top, wxID_ANY, "TPSCalibration", wxPoint(10, 10), 2, wxDEFAULT_FRAME_STYLE);
    // Two overloads told apart by type: gauges and the calibration hook register with the realtime
    // manager, while the dialog maker receives the other one.
    adv->SetDataMgrObj(&world.rt);
    adv->SetDataMgrObj(&st);
    EXPECT_TRUE(adv->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT);
    EXPECT_EQ(3, adv->GetGridSizer()->GetCols()) << "the dialog and two gauges";
    EXPECT_TRUE(adv->GetGridSizer()->IsColGrowable(0));
    EXPECT_TRUE(adv->GetGridSizer()->IsRowGrowable(0));

    EXPECT_TRUE(adv->addDialog(nullptr, nullptr));
    EXPECT_EQ(2u, adv->m_dialogSizer->GetItemCount()) << "the dialog over its button row";
    EXPECT_GE(adv->GetSizer()->GetMinSize().x, 300) << "the whole dialog shows without scrolling";
    EXPECT_GE(adv->GetSizer()->GetMinSize().y, 260);

    // Fails before anything is added to the grid, so the dialog's cell remains the only one and no
    // gap appears in the layout.
    GaugeProperties unknown = record(99, {0, 0, 220, 220}, -1);
    EXPECT_FALSE(adv->addGauge(unknown));
    EXPECT_EQ(1u, adv->GetGridSizer()->GetItemCount()) << "no cell for a gauge that was not made";

    GaugeProperties tps = record(0, {0, 0, 220, 220}, -1);
    tps.m_symbolName = "map";
    ASSERT_TRUE(adv->addGauge(tps));
    EXPECT_EQ(2u, adv->GetGridSizer()->GetItemCount());
    ASSERT_EQ(1u, adv->GetGaugeWindows().size());
    auto* viewer = dynamic_cast<RTDataViewerBase*>(adv->GetGaugeWindows().begin()->second);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(ListedViewers::lists(world.rt, viewer));
    // The calibration hook (not the frame's) is listed on the frame's manager, and a second hook
    // replaces the first there.
    CalibrationStandIn first, hook;
    adv->SetCalibrationBase(&first);
    adv->SetCalibrationBase(&hook);
    EXPECT_EQ(adv->GetCalibrationBase(), &hook);
    EXPECT_EQ(hook.m_mgr, &world.rt);
    EXPECT_TRUE(ListedViewers::lists(world.rt, &hook));
    EXPECT_FALSE(ListedViewers::lists(world.rt, &first));
    adv->Show(true);

    // The frame is deleted in idle processing, so its plain pointer can't tell when that has
    // happened.
    wxWeakRef<wxWindow> alive(adv);
    adv->Close(true);
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !alive;
        },
        20000));
    // The viewer is gone by now; its old address is merely looked up in the manager's list.
    EXPECT_FALSE(ListedViewers::lists(world.rt, viewer)) << "closing the frame leaves no gauge registered";
    EXPECT_FALSE(ListedViewers::lists(world.rt, &hook)) << "nor the hook, which outlives it";
    // The hook must not keep a pointer to a manager it is no longer listed with.
    EXPECT_EQ(hook.m_mgr, nullptr);
    GaugeCarrierAdvFrame::SetDialogMaker(saved);
    EXPECT_TRUE(madeDialog);
}

// Edit mode floats the key help at the page's top right, found again by name; view mode hides it, and a
// page without a help file shows none.
TEST_F(PageFixture, EditModeShowsTheKeyHelpPanelAndViewModeHidesIt)
{
    TempDir temp;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, temp.file("config"));
    page->SetEditMode(true);
    EXPECT_EQ(nullptr, InfoPanelHelper::GetPanel("GaugeCarrierAuiMDIChildFramePanel")) << "no help file";
    page->SetEditMode(false);

    // The file appears only after the first switch to edit mode, so the next switch must look for
    // it again and not rely on the earlier result.
    temp.write("config/editmodehelp.html", "<b>Ctrl+A</b> select every gauge");
    page->SetEditMode(true);
    InfoPanel* panel = InfoPanelHelper::GetPanel("GaugeCarrierAuiMDIChildFramePanel");
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(180, panel->m_alpha);
    EXPECT_EQ(wxSize(270, 400), panel->GetSize());
    // The panel's left edge is the page's right edge in screen coordinates minus the panel's width
    // of 270. A right edge at 600 would put it at 330.
    EXPECT_EQ(page->ClientToScreen(wxPoint(page->GetClientSize().x, 0)).x, panel->m_pinPoint.x + 270);
    EXPECT_TRUE(panel->m_html->ToText().Contains("select every gauge"));
    page->SetEditMode(false);
    EXPECT_FALSE(panel->IsShown());
    page->SetEditMode(true);
    // View mode hides the panel instead of destroying it, so the same window must come back.
    EXPECT_EQ(panel, InfoPanelHelper::GetPanel("GaugeCarrierAuiMDIChildFramePanel"))
        << "one panel, found again";
    EXPECT_TRUE(panel->IsShown());

    // The slider's steps set the transparency the panel takes when the mouse leaves.
    wxScrollEvent step(wxEVT_SCROLL_THUMBTRACK, 1, 40);
    // The position carried by the event, 40, becomes the alpha value unchanged.
    panel->GetEventHandler()->ProcessEvent(step);
    EXPECT_EQ(40, panel->m_alpha);

    // After the destruction and the idle pass the lookup by name must return null and not a stale
    // pointer. Leaving edit mode afterwards then has to cope with there being no panel to hide.
    panel->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(nullptr, InfoPanelHelper::GetPanel("GaugeCarrierAuiMDIChildFramePanel"));
    page->SetEditMode(false);
}

TEST_F(CarrierTest, AGaugesOwnFrameKeepsTheGaugesStoredSizeOverSaveAndReopen)
{
    // A floating group shows each gauge in a frame of its own, made around the gauge; what the store
    // saves must open the same gauge again, however often the group is saved and shown.
    struct Case
    {
        const char* what;
        int type;
        wxSize stored;
    };
    const Case cases[] = {
        {"needle", 0, {160, 160}}, {"digital", 1, {150, 90}}, {"table editor", 6, {420, 300}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Carried from one round to the next, so a frame that saved its borders along with the
        // gauge would grow each time. The comparison is with the first stored size, which exposes
        // even a slow drift.
        wxSize size = c.stored;
        for (int round = 0; round < 3; ++round)
        {
            auto* f = frame(c.what, c.type == 6 ? 0x20401C40 : 0x12);
            // The frame's outer size is set to the gauge's size before the gauge is added. Making
            // room for the borders around the gauge is left to the frame.
            f->SetSize(size);
            GaugeProperties gauge = record(c.type, {0, 0, size.x, size.y});
            QuorControlBase* item = f->AddGauge(gauge);
            ASSERT_TRUE(item);
            f->Show();
            // Lets pending size and layout events arrive, so the size is read from a settled
            // frame.
            runEventLoopFor(100);
            size = GaugeGroupManagerSQL::StoredSize(*f);
            EXPECT_EQ(size, c.stored) << "round " << round;
            f->Hide(); // the fixture destroys it
        }
    }
}
