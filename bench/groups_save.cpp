// Saving the layout of a dashboard page of 30 items (position and size of every item written back to
// the gauges file in one transaction, at a display ratio of 1.25): goal under 50 ms.
#include "common/DirHelper.h"
#include "config/DeviceConfigHelper.h"
#include "config/QDPreferences.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

namespace {

// Times saveGroup on a page of 30 real child windows that are never shown. The benchmark writes a
// gauges file, loads it into a Store, has a Page create one Item per row, and enters the page in
// the store's carrier table under "bench", where saveGroup looks it up by name. Item, Page and
// Store fill in the virtual methods of their base classes with as little as possible. The page is
// owned by the benchmark and only lent to the store, which decides the order of the teardown.
class Item : public QuorControlBase
{
public:
    Item(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager, int id)
    {
        // The window is created first, from the record's place and size, so that initGroupMember
        // gets a window that already exists.
        Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height));
        initGroupMember(parent, record, manager, id);
    }
    void SetNewTheme(WidgetThemeTable*) override {}
    void SaveNewTheme(const wxString&) override {}
    wxRegion GetShape() override { return wxRegion(GetRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void ProcessWidgetCommand(wxVariantHash&) override {}
};

/// The dashboard page stand-in: a panel in a frame holding the items.
class Page : public GaugeCarrierBase
{
public:
    explicit Page(GaugeGroupManagerIF* manager) : GaugeCarrierBase(nullptr, nullptr), m_manager(manager)
    {
        // The panel is a child of the frame, so the Destroy() in the destructor takes the panel
        // with it.
        m_frame = new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(1280, 1000));
        m_desc->m_parent = new wxPanel(m_frame);
        SetFloating(false);
    }
    ~Page() override { m_frame->Destroy(); }
    void connectKeyDownEvent(wxWindow*) override {}
    wxString GetTheme() override { return wxString(); }
    void ShowCarrier(bool show) override { m_frame->Show(show); }
    void CloseCarrier() override {}
    void CloseGauge(int, bool) override {}
    void ResetMinMax() override {}
    void SetFocusToItem(int) override {}
    QuorControlBase* AddGauge(GaugeProperties& record) override
    {
        // The fresh id is written into the caller's record, given to the window and used as the
        // hash key, so all three agree.
        record.m_winId = wxNewId();
        auto* item = new Item(GetCarrierWindow(), record, m_manager, record.m_winId);
        GetIDControlHash()[record.m_winId] = item;
        return item;
    }
    wxFrame* m_frame;
    // Borrowed, and passed on to each Item, so the manager must be alive whenever AddGauge is
    // called.
    GaugeGroupManagerIF* m_manager;
};

class Store : public GaugeGroupManagerSQL
{
public:
    Store() : GaugeGroupManagerSQL(nullptr, nullptr, nullptr, nullptr) {}
    // A fixed size keeps the ratio the same on any machine: 1280 over the reference width of 1024
    // gives 1.25.
    wxSize DisplaySize() override { return wxSize(1280, 1024); }
};

void BM_SaveGroupOf30Items(benchmark::State& state)
{
    const wxString dir = wxFileName::CreateTempFileName("groupsbench");
    wxRemoveFile(dir);
    wxMkdir(dir);
    DirHelper::SetPath(DH_CONFIG, dir);
    QDPreferences::Scope prefs(nullptr);
    const wxString gauges = dir + "/gauges-1024x768.db";
    const wxString groups = dir + "/groups.db";
    {
        wxSQLite3Database db;
        db.Open(gauges);
        db.ExecuteUpdate(
            "CREATE TABLE gauges (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, name TEXT, "
            "type TEXT, x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor TEXT, "
            "theme TEXT);");
        // Six items to a row: i = 7 lands at x 160, y 130. The table is new, so the rows get ids 1
        // to 30 in this order, which the records below count on with m_id = i + 1.
        for (int i = 0; i < 30; ++i)
            db.ExecuteUpdate(
                wxString::Format("INSERT INTO gauges (group_id, name, type, x, y, width, height) "
                                 "VALUES (1, 'rpm', 'Digital', %d, %d, 150, 120);",
                                 (i % 6) * 160, (i / 6) * 130));
        db.Close();
        wxSQLite3Database g;
        g.Open(groups);
        g.Close();
    }
    // The same 1024x768 as in the name of the gauges file, set before load() and before anything
    // is scaled.
    DeviceConfigHelper::m_refDisplaySize = wxSize(1024, 768);
    auto store = std::make_unique<Store>();
    if (!store->load(gauges, groups))
    {
        state.SkipWithError("load failed");
        return;
    }
    auto page = std::make_unique<Page>(store.get());
    // The records hold the stored layout times 1.25, rounded: 160 becomes 200, 130 becomes 163
    // (162.5), 150 becomes 188 (187.5) and 120 becomes 150. A change to the grid in the INSERT has
    // to be repeated here.
    for (int i = 0; i < 30; ++i)
    {
        GaugeProperties record;
        record.m_id = i + 1;
        record.m_x = (i % 6) * 200;
        record.m_y = (i / 6) * 163;
        record.m_width = 188;
        record.m_height = 150;
        page->AddGauge(record);
    }
    store->m_groupCarriers["bench"] = new GaugeCarrierBaseArray;
    store->m_groupCarriers["bench"]->Add(page.get());
    // Each save finds every item a pixel away from where the last one stored it, as after a drag: saving
    // unchanged places would let SQLite write nothing.
    int pass = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Moves right and left by turns, so however many passes run, the items stay within one
        // pixel of their starting place.
        const wxPoint step((pass++ % 2) ? -1 : 1, 0);
        for (auto& entry : page->GetIDControlHash())
            entry.second->Move(entry.second->GetPosition() + step);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->saveGroup("bench"));
    }
    state.SetLabel("aim < 50 ms");
    // Takes the page out of the array before the store is destroyed; the unique_ptr still owns it
    // and frees it two lines further down.
    store->m_groupCarriers["bench"]->Clear();
    store.reset();
    page.reset();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_SaveGroupOf30Items)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
