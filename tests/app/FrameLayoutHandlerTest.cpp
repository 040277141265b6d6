// The main window's layout handler on a real AUI MDI frame under the display: toolbars from real SQLite
// layout files made from the SQL fixtures, the saved perspective corrected and applied, the database
// writes, and the fixed tabs "Start here" and "Log".
#include "app/FrameLayoutHandler.h"
#include "common/DirHelper.h"
#include "common/Geometry.h"
#include "common/ui/SizerHelper.h"
#include "config/ErrorPresenter.h"
#include "config/wxSqliteHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/wxsqlite3.h>

#include <map>
#include <tuple>
#include <vector>

namespace frame_layout_tests {

namespace {
// The macro has to be a string literal, as the compiler joins it to "/layout/" here. The closing
// slash lets a script's bare name be appended, as in kData + "schema.sql".
const wxString kData = QUOR_TEST_DATA_DIR "/layout/";

// Flattens the three ways of reporting into one list of lines with '|' between the parts, so a
// test can look for a message without caring which call brought it.
class RecordingPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        lines.push_back(caption + "|" + text);
    }
    void userLog(int type, const wxString& text) override
    {
        lines.push_back(wxString::Format("%d|", type) + text);
    }
    // The map hands out its parameters sorted by key, so the line does not depend on the order in
    // which the sender filled them: "db_table_error_1" with table and file reads
    // "db_table_error_1|file=...|table=items".
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override
    {
        wxString line = name;
        for (const auto& p : params)
            line += "|" + p.first + "=" + p.second;
        lines.push_back(line);
    }
    // A part of a line is enough for a match. All lines since the presenter was made, or since the
    // test last cleared them, are searched.
    bool saw(const wxString& part) const
    {
        for (const wxString& line : lines)
            if (line.Contains(part))
                return true;
        return false;
    }
    std::vector<wxString> lines;
};

/// Records what the load hands to the item kinds.
class RecordingHandler : public FrameLayoutHandler
{
public:
    using FrameLayoutHandler::FrameLayoutHandler;
    // One line per call, in the order of the calls, so comparing the whole list also checks the
    // order of the load.
    std::vector<wxString> items;

protected:
    QuorWidgetBase* AddFlag(bcToolBar* toolBar, int flagSize, const wxString& symbol, int itemId) override
    {
        items.push_back(
            wxString::Format("Flag %s %s size=%d id=%d", toolBar->GetName(), symbol, flagSize, itemId));
        // No gauge is made: a test sees the request in the list, and the toolbar itself stays
        // without the flag.
        return nullptr;
    }
    QuorToolBarToolBase* AddToolBarTool(bcToolBar* toolBar, const wxString& type, short position,
                                        const wxString& param, int itemId) override
    {
        items.push_back(wxString::Format("Icon %s %s param=%s pos=%d id=%d", toolBar->GetName(), type, param,
                                         position, itemId));
        return nullptr;
    }
    int AddControl(bcToolBar* toolBar, const wxString& name, const wxSize& size, int itemId) override
    {
        items.push_back(
            wxString::Format("Control %s %s %dx%d id=%d", toolBar->GetName(), name, size.x, size.y, itemId));
        // The caller gets a fresh id as if a control had been placed, though no window carries it.
        return wxNewId();
    }
};

// Gives each test a shown MDI frame, a recording handler on it and the two menus the handler
// fills. No layout is loaded yet: a test calls Init() with a database of its own choice.
class LayoutHandler : public ::testing::Test
{
protected:
    LayoutHandler() : scoped(presenter)
    {
        frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 600));
        handler = new RecordingHandler(frame, nullptr, nullptr);
        handler->SetToolBarMenu(&toolBarMenu);
        handler->SetFixedTabsMenu(&fixedTabsMenu);
        // A leftover entry with the name of a toolbar but a foreign id. A load has to remove it,
        // otherwise the label lists below would show "Main" twice, or once where no toolbar was
        // loaded.
        toolBarMenu.AppendCheckItem(wxID_HIGHEST + 900, "Main");
        frame->Show();
    }
    ~LayoutHandler() override
    {
        // The handler was built on the frame and holds pointers to the menus, so it goes first,
        // while all of them still exist.
        delete handler;
        // As the main window closes: its tabs first, then itself.
        frame->Close(true);
        // Closing a top-level window only schedules its deletion. This turn of the event loop
        // carries it out, so the frame does not linger into the next test.
        runEventLoopFor(0);
    }

    /// A layout database made from the schema and the named fixtures.
    wxString database(std::initializer_list<const char*> scripts, const wxString& name = "layout.db")
    {
        const wxString path = temp.file(name);
        wxSQLite3Database db;
        db.Open(path);
        // The scripts run in the order given, and the schema is not added by itself: "schema.sql"
        // has to be named first, before the scripts that insert rows. A failure is only an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        for (const char* script : scripts)
            EXPECT_TRUE(wxSqliteHelper::ExecuteFromFile(&db, kData + script)) << script;
        // Closed before the path is handed out, so the handler opens the finished file with no
        // second connection on it.
        db.Close();
        return path;
    }

    // Null when no toolbar of that name is loaded; the lookup with find() adds no entry. The
    // handler's map owns the result, so do not keep the pointer across Clear().
    AuiPaneToolBar* toolBar(const wxString& name)
    {
        const auto found = handler->GetToolBars().find(name);
        return found == handler->GetToolBars().end() ? nullptr : found->second.get();
    }
    // A reference into the manager's own list, so a test can change a pane in place; the change
    // shows on screen only after layOut(). For an unknown name wxAUI returns its null pane, whose
    // IsOk() is false.
    wxAuiPaneInfo& pane(const wxString& name) { return handler->GetAuiManager()->GetPane(name); }
    /// The show and hide entries of the toolbar menu, "+" when checked; the "Add tool" submenu is left out.
    std::vector<wxString> menuLabels(wxMenu& menu)
    {
        std::vector<wxString> labels;
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->GetSubMenu())
                labels.push_back(item->GetItemLabelText() + (item->IsChecked() ? "+" : "-"));
        return labels;
    }
    /// The "Add tool" submenu as "toolbar entry: tool entries", one line per toolbar.
    std::vector<wxString> addToolLabels(wxMenu& menu)
    {
        std::vector<wxString> lines;
        for (wxMenuItem* item : menu.GetMenuItems())
            if (item->GetSubMenu() && item->GetItemLabelText() == "Add tool")
                for (wxMenuItem* bar : item->GetSubMenu()->GetMenuItems())
                {
                    wxString line = bar->GetItemLabelText() + ":";
                    for (wxMenuItem* tool : bar->GetSubMenu()->GetMenuItems())
                        line += " " + tool->GetItemLabelText() + ";";
                    lines.push_back(line);
                }
        return lines;
    }
    // Pane settings are mere values until the manager has updated and the frame has laid itself
    // out. Call this after a load or a change of panes, before reading rectangles or sizes or
    // saving a perspective.
    void layOut()
    {
        handler->UpdateAUI();
        frame->Layout();
        runEventLoopFor(0);
    }

    DirHelper::Scope dirs;
    RecordingPresenter presenter;
    // Declared after the presenter it is built from, so it is destroyed before it. Swapping the
    // two members would hand the constructor a presenter that does not exist yet.
    ErrorPresenter::Scoped scoped;
    TempDir temp;
    wxMenu toolBarMenu;
    wxMenu fixedTabsMenu;
    // Not deleted by the fixture: the frame destroys itself once it is closed in the destructor.
    wxAuiMDIParentFrame* frame = nullptr;
    RecordingHandler* handler = nullptr;
};

TEST_F(LayoutHandler, LoadsToolbarsWithTheirSizesAndItems)
{
    ASSERT_TRUE(handler->Init("", database({"schema.sql", "offline.sql"})));

    ASSERT_EQ(handler->GetToolBars().size(), 3u);
    AuiPaneToolBar* main = toolBar("Main");
    AuiPaneToolBar* flags = toolBar("Flags");
    AuiPaneToolBar* replay = toolBar("Replay on log");
    ASSERT_TRUE(main && flags && replay);
    EXPECT_EQ(main->m_toolBar->GetToolBitmapSize(), wxSize(16, 17));
    EXPECT_EQ(main->m_flagSize, 20);
    EXPECT_TRUE(main->m_toolBar->IsHorizontal());
    EXPECT_EQ(flags->m_toolBar->GetToolBitmapSize(), wxSize(60, 10));
    EXPECT_EQ(flags->m_flagSize, 60);
    EXPECT_TRUE(flags->m_toolBar->IsVertical());
    EXPECT_EQ(replay->m_flagSize, 27);
    EXPECT_EQ(main->m_toolBarId, 1);
    EXPECT_EQ(flags->m_toolBarId, 2);

    // Panes: name and caption, toolbar state, own side, layer 10.
    EXPECT_EQ(pane("Main").caption, "Main");
    // The hidden bit is masked out, so the comparison covers the other flags whether or not the
    // pane is shown at this moment.
    EXPECT_EQ(pane("Main").state & ~wxAuiPaneInfo::optionHidden, 0x202ABCu);
    EXPECT_EQ(pane("Main").dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(pane("Flags").dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(pane("Flags").dock_layer, 10);

    // Unknown types, NULL rows and a "None" that is not a separator are skipped; one separator is placed.
    const std::vector<wxString> expected = {
        "Icon Main OpenLog param= pos=-1 id=1",
        "Icon Main DataTool param=Burn pos=-1 id=3",
        "Flag Flags rpm size=60 id=7",
        "Control Replay on log FilePosSlider 200x23 id=8",
    };
    EXPECT_EQ(handler->items, expected);
    // The one tool is the separator. The recording overrides add nothing to the bar, so the two
    // icons listed for "Main" do not count here.
    EXPECT_EQ(main->m_toolBar->GetToolsCount(), 1);

    // The menu's own "Main" entry gives way to one checked entry per toolbar.
    const std::vector<wxString> labels = {"Main+", "Flags+", "Replay on log+"};
    EXPECT_EQ(menuLabels(toolBarMenu), labels);
    // Every toolbar offers the tools a user may add to it.
    const std::vector<wxString> addable = {
        "To \"Main\": Online/offline switch; Pause of the log replay;",
        "To \"Flags\": Online/offline switch; Pause of the log replay;",
        "To \"Replay on log\": Online/offline switch; Pause of the log replay;"};
    EXPECT_EQ(addToolLabels(toolBarMenu), addable);
}

// Three ways for Init() to refuse a layout: no file, a file lacking a table, and a name with the
// wrong extension. The last check covers them all: none may leave a toolbar behind.
TEST_F(LayoutHandler, BadDatabasesAreReportedAndNothingIsBuilt)
{
    // A missing file is reported and never made.
    const wxString missing = temp.file("missing.db");
    EXPECT_FALSE(handler->Init("", missing));
    EXPECT_FALSE(wxFileName::FileExists(missing));
    EXPECT_TRUE(presenter.saw("File not found! " + missing));

    // A missing table names itself.
    const wxString partial = database({"toolbars_only.sql"});
    EXPECT_FALSE(handler->Init("", partial));
    EXPECT_TRUE(presenter.saw("db_table_error_1|file=" + partial + "|table=items"));

    // Not a database by its extension: nothing is read or written.
    for (const char* name : {"layout.xml", "layout.DB", "layout"})
    {
        // The extension is compared with its case, so "layout.DB" is refused like "layout.xml".
        // The writes that follow must respect the refusal too: adding gives -1 instead of a row
        // id, and removing must not create the file by opening it.
        EXPECT_FALSE(handler->Init("", temp.file(name)));
        EXPECT_EQ(handler->AddToolBarIconWithParam(1, "OpenLog", "", "Icon"), -1);
        handler->RemoveToolBarToolFromDB(1);
        EXPECT_FALSE(wxFileName::FileExists(temp.file(name)));
    }
    EXPECT_TRUE(handler->GetToolBars().empty());
}

TEST_F(LayoutHandler, ALayoutFileThatIsNoDatabaseIsReportedKeptAndBuildsNothing)
{
    // The header of a database with garbage behind it, plain text under the layout's name, and the shipped
    // layout cut short as a copy broken off leaves it.
    const std::string shipped = TempDir::read(QUOR_SOURCE_DIR "/resources/config/k7layout.db");
    // Makes sure that the half taken below is still a sizeable piece, over 2048 bytes, and not an
    // empty or tiny file.
    ASSERT_GT(shipped.size(), 4096u);
    // The length is given because the text holds a zero byte: 15 characters of header, the zero, 8
    // characters and 2 raw bytes make 26. Without it the string would end after the first 15.
    const std::vector<std::string> contents = {std::string("SQLite format 3\0#9223372\xff\x13", 26),
                                               std::string(5000, 'x'), shipped.substr(0, shipped.size() / 2)};
    for (const std::string& content : contents)
    {
        // Each round needs its own message; a line left from the previous content would satisfy
        // the check below.
        presenter.lines.clear();
        const wxString file = temp.file("k7layout.db");
        {
            // Opening for writing empties the file left by the round before. The block closes it
            // again, so all bytes are on disk before Init() reads them.
            wxFile out(file, wxFile::write);
            ASSERT_TRUE(out.Write(content.data(), content.size()));
        }
        // Starts as true so that an exception cannot pass for a refusal: if Init() throws, the
        // value stays true and the next check fails as well.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = handler->Init("", file));
        EXPECT_FALSE(loaded);
        // In a box, as the other stores that cannot be read are told.
        EXPECT_TRUE(presenter.saw("Layout file|The layout file " + file + " cannot be read"))
            << (presenter.lines.empty() ? wxString("nothing told") : presenter.lines.front());
        EXPECT_TRUE(handler->GetToolBars().empty());
        wxFile in(file);
        // One byte more than was written, so a file that has grown is noticed: for the 26 bytes up
        // to 27 are read, and a 27th makes the strings differ. The resize then cuts the buffer to
        // what was really read.
        std::string kept(content.size() + 1, '\0');
        kept.resize(static_cast<size_t>(in.Read(&kept[0], kept.size())));
        EXPECT_EQ(kept, content);
    }
}

// Empty tables are a valid layout, unlike missing ones: Init() succeeds, and the entry the menu
// held before the load goes even though no toolbar replaces it.
TEST_F(LayoutHandler, EmptyTablesLoadNoToolbar)
{
    ASSERT_TRUE(handler->Init("", database({"schema.sql"})));
    EXPECT_TRUE(handler->GetToolBars().empty());
    EXPECT_TRUE(menuLabels(toolBarMenu).empty());
    EXPECT_FALSE(handler->IsCorruptedToolbarLayout());
}

// A refused row costs only its own toolbar. Init() still succeeds and "Main" is built, while
// toolbars 1 and 3 are reported by id and name.
TEST_F(LayoutHandler, RowsGivingImagesUnderAPixelAreRefusedByName)
{
    ASSERT_TRUE(handler->Init("", database({"schema.sql", "tiny_flags.sql"})));
    EXPECT_EQ(handler->GetToolBars().size(), 1u);
    EXPECT_TRUE(toolBar("Main"));
    EXPECT_TRUE(presenter.saw("Layout toolbar 1 \"Flags\""));
    EXPECT_TRUE(presenter.saw("Layout toolbar 3 \"Zero width\""));
    EXPECT_TRUE(handler->items.empty());
}

TEST_F(LayoutHandler, AReloadKeepsOnlyTheEntriesOfTheNewLoad)
{
    ASSERT_TRUE(handler->Init("", database({"schema.sql", "offline.sql"})));
    // Clear() has to take the panes out of the manager as well as the toolbars out of the map; a
    // pane left behind would still be found by its name.
    handler->Clear();
    EXPECT_TRUE(handler->GetToolBars().empty());
    EXPECT_FALSE(pane("Flags").IsOk());
    // A file name of its own, since the schema script would otherwise run a second time on the
    // first database, whose tables exist.
    ASSERT_TRUE(handler->Init("", database({"schema.sql", "main_only.sql"}, "other.db")));
    const std::vector<wxString> labels = {"Main+"};
    EXPECT_EQ(menuLabels(toolBarMenu), labels);
    // In the first file "Main" had the id 1, so 7 proves that the toolbar comes from the second
    // one.
    EXPECT_EQ(toolBar("Main")->m_toolBarId, 7);

    // The new entry still shows and hides its pane.
    const int id = toolBarMenu.FindItem("Main");
    // Check() changes the mark but sends no event, so the command a user's click would send is
    // built by hand, with 0 for the unchecked state.
    toolBarMenu.Check(id, false);
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetInt(0);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_FALSE(pane("Main").IsShown());
}

TEST_F(LayoutHandler, ASavedPerspectiveComesBackCorrected)
{
    const wxString file = database({"schema.sql", "offline.sql"});
    ASSERT_TRUE(handler->Init("", file));
    layOut();
    // Two choices a user could make, a hidden toolbar and another row. They have to survive the
    // reload, while the false values put in below must not.
    pane("Replay on log").Hide();
    pane("Main").Row(2);
    layOut();
    wxString saved = handler->GetPerspective();
    EXPECT_TRUE(LayoutRules::IsSoundPerspective(saved));
    EXPECT_FALSE(handler->IsCorruptedToolbarLayout());

    // Stale sizes, a wrong side and a position far beyond the display are stored.
    wxString stale = saved;
    stale.Replace("name=Flags;caption=Flags;", "name=Flags;caption=Flags;");
    wxString edited;
    // The '\0' switches off the escape character of wxSplit, which is a backslash by default, so
    // the text is cut at every '|' and otherwise left as it is.
    for (wxString piece : wxSplit(stale, '|', '\0'))
    {
        if (LayoutRules::PaneName(piece) == "Flags")
        {
            wxRegEx("dir=[0-9];").Replace(&piece, "dir=1;");
            wxRegEx("pos=[0-9]+;").Replace(&piece, "pos=5000;");
            wxRegEx("bestw=[-0-9]+;besth=[-0-9]+;").Replace(&piece, "bestw=999;besth=-7;");
        }
        edited << piece << "|";
    }

    handler->Clear();
    ASSERT_TRUE(handler->Init(edited, file));
    layOut();
    // The hidden state and row 2 come back from the saved text. For "Flags" the side, the position
    // and the size do not: top becomes left again, 5000 becomes 0, and 999 by -7 gives way to the
    // size the toolbar itself reports.
    EXPECT_FALSE(pane("Replay on log").IsShown());
    EXPECT_EQ(pane("Main").dock_row, 2);
    EXPECT_EQ(pane("Flags").dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(pane("Flags").dock_pos, 0);
    EXPECT_EQ(pane("Flags").best_size, toolBar("Flags")->m_toolBar->GetBestSize());
    const std::vector<wxString> labels = {"Main+", "Flags+", "Replay on log-"};
    EXPECT_EQ(menuLabels(toolBarMenu), labels);
    EXPECT_FALSE(handler->IsCorruptedToolbarLayout());

    const wxString positions = handler->GetToolBarPositions();
    // One line for each of the three toolbars, hidden "Replay on log" included.
    EXPECT_EQ(positions.Freq('\n'), 3u);
    EXPECT_TRUE(positions.Contains("auipane(Flags):x=")) << positions;
}

TEST_F(LayoutHandler, ACorruptPerspectiveLeavesTheDefaultPlaces)
{
    const wxString file = database({"schema.sql", "offline.sql"});
    // The perspective is taken whole or not at all. Two of the texts begin with a believable
    // "dir=3", the bottom side, before an unknown key or a row too large for a 32-bit int; had the
    // readable part been applied, "Main" would leave the top.
    for (const char* perspective : {"", "rubbish|||", "layout2|name=Main;dir=3;row=2;colour=7|",
                                    "layout2|name=Main;dir=3;row=99999999999|", "layout2|dock_size(9)=1|"})
    {
        // A bad perspective is no reason to fail the load: the toolbars are still built from the
        // database, at their default places.
        ASSERT_TRUE(handler->Init(perspective, file)) << perspective;
        layOut();
        EXPECT_EQ(pane("Main").dock_direction, wxAUI_DOCK_TOP) << perspective;
        EXPECT_EQ(pane("Main").dock_row, 0) << perspective;
        EXPECT_TRUE(pane("Main").IsShown()) << perspective;
        EXPECT_FALSE(handler->IsCorruptedToolbarLayout()) << perspective;
        handler->Clear();
    }
}

TEST_F(LayoutHandler, CorruptLayoutAndResetPlaces)
{
    ASSERT_TRUE(handler->Init("", database({"schema.sql", "offline.sql"})));
    layOut();
    EXPECT_FALSE(handler->IsCorruptedToolbarLayout());
    // The places without a saved layout, where a reset brings the toolbars back.
    std::map<wxString, std::tuple<int, int, wxRect>> shipped;
    for (const char* name : {"Main", "Flags", "Replay on log"})
        shipped[name] = {pane(name).dock_direction, pane(name).dock_row, pane(name).rect};
    const wxSize display = DisplayHelper::GetDisplaySize(0);
    struct Case
    {
        wxRect rect;
        bool corrupt;
    };
    // Each corrupt case breaks one limit by a single pixel. The limits themselves are allowed: on
    // a display 1920 wide, x = 1920 passes and x = 1921 does not. A width or height one pixel over
    // the display is corrupt as well.
    const Case cases[] = {{{-1, 0, 10, 10}, true},          {{0, -1, 10, 10}, true},
                          {{display.x + 1, 0, 1, 1}, true}, {{0, 0, display.x + 1, 1}, true},
                          {{0, 0, 1, display.y + 1}, true}, {{display.x, display.y, 0, 0}, false}};
    for (const Case& c : cases)
    {
        // Written straight into the pane with no layout pass in between, which would compute the
        // rectangle anew. The layOut() after the reset replaces these values.
        pane("Flags").rect = c.rect;
        EXPECT_EQ(handler->IsCorruptedToolbarLayout(), c.corrupt) << c.rect.x << "," << c.rect.y;
    }

    // Moves every toolbar away from its place and hides one, so the reset has a side, a row, a
    // position and a visibility to restore.
    pane("Main").Hide().Row(3).Position(4);
    pane("Flags").Row(0).Position(7);
    pane("Replay on log").Row(5).Position(6);
    handler->ResetToolBarPositions();
    layOut();
    EXPECT_TRUE(pane("Main").IsShown());
    for (const auto& [name, place] : shipped)
    {
        EXPECT_EQ(pane(name).dock_direction, std::get<0>(place)) << name;
        EXPECT_EQ(pane(name).dock_row, std::get<1>(place)) << name;
        EXPECT_EQ(pane(name).rect, std::get<2>(place)) << name;
    }
    EXPECT_EQ(pane("Flags").dock_direction, wxAUI_DOCK_LEFT);

    handler->ShowToolBars(false);
    EXPECT_FALSE(pane("Main").IsShown());
    EXPECT_FALSE(pane("Flags").IsShown());
    handler->ShowToolBars(true);
    EXPECT_TRUE(pane("Flags").IsShown());
}

TEST_F(LayoutHandler, ItemRowsAreWrittenWithBoundText)
{
    const wxString file = database({"schema.sql", "offline.sql"});
    ASSERT_TRUE(handler->Init("", file));
    // Quotes of both kinds and a semicolon: pasted into the SQL text, they would end the literal
    // early and start a second statement. As a bound value they are plain data.
    const wxString text = "it's \"quoted\"; drop table items;";
    const int id = handler->AddToolBarIconWithParam(2, "DataTool", text, "Icon");
    // The fixture's items go up to id 8, so a larger id shows that a new row was added and none
    // was reused.
    EXPECT_GT(id, 8);
    EXPECT_TRUE(handler->SetToolBarIconParam("Write", id));
    handler->SaveSymbol(7, "map's");
    // The id -1 is what a failed insert returns. Passing it on is answered with false and, unlike
    // the missing file at the end of this test, not with an exception.
    EXPECT_FALSE(handler->SetToolBarIconParam("Read", -1));

    // The rows are read back through a connection of the test's own, so the checks see what is
    // really in the file and not what the handler remembers.
    wxSQLite3Database db;
    db.Open(file);
    wxSQLite3ResultSet row = db.ExecuteQuery(wxString::Format("select * from items where id=%d;", id));
    ASSERT_TRUE(row.NextRow());
    EXPECT_EQ(row.GetString("type"), "Icon");
    EXPECT_EQ(row.GetString("name"), "DataTool");
    EXPECT_EQ(row.GetString("param1"), "Write");
    EXPECT_EQ(row.GetInt("size"), 0);
    EXPECT_EQ(row.GetInt("toolbar_id"), 2);
    // A result set still open keeps a read lock on the file, which could block the handler's
    // delete further down.
    row.Finalize();
    // The doubled quote is how SQL writes one quote inside a literal, so this looks for the name
    // map's.
    EXPECT_EQ(db.ExecuteScalar("select count(*) from items where name='map''s' and id=7;"), 1);

    handler->RemoveToolBarToolFromDB(id);
    EXPECT_EQ(db.ExecuteScalar(wxString::Format("select count(*) from items where id=%d;", id)), 0);
    db.Close();

    // A write to a layout file that went away is an error for the caller; no empty file appears.
    ASSERT_TRUE(wxRemoveFile(file));
    EXPECT_THROW(handler->SetToolBarIconParam("Burn", 1), wxSQLite3Exception);
    EXPECT_FALSE(wxFileName::FileExists(file));
}

TEST_F(LayoutHandler, DropsOnlyOnDockableSides)
{
    QuorAuiManager* manager = handler->GetAuiManager();
    wxAuiPaneInfo onlyTop;
    // Assigning the state replaces the flags a new pane starts with, so the top is the only side
    // left open.
    onlyTop.state = wxAuiPaneInfo::optionTopDockable;
    for (int direction :
         {wxAUI_DOCK_TOP, wxAUI_DOCK_BOTTOM, wxAUI_DOCK_LEFT, wxAUI_DOCK_RIGHT, wxAUI_DOCK_CENTER})
    {
        // A fresh copy for each side, so a refused drop is recognised by the untouched target: an
        // empty name and row 0, against "moved" and row 2 when it is taken.
        wxAuiPaneInfo target = onlyTop;
        wxAuiPaneInfo drop;
        drop.Name("moved").Direction(direction).Row(2);
        const bool taken = manager->ProcessDockResult(target, drop);
        EXPECT_EQ(taken, direction == wxAUI_DOCK_TOP) << direction;
        EXPECT_EQ(target.name, taken ? "moved" : "");
        EXPECT_EQ(target.dock_row, taken ? 2 : 0);
    }
}

TEST_F(LayoutHandler, ASizeChangeOfAToolGrowsItsPane)
{
    ASSERT_TRUE(handler->Init("", database({"schema.sql", "offline.sql"})));
    layOut();
    bcToolBar* bar = toolBar("Flags")->m_toolBar;
    // A child of the "Flags" bar: its id is all the handler gets to find out which pane has to
    // grow.
    auto* gauge = new wxPanel(bar, wxID_ANY, wxDefaultPosition, wxSize(40, 20));
    const int before = pane("Flags").best_size.x;
    const int main = pane("Main").best_size.x;
    wxVariantHash params;
    // The difference counts the other way round: -15 means the tool became 15 wider, so the pane's
    // best width goes from before to before + 15.
    params["size_diff"] << wxSizeEx(-15, 4);
    params["sender_id"] = static_cast<long>(gauge->GetId());
    handler->UpdateLayout(params);
    EXPECT_EQ(pane("Flags").best_size.x, before + 15);
    EXPECT_EQ(pane("Main").best_size.x, main);
}

TEST_F(LayoutHandler, FixedTabsFollowTheirMenuItems)
{
    // Comes before the loads: with no MDI parent set, LoadWelcomeScreen() builds no page, as the
    // test on a plain frame at the end shows.
    handler->SetMdiParent(frame);
    handler->LoadMainPanel();
    handler->LoadWelcomeScreen();
    EXPECT_TRUE(wxWindow::FindWindowById(FrameLayoutHandler::ID_LOG_TAB));
    EXPECT_TRUE(wxWindow::FindWindowById(FrameLayoutHandler::ID_WELCOME_TAB));
    EXPECT_TRUE(handler->GetWelcomeScreen());
    std::vector<wxString> labels = {"Log+", "Start here+"};
    EXPECT_EQ(menuLabels(fixedTabsMenu), labels);

    // Closing the welcome tab unchecks its item; the item opens a new one without a second entry.
    wxWindow::FindWindowById(FrameLayoutHandler::ID_WELCOME_TAB)->Close();
    // The tab is deleted later by the event loop, so the test waits until its window can no longer
    // be found, for 20 seconds at most.
    EXPECT_TRUE(runEventLoopUntil(
        [] { return !wxWindow::FindWindowById(FrameLayoutHandler::ID_WELCOME_TAB); }, 20000));
    EXPECT_FALSE(handler->GetWelcomeScreen());
    // Called while no welcome page exists; it has to do nothing then, and neither reopen the tab
    // nor touch the menu.
    handler->RefreshRecentFilesOnWScreen();
    labels = {"Log+", "Start here-"};
    EXPECT_EQ(menuLabels(fixedTabsMenu), labels);

    // Acts as a click on a check item: the mark is set first and then the command is sent by hand
    // with the new state, because Check() alone sends no event.
    auto choose = [&](int id, bool checked) {
        fixedTabsMenu.Check(id, checked);
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetInt(checked ? 1 : 0);
        frame->GetEventHandler()->ProcessEvent(command);
    };
    choose(FrameLayoutHandler::ID_MENU_WELCOME, true);
    EXPECT_TRUE(wxWindow::FindWindowById(FrameLayoutHandler::ID_WELCOME_TAB));
    EXPECT_TRUE(handler->GetWelcomeScreen());
    labels = {"Log+", "Start here+"};
    EXPECT_EQ(menuLabels(fixedTabsMenu), labels);

    // Unchecking "Log" closes its tab; checking it again makes a new tab with a new panel.
    choose(FrameLayoutHandler::ID_MENU_LOG, false);
    EXPECT_TRUE(
        runEventLoopUntil([] { return !wxWindow::FindWindowById(FrameLayoutHandler::ID_LOG_TAB); }, 20000));
    labels = {"Log-", "Start here+"};
    EXPECT_EQ(menuLabels(fixedTabsMenu), labels);
    choose(FrameLayoutHandler::ID_MENU_LOG, true);
    EXPECT_TRUE(wxWindow::FindWindowById(FrameLayoutHandler::ID_LOG_TAB));
    // The handler must have dropped the panel of the closed tab: the one it returns now has to sit
    // in the new tab.
    EXPECT_EQ(handler->GetLogPanel()->GetParent(), wxWindow::FindWindowById(FrameLayoutHandler::ID_LOG_TAB));
    EXPECT_EQ(fixedTabsMenu.GetMenuItemCount(), 2u);

    choose(FrameLayoutHandler::ID_MENU_WELCOME, false);
    // The handler forgets the page at once, while the window itself may live until the event loop
    // has run. Code that asks in between gets null and not a page about to be deleted.
    EXPECT_FALSE(handler->GetWelcomeScreen());
    EXPECT_TRUE(runEventLoopUntil(
        [] { return !wxWindow::FindWindowById(FrameLayoutHandler::ID_WELCOME_TAB); }, 20000));
}

// The least a welcome page needs: a window that can fill the tab, and the interface through which
// the handler asks for a new list. It only counts those requests.
class RecentFilesPage : public wxPanel, public WelcomePageIF
{
public:
    explicit RecentFilesPage(wxWindow* parent) : wxPanel(parent) {}
    void rebuildRecentItems() override { ++rebuilds; }
    int rebuilds = 0;
};

TEST_F(LayoutHandler, PagesComeFromTheirFactories)
{
    handler->SetMdiParent(frame);
    RecentFilesPage* page = nullptr;
    // The factory also keeps the pointer for the test. The page is a child window of the parent it
    // receives, so the test must not delete it.
    handler->SetWelcomePageFactory([&](wxWindow* parent) { return page = new RecentFilesPage(parent); });
    handler->LoadWelcomeScreen();
    ASSERT_TRUE(page);
    EXPECT_EQ(handler->GetWelcomeScreen(), page);
    handler->RefreshRecentFilesOnWScreen();
    EXPECT_EQ(page->rebuilds, 1);
}

// Uses no fixture, because it needs a frame without tabs: there the log takes the centre of the
// window as a pane, and the welcome page does not exist.
TEST(LayoutHandlerWithoutTabs, TheLogBecomesTheCentralPane)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plain", wxPoint(0, 0), wxSize(400, 300));
    wxMenu fixedTabs;
    {
        // The block ends the handler's life before the frame is destroyed, the same order as in
        // the fixture's destructor.
        FrameLayoutHandler handler(frame, nullptr, nullptr);
        handler.SetFixedTabsMenu(&fixedTabs);
        handler.LoadWelcomeScreen();
        // Without tabs both calls leave nothing behind; the log panel only appears with
        // LoadMainPanel() below.
        handler.LoadLogTab();
        EXPECT_FALSE(handler.GetWelcomeScreen());
        EXPECT_FALSE(handler.GetLogPanel());
        handler.LoadMainPanel();
        const wxAuiPaneInfo& pane = handler.GetAuiManager()->GetPane("DebugCtrl");
        ASSERT_TRUE(pane.IsOk());
        EXPECT_EQ(pane.window, handler.GetLogPanel());
        EXPECT_EQ(pane.caption, "Log");
        EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_CENTER);
        // The menu entries belong to the tabs, so a log shown as a pane adds none.
        EXPECT_EQ(fixedTabs.GetMenuItemCount(), 0u);
        // Closing a welcome page that was never opened has to be harmless.
        handler.CloseWelcomeScreen();
    }
    frame->Destroy();
}
} // namespace

} // namespace frame_layout_tests
