// Shared pieces of the group tests: real gauges and groups files in a temp folder, carriers that are
// real windows but record what the manager asks of them, and a store that sees a fixed display.
#pragma once

#include "config/DeviceConfigHelper.h"
#include "config/QDPreferences.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/TempDir.h"
#include "widgets/GaugeType.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/wxsqlite3.h>

#include <memory>
#include <set>
#include <vector>

namespace groupstest {

/// A dashboard item: a plain rectangle at its record's place.
class Item : public QuorControlBase
{
public:
    // The record's numbers go to the window unscaled. The window has to exist before
    // initGroupMember ties it to its parent, record and manager.
    Item(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager, int id)
    {
        Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height));
        initGroupMember(parent, record, manager, id);
    }
    void SetNewTheme(WidgetThemeTable*) override {}
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString&) override {}
    // Uses the rectangle in the parent's coordinates, so the region carries the item's position as
    // well as its size.
    wxRegion GetShape() override { return wxRegion(GetRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void ProcessWidgetCommand(wxVariantHash&) override {}
};

/// A carrier on a real top-level window: the floating frame itself, or a panel filling a frame (the
/// stand-in of a dashboard page).
class FakeCarrier : public GaugeCarrierBase
{
public:
    // The frame is created hidden, and failTypes stays the property of the maker. The base
    // supplies m_desc, and this constructor fills in the windows that the manager will find there.
    FakeCarrier(GaugeGroupManagerIF* manager, bool page, const wxString& title, const wxPoint& position,
                const wxSize& size, std::set<int>* failTypes)
        : GaugeCarrierBase(nullptr, nullptr), m_manager(manager), m_failTypes(failTypes)
    {
        // A size with either side left at the default is replaced as a whole: 200 by -1 becomes
        // 300 by 300.
        m_frame = new wxFrame(nullptr, wxID_ANY, title, position,
                              size.IsFullySpecified() ? size : wxSize(300, 300));
        if (page)
        {
            // As the only child of the frame, the panel is resized by wxWidgets to fill the client
            // area.
            auto* panel = new wxPanel(m_frame);
            m_desc->m_parent = panel;
            m_desc->m_panel = panel;
        }
        else
        {
            m_desc->m_parent = m_frame;
            m_desc->m_frame = m_frame;
        }
        // Stays at -1 until AddGauge receives a QuorGauge, so a test can see whether the carrier
        // took a type.
        m_desc->m_type = -1;
    }
    // After CloseCarrier the frame is already scheduled for deletion, and a second Destroy would
    // act on a window that may be gone.
    ~FakeCarrier() override
    {
        if (!closed && m_frame)
            m_frame->Destroy();
    }

    void connectKeyDownEvent(wxWindow*) override {}
    wxString GetTheme() override { return wxString(); }
    void ShowCarrier(bool show) override
    {
        shown = show;
        m_frame->Show(show);
    }
    // Counts every call but destroys the frame once. m_frame keeps its old value afterwards, so
    // nothing may use the frame after closing.
    void CloseCarrier() override
    {
        ++closeCalls;
        if (!closed)
            m_frame->Destroy();
        closed = true;
    }
    // The id is a window id, the key of the control hash. An unknown id changes nothing and is not
    // recorded. The entry is erased along with the window, so the hash does not keep a pointer to
    // a destroyed item.
    void CloseGauge(int id, bool) override
    {
        auto found = GetIDControlHash().find(id);
        if (found == GetIDControlHash().end())
            return;
        found->second->Destroy();
        GetIDControlHash().erase(found);
        closedItems.push_back(id);
    }
    void ResetMinMax() override { ++resets; }
    void SetFocusToItem(int id) override { focused.push_back(id); }
    void SetEditMode(bool mode) override { editModes.push_back(mode); }
    void ProcessWidgetCommand(wxVariantHash& command) override { commands.push_back(command); }
    void OnShowComplete() override { ++showCompletes; }
    // The caller's record is changed: it receives the new window id, the same number that keys the
    // hash and that CloseGauge and SetFocusToItem record. The item belongs to its parent window,
    // and the copy in records already carries that id.
    QuorControlBase* AddGauge(GaugeProperties& record) override
    {
        // Simulates a gauge that cannot be made. It returns before the record, the hash or the
        // recorded lists are touched.
        if (m_failTypes && m_failTypes->count(record.m_type))
            return nullptr;
        record.m_winId = wxNewId();
        auto* item = new Item(GetCarrierWindow(), record, m_manager, record.m_winId);
        GetIDControlHash()[record.m_winId] = item;
        // Sets the outer size of the frame, so borders and title count towards the gauge's width
        // and height.
        if (IsOnlyOneGauge())
            m_frame->SetSize(wxSize(record.m_width, record.m_height));
        // As the gauge factory does: a carrier of a needle takes its type.
        if (record.m_type == GaugeType::QuorGauge)
            m_desc->m_type = record.m_type;
        m_lastItem = item;
        records.push_back(record);
        return item;
    }

    wxFrame* m_frame;
    GaugeGroupManagerIF* m_manager;
    // May be null, in which case no type fails. Otherwise it is shared with the maker, so types
    // added later also apply to carriers already made.
    std::set<int>* m_failTypes;
    bool shown = false;
    bool closed = false;
    int closeCalls = 0;
    int resets = 0;
    int showCompletes = 0;
    std::vector<int> focused;
    std::vector<int> closedItems;
    std::vector<bool> editModes;
    std::vector<wxVariantHash> commands;
    // Copies taken at the time of AddGauge; later changes to the caller's record do not show here.
    std::vector<GaugeProperties> records;
};

/// Makes fake carriers and keeps them alive for the test.
class FakeMaker : public GaugeCarrierMaker
{
public:
    // The manager gets a plain pointer while the maker keeps ownership, so a carrier can still be
    // asked for its counters after it was closed. The manager pointer has to be set first, because
    // it is handed to the carrier here.
    GaugeCarrierBase* NewFrame(wxWindow*, int, const wxString& title, QuorContext*, const wxPoint& position,
                               const wxSize& size, long style) override
    {
        frameStyles.push_back(style);
        carriers.push_back(std::make_unique<FakeCarrier>(manager, false, title, position, size, &failTypes));
        return carriers.back().get();
    }
    GaugeCarrierBase* NewPage(wxAuiMDIParentFrame*, QuorContext*, int groupId, int,
                              const wxString& name) override
    {
        // A page has a fixed size of its own, so tests do not depend on how a tab container would
        // lay it out.
        carriers.push_back(std::make_unique<FakeCarrier>(manager, true, name, wxDefaultPosition,
                                                         wxSize(1280, 1000), &failTypes));
        // Unlike NewFrame, a page receives its group id here.
        carriers.back()->SetGroupId(groupId);
        pages.push_back(carriers.back().get());
        return carriers.back().get();
    }
    FakeCarrier* lastPage() { return pages.empty() ? nullptr : pages.back(); }

    GaugeGroupManagerIF* manager = nullptr;
    std::set<int> failTypes;
    std::vector<long> frameStyles;
    // Held through unique_ptr, so the addresses given out stay valid when the vector grows.
    std::vector<std::unique_ptr<FakeCarrier>> carriers;
    // Points at objects owned by carriers and is valid only as long as they are.
    std::vector<FakeCarrier*> pages;
};

/// The store on a display of a fixed size.
class TestStore : public GaugeGroupManagerSQL
{
public:
    TestStore(MTConfigData* config, wxSize display = wxSize(1280, 1024))
        : GaugeGroupManagerSQL(nullptr, nullptr, config, nullptr), m_display(display)
    {
    }
    // Keeps the scale independent of the machine: with the default display and a 1024 wide
    // reference, 1280 / 1024 = 1.25.
    wxSize DisplaySize() override { return m_display; }
    /// Lets the repeat guard of user requests pass at once.
    void forgetLastShow() { m_lastShowTime = 0; }
    wxSize m_display;
};

/// Gauges and groups files in a temp folder, preferences of their own, an ECU description with the
/// tables the editors name, and a store with fake carriers.
class StoreFixture
{
public:
    // The file name also sets the reference display: gauges-1024x768.db stands for rows laid out
    // on 1024 by 768.
    explicit StoreFixture(const wxString& gaugesName = "gauges-1024x768.db") : prefs(nullptr)
    {
        config.m_valid = true;
        // Only the names are needed here; the descriptions behind them are null.
        config.m_tableEditors["veTableTbl"] = nullptr;
        config.m_curveEditors["AccelEnrichCurve2"] = nullptr;
        gaugesFile = folders.temp().file(gaugesName);
        // An empty file is an empty database: the store creates its tables in it.
        groupsFile = folders.temp().write("groups.db", "");
        // Unlike the groups file, the gauges table is made by hand. Opening the path creates the
        // file, and the connection is closed before a store opens it.
        wxSQLite3Database db;
        db.Open(gaugesFile);
        db.ExecuteUpdate(
            "CREATE TABLE gauges (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, name TEXT, "
            "type TEXT, x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor TEXT, "
            "theme TEXT);");
        db.Close();
        // Set explicitly so results do not depend on defaults. A derived fixture or a test may
        // change them after this constructor.
        QDPreferences::SetValue("/gauges/gauge_groups_behav", "multi");
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 2L);
        QDPreferences::SetValue("/gauges/max_open_group", 0L);
        QDPreferences::SetValue("/gauges/editmode_savepolicy", "all");
        // A static value, shared by all tests of the process, so the destructor resets it.
        DeviceConfigHelper::m_refDisplaySize = DeviceConfigHelper::ParseGaugesDBFile(gaugesName);
    }
    // The store goes first because it still holds plain pointers to the carriers, which the maker
    // owns.
    ~StoreFixture()
    {
        store.reset();
        maker.carriers.clear();
        DeviceConfigHelper::m_refDisplaySize = wxSize(-1, -1);
    }

    /// A loaded store with the fake carriers installed.
    TestStore& open() { return openAs<TestStore>(); }
    // Store has to derive from TestStore and be constructible from the config pointer alone. A
    // caller can pass its own subclass and gets it back with its full type.
    template <class Store> Store& openAs()
    {
        auto made = std::make_unique<Store>(&config);
        Store& result = *made;
        // The previous store is destroyed here, before the new one loads, so whatever it saves on
        // the way out is already in the files. References returned by an earlier call are invalid
        // from now on.
        store = std::move(made);
        // The maker passes this pointer to its carriers, so it has to follow the store before any
        // carrier is made.
        maker.manager = store.get();
        store->SetCarrierMaker(&maker);
        if (!store->load(gaugesFile, groupsFile))
            throw std::runtime_error("load failed");
        return result;
    }

    /// Runs a statement on a connection of its own to the groups or gauges file.
    void exec(const wxString& file, const wxString& sql)
    {
        wxSQLite3Database db;
        db.Open(file);
        db.ExecuteUpdate(sql);
        db.Close();
    }
    // Writes to the file directly, not through the store, so the groups table has to exist: call
    // makeGroupsFile or open first. A store that is already open can still show a group added this
    // way.
    long addGroup(const wxString& name, int floated = 0, const wxString& hotkey = wxEmptyString)
    {
        wxSQLite3Database db;
        db.Open(groupsFile);
        wxSQLite3Statement s =
            db.PrepareStatement("INSERT INTO groups (name, floated, hotkey) VALUES (?, ?, ?);");
        s.Bind(1, name);
        s.Bind(2, floated);
        s.Bind(3, hotkey);
        s.ExecuteUpdate();
        // The last row id belongs to the connection, so it has to be read before Close.
        const long id = static_cast<long>(db.GetLastRowId().GetValue());
        db.Close();
        return id;
    }
    // Position and size are in units of the reference display, not screen pixels. The group id is
    // not checked against the groups file.
    long addGauge(long groupId, const wxString& type, const wxString& name, int x, int y, int w, int h,
                  const wxString& descriptor = "d", const wxString& theme = wxEmptyString)
    {
        wxSQLite3Database db;
        db.Open(gaugesFile);
        wxSQLite3Statement s =
            db.PrepareStatement("INSERT INTO gauges (group_id, name, type, x, y, width, height, "
                                "descriptor, theme) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
        // The numbers follow the column list, where name comes before type, while the parameters
        // of this method have them the other way round.
        s.Bind(1, int(groupId));
        s.Bind(2, name);
        s.Bind(3, type);
        s.Bind(4, x);
        s.Bind(5, y);
        s.Bind(6, w);
        s.Bind(7, h);
        s.Bind(8, descriptor);
        s.Bind(9, theme);
        s.ExecuteUpdate();
        const long id = static_cast<long>(db.GetLastRowId().GetValue());
        db.Close();
        return id;
    }
    // The numbers mean something only when found is true; for an id without a row they are not
    // set.
    struct Row
    {
        wxString name, type, descriptor, theme;
        int x, y, width, height;
        bool found = false;
    };
    Row row(long id)
    {
        Row r;
        wxSQLite3Database db;
        db.Open(gaugesFile);
        wxSQLite3Statement s = db.PrepareStatement(
            "SELECT name, type, descriptor, theme, x, y, width, height FROM gauges WHERE id=?;");
        s.Bind(1, int(id));
        wxSQLite3ResultSet rows = s.ExecuteQuery();
        if (rows.NextRow())
        {
            // The values have to follow the order of the fields in Row. The list leaves found at
            // its default of false, so it is set afterwards.
            r = Row{rows.GetAsString(0), rows.GetAsString(1), rows.GetAsString(2), rows.GetAsString(3),
                    rows.GetInt(4),      rows.GetInt(5),      rows.GetInt(6),      rows.GetInt(7)};
            r.found = true;
        }
        rows.Finalize();
        db.Close();
        return r;
    }
    // Returns the first column of the first row as an int, so it serves for any query with a
    // single number, such as MAX(id).
    int count(const wxString& file, const wxString& sql)
    {
        wxSQLite3Database db;
        db.Open(file);
        const int n = db.ExecuteScalar(sql);
        db.Close();
        return n;
    }
    /// Creates the groups tables (as a first load would).
    void makeGroupsFile() { open(); }

    // Declaration order matters: the folders are destroyed last, and config and maker, which the
    // store holds by pointer, outlive it.
    ConfigFolders folders;
    QDPreferences::Scope prefs;
    MTConfigData config;
    wxString gaugesFile;
    wxString groupsFile;
    FakeMaker maker;
    std::unique_ptr<TestStore> store;
};

} // namespace groupstest
