// The data a first start brings, used through the real program on a root just filled by
// scripts/first-run.sh: the "Flags" toolbar shows the k7's flags from the shipped flag database and a flag
// added there is there again after a restart; a profile saved in the columns gauge's editor lands in the
// profile database the settings name; the route gauge shows the tiles of the server "maps.xml" names,
// with that server's credit on the map; the sample description's menus open its tables and the setup
// dialogs the program draws itself.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/QuorDeskController.h"
#include "comm/packets/QUORLogBuffer.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "descriptors/ui/MultiGaugeDescEditor.h"
#include "gps/ui/GPSRouteGauge.h"
#include "gps/ui/MapDesc.h"
#include "gps/ui/MapTileManager.h"
#include "gps/ui/TileLoaders.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebTestServer.h"
#include "widgets/GaugeType.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/QuorFlagWidget.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/multi/MultiGaugeShared.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/wxsqlite3.h>

#include <map>

namespace firststart_data {

// Runs the real main window on a root filled for the test and looks for results where a user or
// the next start would meet them: in widgets, stored databases, painted pixels and window titles.
// fillFirstRunRoot() comes first, because startPlaying() replays the sample it returns. flagsOf()
// and addGauge() find widgets through the layout handler and the gauge pages, while column() reads
// a database through a connection of its own. Commands go to the program's own event handlers. New
// windows and gauges are recognised by comparing with a set taken before the command, and the
// event loop is run under a time limit where a result comes later.
class FirstStartData : public mainframetest::MainFrameStart
{
protected:
    /// The flags of the "Flags" toolbar, by their symbols.
    static std::vector<QuorFlagWidget*> flagsOf(FrameLayoutHandler* handler)
    {
        std::vector<QuorFlagWidget*> flags;
        // Entries that are no QuorFlagWidget, or that belong to another group, are passed over.
        // The order is that of the handler's container, so callers take flags[0] only after
        // asserting that there is exactly one.
        for (const auto& entry : handler->GetFlags())
            if (auto* flag = dynamic_cast<QuorFlagWidget*>(entry.second))
                if (flag->m_gaugeProperties.m_groupName == "Flags")
                    flags.push_back(flag);
        return flags;
    }

    /// A gauge of `typeName` added through the page's "Add new gauge" menu, as the user adds it in edit
    /// mode; null when none came.
    static QuorWidgetBase* addGauge(GaugeGroupManagerSQL* groups, const wxString& label, int type)
    {
        // The first carrier that is a GaugeCarrierAuiMDIChildFrame wins; the check on `page` keeps
        // later ones from replacing it. Groups without carriers have a null entry and are skipped.
        GaugeCarrierAuiMDIChildFrame* page = nullptr;
        for (auto& entry : groups->m_groupCarriers)
            if (entry.second)
                for (GaugeCarrierBase* carrier : *entry.second)
                    if (!page)
                        page = dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(carrier);
        if (!page)
            return nullptr;
        // Collects the page's gauges of the wanted type. It runs once before the command and again
        // on each poll, so a gauge of the same type that the layout already had is never taken for
        // the new one.
        const auto ofType = [&] {
            std::set<QuorWidgetBase*> found;
            for (auto& entry : page->GetIDControlHash())
                if (auto* gauge = dynamic_cast<QuorWidgetBase*>(entry.second))
                    if (gauge->m_gaugeProperties.m_type == type)
                        found.insert(gauge);
            return found;
        };
        const std::set<QuorWidgetBase*> before = ofType();
        // Edit mode goes on before the context menu is built, because the menu is asked for as a
        // user in edit mode would get it.
        groups->SetEditMode(true);
        // The menu is never popped up, so nothing else disposes of it; the unique_ptr keeps it
        // alive while its submenu is searched and deletes it at the end.
        std::unique_ptr<wxMenu> menu(page->CreateContextMenu(wxPoint(20, 20)));
        wxMenuItem* add = nullptr;
        for (wxMenuItem* item : menu->GetMenuItems())
            if (item->GetItemLabelText() == "Add new gauge")
                add = item;
        // A missing "Add new gauge" entry, an entry without a submenu and an unknown label all end
        // as wxNOT_FOUND, so the caller gets one null for the three cases.
        const int id = add && add->GetSubMenu() ? add->GetSubMenu()->FindItem(label) : wxNOT_FOUND;
        if (id == wxNOT_FOUND)
            return nullptr;
        // The chosen id is sent straight to the page with the page as its event object, which
        // stands in for the click in the submenu.
        wxCommandEvent pick(wxEVT_MENU, id);
        pick.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(pick);
        QuorWidgetBase* added = nullptr;
        // The result of the wait is not looked at: on a timeout `added` is still null, and that is
        // what the caller tests.
        runEventLoopUntil(
            [&] {
                for (QuorWidgetBase* gauge : ofType())
                    if (!before.count(gauge))
                        added = gauge;
                return added != nullptr;
            },
            20000);
        groups->SetEditMode(false);
        return added;
    }
};

// Joins the first column of the query's rows with "|", so one comparison checks values, count and
// order: rows "Knock levels" and "Boost pull" give "Knock levels|Boost pull", and no rows give an
// empty string. The database is opened read-only on a separate connection, so the check cannot
// change the file and sees only what the program has committed.
wxString column(const wxString& file, const wxString& sql)
{
    wxSQLite3Database db;
    db.Open(file, wxString(), WXSQLITE_OPEN_READONLY);
    wxSQLite3ResultSet rows = db.ExecuteQuery(sql);
    wxString out;
    while (rows.NextRow())
        out += (out.empty() ? "" : "|") + rows.GetAsString(0);
    db.Close();
    return out;
}

} // namespace firststart_data

using firststart_data::column;
using firststart_data::FirstStartData;

TEST_F(FirstStartData, AFlagAddedFromTheFlagsToolbarIsThereAfterARestart)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    FrameLayoutHandler* handler = frame->GetLayoutHandler();
    ASSERT_NE(handler->GetToolBars().find("Flags"), handler->GetToolBars().end()) << "no Flags toolbar";
    std::vector<QuorFlagWidget*> flags = flagsOf(handler);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]->m_gaugeProperties.m_symbolName, "engine");
    // It shows the shipped state of the sample's running engine, not the look of a flag nobody describes.
    QuorFlagWidget* engine = flags[0];
    // The state may be null until the replay has delivered a value, so the condition tests the
    // pointer before the text, and the failure message does the same.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return engine->GetCurrentState() && engine->GetCurrentState()->GetText() == "Running"; },
        20000))
        << (engine->GetCurrentState() ? std::string(engine->GetCurrentState()->GetText().utf8_str())
                                      : "no state");

    // The flag's own menu lists the shipped flags by their groups; the layout handler adds its entries.
    wxMenu menu;
    // Fills a local menu that is never shown. This is enough to read its entries and ids, and the
    // command can then be sent to the flag without any mouse input.
    flags[0]->createMenu(&menu);
    std::vector<wxString> groups;
    const int symbols = menu.FindItem("Select symbol");
    ASSERT_NE(symbols, wxNOT_FOUND);
    // FindItem with a title gives the id, and FindItem with that id gives the item whose submenu
    // holds the groups. The comparison below also fixes the order of the groups.
    for (wxMenuItem* item : menu.FindItem(symbols)->GetSubMenu()->GetMenuItems())
        groups.push_back(item->GetItemLabelText());
    EXPECT_EQ(groups, (std::vector<wxString>{"Engine", "Status"}));
    const int add = menu.FindItem("Add a new flag");
    ASSERT_NE(add, wxNOT_FOUND);
    wxCommandEvent command(wxEVT_MENU, add);
    flags[0]->GetEventHandler()->ProcessEvent(command);
    // The count is taken without running the event loop, so the handler has to add the flag before
    // ProcessEvent returns.
    ASSERT_EQ(flagsOf(handler).size(), 2u);
    // Closing the window ends the first run and with it the widgets in `flags`; the vector is
    // filled anew from the second window before it is used again.
    closeWindow();

    // The second start uses the same root without filling it again, so the second flag can only
    // come from what the first run stored. Both flags carry the symbol "engine", which is why the
    // count, and not the symbol, proves that the added one survived.
    frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    flags = flagsOf(frame->GetLayoutHandler());
    ASSERT_EQ(flags.size(), 2u) << "the added flag is gone after the restart";
    for (QuorFlagWidget* flag : flags)
        EXPECT_EQ(flag->m_gaugeProperties.m_symbolName, "engine");
}

TEST_F(FirstStartData, PointerTheFlagsToolbarPaintsTheEnginesStateDuringTheReplayAndARightClickReachesItsMenu)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    std::vector<QuorFlagWidget*> flags = flagsOf(frame->GetLayoutHandler());
    ASSERT_EQ(flags.size(), 1u);
    QuorFlagWidget* engine = flags[0];
    FilePlayCommander* replay = frame->GetController()->getFilePlayCommander();
    ASSERT_NE(replay, nullptr);
    replay->Reset();
    replay->enableTools(true);
    replay->Play();

    // What the screen shows of the toolbar's flag: the shipped "Running" state, black on green (#00C000).
    const auto shown = [&](int& green, int& dark) {
        // Both counts are cleared first, so a flag that is hidden or smaller than 10 pixels either
        // way reports zero and not the figures of an earlier poll.
        green = dark = 0;
        if (!engine->IsShownOnScreen())
            return;
        const wxSize size = engine->GetClientSize();
        if (size.x < 10 || size.y < 10)
            return;
        // Update() carries out pending repaints at once, so the copy below does not pick up an
        // outdated picture.
        engine->Update();
        wxBitmap shot(size.x, size.y, 24);
        {
            // The inner block ends the memory DC before the bitmap is converted; a bitmap still
            // selected into a DC must not be read.
            wxMemoryDC memory(shot);
            wxClientDC window(engine);
            memory.Blit(0, 0, size.x, size.y, &window, 0, 0);
        }
        const wxImage image = shot.ConvertToImage();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                // The limits leave room around the expected colours. #00C000 is red 0, green 192,
                // blue 0 and counts as green; black text counts as dark. No pixel can be both,
                // since one needs green above 160 and the other below 60. Blended edges of the
                // letters may fall into neither.
                green += r < 40 && g > 160 && b < 40;
                dark += r < 60 && g < 60 && b < 60;
            }
    };
    int green = 0, dark = 0;
    // State and picture must agree in the same poll: the text shows that the value reached the
    // flag, the pixels that it was painted. The area is measured again on each poll because the
    // layout may still resize the flag; at 60 x 24 pixels, for example, more than 480 of 1440 must
    // be green.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            shown(green, dark);
            const int area = engine->GetClientSize().x * engine->GetClientSize().y;
            return engine->GetCurrentState() && engine->GetCurrentState()->GetText() == "Running" &&
                   green > area / 3 && dark > 20;
        },
        30000))
        << "green " << green << ", dark " << dark << " of " << engine->GetClientSize().x << " x "
        << engine->GetClientSize().y << ", state "
        << (engine->GetCurrentState() ? std::string(engine->GetCurrentState()->GetText().utf8_str())
                                      : "none");
    replay->Stop();

    // A right click on it, as the user gives it, opens its menu with "Add a new flag".
    wxArrayString labels;
    const auto opened = [&](wxMenuEvent& event) {
        // Labels are added up over all menus that open, and a non-empty list is also the sign that
        // stops the clicking below.
        if (wxMenu* menu = event.GetMenu())
            for (wxMenuItem* item : menu->GetMenuItems())
                labels.Add(item->GetItemLabelText());
        // The menu is closed again by the keyboard, as the user leaves it.
        wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
        // Skip() lets the program's own handlers see the event too.
        event.Skip();
    };
    engine->Bind(wxEVT_MENU_OPEN, opened);
    // Taken before the first simulated mouse move and held until the test ends, so it covers all
    // the pointer and keyboard input that follows.
    DisplayInputLock turn;
    frame->Raise();
    wxUIActionSimulator sim;
    // The simulator works in screen coordinates, so the middle of the flag is converted from
    // client coordinates first.
    const wxPoint inside =
        engine->ClientToScreen(wxPoint(engine->GetClientSize().x / 2, engine->GetClientSize().y / 2));
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            // The click is repeated until a menu reports itself, since one sent before the raised
            // window is ready can be lost. The 200 ms of event loop after it give the menu time to
            // open, and once labels exist no further click is sent.
            if (labels.IsEmpty())
            {
                sim.MouseMove(inside);
                sim.MouseClick(wxMOUSE_BTN_RIGHT);
                runEventLoopFor(200);
            }
            return !labels.IsEmpty();
        },
        30000))
        << "no menu opened";
    // The handler writes to the local `labels`, so it must be gone before the test returns.
    // wxWidgets matches functors by identity, which is why the lambda has a name and the same
    // object is given to Bind and Unbind.
    engine->Unbind(wxEVT_MENU_OPEN, opened);
    EXPECT_NE(labels.Index("Add a new flag"), wxNOT_FOUND) << wxJoin(labels, '|');
    EXPECT_NE(labels.Index("Select symbol"), wxNOT_FOUND) << wxJoin(labels, '|');
}

TEST_F(FirstStartData, AColumnsProfileSavedInTheEditorIsInItsDatabase)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    const wxString database = temp.file("config/k7cols.db");
    // Pins the starting content, so that the later comparison can show exactly one new row behind
    // the shipped one.
    ASSERT_EQ(column(database, "select name from profiles order by id;"), "Knock levels");

    QuorWidgetBase* gauge =
        addGauge(frame->GetGaugeGroupManager(), "ColumnsGauge", GaugeType::fromString("ColumnsGauge"));
    ASSERT_TRUE(gauge) << "no columns gauge was added";
    // The editor is identified as a top-level window that was not in this set, and the search
    // follows the command directly, so the editor has to exist when ProcessEvent returns.
    const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    wxCommandEvent open(wxEVT_MENU, multigauge::OpenProfileEditorId);
    open.SetEventObject(gauge);
    gauge->GetEventHandler()->ProcessEvent(open);
    MultiGaugeDescEditor* editor = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (!before.count(top) && !editor)
            editor = dynamic_cast<MultiGaugeDescEditor*>(top);
    ASSERT_TRUE(editor) << "the gauge opened no profile editor";
    ASSERT_TRUE(editor->GetNewProfileName());
    editor->GetNewProfileName()->SetValue("Boost pull");
    wxCommandEvent save(wxEVT_BUTTON, MultiGaugeDescEditor::ID_SAVE_NEW);
    save.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(save);
    // The new name must come second because the query orders by id, and the shipped profile must
    // still be there under its name.
    EXPECT_EQ(column(database, "select name from profiles order by id;"), "Knock levels|Boost pull");
    editor->Destroy();
}

TEST_F(FirstStartData, TheRouteGaugeShowsATileOfTheServerMapsXmlNamesAndItsCredit)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    // Replaces the map configuration after the root is filled and before the program starts. Both
    // addresses point at the test's own server, so the tiles do not depend on an outside network.
    temp.write("config/maps.xml",
               ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MapsConfig>\n"
                "  <MapServer title=\"Local\" url=\"" +
                server.base() + "\" attribution=\"Test credit\">\n    <Layer title=\"streets\" server=\"" +
                server.base() +
                "/tiles/map/%zoom/%x/%y.png\" cachedir=\"%quordocuments%/gpscache\" "
                "imagetype=\"wxBITMAP_TYPE_PNG\"/>\n  </MapServer>\n</MapsConfig>\n")
                   .ToStdString());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    // The cast makes one null out of two failures: no gauge was added, or the added one is of
    // another class.
    auto* gauge = dynamic_cast<GPSRouteGauge*>(addGauge(frame->GetGaugeGroupManager(), "GPS route", 12));
    ASSERT_TRUE(gauge) << "no route gauge was added";
    ASSERT_TRUE(gauge->GetMapServer());
    EXPECT_EQ(gauge->GetMapServer()->m_title, "Local");
    EXPECT_EQ(gauge->GetMapServer()->m_attribution, "Test credit");
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetTileStore().Count() > 0; }, 30000))
        << "no tile arrived; requested " << gauge->GetTileManager()->RequestedCount();
    // A tile in the store could also have been read from the cache directory; a started request
    // shows that the web loader was used.
    EXPECT_GT(gauge->GetTileManager()->GetWebManager()->StartedCount(), 0)
        << "the tiles came from the server";

    // The credit sits in the map's bottom right corner: dark text on a white box.
    const wxSize size = gauge->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The gauge paints into the bitmap and not onto the screen, so windows lying over it
        // cannot spoil the pixels. The block again releases the bitmap before it is converted.
        wxMemoryDC dc(bitmap);
        gauge->PaintTo(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    int dark = 0, white = 0;
    // Scans 58 columns by 13 rows near the corner, 754 pixels in all: for a 400 x 300 gauge, x 330
    // to 387 and y 276 to 288. The sum of the three channels runs to 765, so "above 750" accepts
    // only almost pure white and "below 200" only dark text.
    for (int x = size.x - 70; x < size.x - 12; ++x)
        for (int y = size.y - 24; y < size.y - 11; ++y)
        {
            const int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
            dark += sum < 200 ? 1 : 0;
            white += sum > 750 ? 1 : 0;
        }
    EXPECT_GT(dark, 5) << "no credit text";
    EXPECT_GT(white, 20) << "no box under the credit";
}

TEST_F(FirstStartData, TheSampleDescriptionsMenusOpenItsTablesAndTheSetupDialogs)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    struct Entry
    {
        const char* menu;
        const char* item;
        const char* title;
    };
    // The third column is the title of the opened window, which can differ from the menu label:
    // "Zelta display" opens "Main Display Settings".
    const Entry entries[] = {{"Tables", "VE Table", "VE Table"},
                             {"Tables", "Lambda Table", "Lambda Table"},
                             {"Tables", "Ignition Table", "Ignition Table"},
                             {"Setup", "Trigger settings", "Trigger Settings Visual"},
                             {"Setup", "Zelta display", "Main Display Settings"},
                             {"Setup", "LED display demo", "Zelta Display Demo Settings"}};
    for (const Entry& entry : entries)
    {
        SCOPED_TRACE(wxString(entry.menu) + " > " + entry.item);
        const int menu = bar->FindMenu(entry.menu);
        ASSERT_NE(menu, wxNOT_FOUND) << "no such menu";
        const int id = bar->GetMenu(menu)->FindItem(entry.item);
        ASSERT_NE(id, wxNOT_FOUND) << "no such entry";
        wxMenuItem* item = bar->FindItem(id);
        // Has to be checked here, because SendEvent() delivers the command without looking at
        // whether the item is enabled.
        ASSERT_TRUE(item->IsEnabled()) << "the description has no window of that name";
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        // The event goes through the menu that owns the item, which need not be the one on the
        // bar, since FindItem also searches submenus.
        item->GetMenu()->SendEvent(id);
        wxTopLevelWindow* opened = nullptr;
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                // Windows that exist but are not shown yet do not count, so the title is read from
                // a window that is already on the screen.
                for (wxWindow* top : wxTopLevelWindows)
                    if (!before.count(top) && top->IsShown())
                        opened = dynamic_cast<wxTopLevelWindow*>(top);
                return opened != nullptr;
            },
            20000))
            << "the entry opened no window";
        EXPECT_EQ(opened->GetTitle(), entry.title);
        // A forced close cannot be vetoed. Top-level windows are deleted later from the event
        // loop, so the short run below lets this one go before the next entry takes its `before`
        // set; otherwise a new window could get the freed address and be overlooked as an old one.
        opened->Close(true);
        runEventLoopFor(50);
    }
}

namespace firststart_data {

// The sample's story holds together: its drive's working points lie inside the load axes of the VE and
// lambda tables its configuration carries, so the pull is read off the table's cells and not pinned on
// their top row.
TEST_F(FirstStartData, TheSampleDriveStaysInsideTheLoadAxesOfItsVEAndLambdaTables)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    LogHistoryBase* history = controller->getLogHistory();
    ASSERT_TRUE(history);
    const unsigned records = history->getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
    // Also protects `records - 1` below, which would wrap around for an unsigned zero.
    ASSERT_GT(records, 100u);
    DoubleHashArray values;
    history->getHistory(0, records - 1, values);
    double highest = 0;
    for (DoubleHash* record : values)
    {
        // A null record gets a default iterator that is never compared, because the next condition
        // tests `record` first. Records without "map" are skipped; if none had it, `highest` would
        // stay 0 and the check for boost would fail.
        auto found = record ? record->find("map") : DoubleHash::iterator();
        if (record && found != record->end())
            highest = std::max(highest, found->second);
    }
    EXPECT_GT(highest, 150) << "the sample's pull is under boost";

    STDataModelBase* model = controller->getSTDataMgr()->m_model;
    ASSERT_TRUE(model);
    for (const char* axis : {"mapBinsVE", "mapBinsLambda"})
    {
        SCOPED_TRACE(axis);
        QuorMatrix<double> loads(0.0);
        ASSERT_TRUE(model->getValue(axis, loads));
        // Needed before `size() - 1` is used as an index, and it rules out an axis with a single
        // bin.
        ASSERT_GT(loads.size(), 1u);
        // Takes the last bin as the top of the axis and the first as its bottom. With a highest
        // load of 180, for example, the last bin must be 180 or more, while the first may be at
        // most 30.
        EXPECT_GE(loads.get(loads.size() - 1), highest) << "the drive's highest load is on the axis";
        EXPECT_LE(loads.get(0), 30) << "and its idle";
    }
}

} // namespace firststart_data

TEST_F(FirstStartData, ResetToolbarLayoutBringsEveryShippedToolbarBackWithItsToolsAndTheFlagsWithTheirFlag)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    // Gives the layout time to settle, since the rectangles taken below are compared exactly.
    runEventLoopFor(300);
    FrameLayoutHandler* handler = frame->GetLayoutHandler();
    wxAuiManager* aui = handler->GetAuiManager();
    // The shipped layout as the first start shows it: each toolbar's row, place and size.
    struct Place
    {
        bool shown;
        int direction, row;
        wxRect rect;
    };
    // Takes a snapshot by toolbar name. GetPane() answers with an invalid pane for a window the
    // manager does not know, hence IsOk(); "shown" further requires that the pane is not hidden
    // and that the toolbar is really visible on the screen.
    const auto places = [&] {
        std::map<wxString, Place> out;
        for (const auto& entry : handler->GetToolBars())
        {
            const wxAuiPaneInfo& pane = aui->GetPane(entry.second->m_toolBar);
            out[entry.first] = {pane.IsOk() && pane.IsShown() && entry.second->m_toolBar->IsShownOnScreen(),
                                pane.dock_direction, pane.dock_row, entry.second->m_toolBar->GetScreenRect()};
        }
        return out;
    };
    // Holds copies, so moving the toolbars afterwards does not alter it. The rectangles are in
    // screen coordinates, so the comparison also relies on the main window staying where it is.
    const std::map<wxString, Place> shipped = places();
    ASSERT_TRUE(shipped.count("Flags"));
    ASSERT_TRUE(shipped.at("Flags").shown) << "the first start shows no Flags toolbar";
    ASSERT_EQ(flagsOf(handler).size(), 1u);

    // Toolbars moved and one hidden, as a user leaves them; then View > Reset Toolbar Layout.
    aui->GetPane(handler->GetToolBars().find("Flags")->second->m_toolBar).Hide();
    aui->GetPane(handler->GetToolBars().find("Main")->second->m_toolBar).Row(3).Position(2);
    // GetPane() gives a reference into the manager, but the hidden pane and the new row and
    // position reach the screen only with Update().
    aui->Update();
    wxCommandEvent reset(wxEVT_MENU, idMenuResetToolBarLayout);
    frame->ProcessWindowEvent(reset);
    runEventLoopFor(300);
    const std::map<wxString, Place> after = places();
    // Walks the shipped toolbars, so one that is missing after the reset is reported by name; the
    // count() check must stay ahead of the at() calls.
    for (const auto& [name, place] : shipped)
    {
        SCOPED_TRACE(name.ToStdString());
        ASSERT_TRUE(after.count(name));
        EXPECT_EQ(after.at(name).shown, place.shown);
        EXPECT_EQ(after.at(name).direction, place.direction);
        EXPECT_EQ(after.at(name).row, place.row);
        EXPECT_EQ(after.at(name).rect, place.rect)
            << after.at(name).rect.x << "," << after.at(name).rect.y << " " << after.at(name).rect.width
            << "x" << after.at(name).rect.height << " where the first start had " << place.rect.x << ","
            << place.rect.y << " " << place.rect.width << "x" << place.rect.height;
    }
    // The flags are looked up again, because the reset may have replaced the widgets found before
    // it. Being shown and wider than 10 pixels rules out a toolbar that is back but has collapsed
    // around its flag.
    const std::vector<QuorFlagWidget*> flags = flagsOf(handler);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_TRUE(flags[0]->IsShownOnScreen());
    EXPECT_GT(flags[0]->GetSize().x, 10);
}
