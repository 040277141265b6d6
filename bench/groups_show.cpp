// Showing a group of 30 items as a dashboard page of the main window (the page, its items made through
// the widget factory, the first paint) and closing it again: goal under 300 ms.
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "config/DeviceConfigHelper.h"
#include "config/QDPreferences.h"
#include "parsers/MTConfigData.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/WidgetFactory.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <memory>

namespace {

/// A plain gauge that paints a filled box: what a page pays per item without a gauge's own drawing.
class BoxGauge : public QuorWidgetBase
{
public:
    // The paint handler is bound to the window itself and captures this, so it cannot outlive the
    // gauge it draws.
    BoxGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
             GaugeProperties& record)
        : QuorWidgetBase(parent, id, groups, descs, record)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            // A paint handler has to create a wxPaintDC even if it draws little: on some platforms
            // the area otherwise stays invalid and paint events keep coming.
            wxPaintDC dc(this);
            dc.SetBrush(*wxBLUE_BRUSH);
            dc.DrawRectangle(GetClientRect());
        });
    }
    void UpdateSize() override {}
    void setSize(int width, int height) override { SetSize(width, height); }
    // Only stores the number and asks for no repaint, so incoming values add no drawing to the
    // measured time.
    void SetValue(double value) override { m_value = value; }
    wxRegion GetShape() override { return wxRegion(GetClientRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
};

class Store : public GaugeGroupManagerSQL
{
public:
    explicit Store(MTConfigData* config) : GaugeGroupManagerSQL(nullptr, nullptr, config, nullptr) {}
    wxSize DisplaySize() override { return wxSize(1280, 1024); }
    // Called ahead of each showGroup, so that a pass does not depend on the time the previous show
    // left behind.
    void forgetLastShow() { m_lastShowTime = 0; }
};

void BM_ShowGroupOf30Items(benchmark::State& state)
{
    state.SetLabel("aim < 300 ms");
    const wxString dir = wxFileName::CreateTempFileName("groupsshow");
    wxRemoveFile(dir);
    wxMkdir(dir);
    DirHelper::SetPath(DH_CONFIG, dir);
    QDPreferences::Scope prefs(nullptr);
    // Set before the store exists, so its construction, load() and showGroup all run under the
    // same preferences.
    QDPreferences::SetValue("/gauges/gauge_groups_behav", "multi");
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
    QDPreferences::SetValue("/gauges/max_open_group", 0L);
    const wxString gauges = dir + "/gauges-1024x768.db";
    const wxString groups = dir + "/groups.db";
    {
        wxSQLite3Database db;
        db.Open(gauges);
        db.ExecuteUpdate(
            "CREATE TABLE gauges (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, name TEXT, "
            "type TEXT, x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor TEXT, "
            "theme TEXT);");
        // Each row carries group_id 1, the id of the 'Dash' group inserted further down; that
        // number is what ties the 30 items to the group.
        for (int i = 0; i < 30; ++i)
            db.ExecuteUpdate(
                wxString::Format("INSERT INTO gauges (group_id, name, type, x, y, width, height) "
                                 "VALUES (1, 'rpm', 'QuorGauge', %d, %d, 150, 120);",
                                 (i % 6) * 160, (i / 6) * 130));
        db.Close();
        wxSQLite3Database g;
        g.Open(groups);
        g.Close();
    }
    DeviceConfigHelper::m_refDisplaySize = wxSize(1024, 768);

    MTConfigData config;
    config.m_valid = true;
    QuorContextHelper::Scope scope;
    // The registry, the factory and the context are passed around as plain pointers to these
    // locals. They are declared ahead of the store and so are still alive when it is reset at the
    // end.
    WidgetFactoryManager registry;
    QuorWidgetBaseFactory realtime(&scope.context());
    registry.SetFactory(&realtime);
    scope.context().setObject("WidgetFactoryManager", &registry);
    // The creator table is shared by the whole process, so the previous entry is kept and put back
    // in the teardown. The replacement makes a BoxGauge, and its last function deliberately does
    // nothing to the new gauge.
    const RealtimeGaugeCreator saved = QuorWidgetBaseFactory::SetCreator(
        0,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new BoxGauge(parent, id, s.groups, s.descs, record);
                             },
                             {},
                             [](QuorWidgetBase*, const WidgetServices&) {}});

    auto* mdi = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1280, 1000));
    mdi->Show();
    GaugeCarrierWindowMaker windows;
    auto store = std::make_unique<Store>(&config);
    store->SetCarrierMaker(&windows);
    store->m_mdiParent = mdi;
    store->SetQuorContext(&scope.context());
    scope.context().setObject("GaugeGroupManager", store.get());
    if (!store->load(gauges, groups))
    {
        state.SkipWithError("load failed");
        return;
    }
    {
        // Inserted only after load(), because nothing in this setup creates the groups table. With
        // floated 0 the group opens as a page of the main window, which the cast to
        // GaugeCarrierAuiMDIChildFrame in the loop relies on.
        wxSQLite3Database g;
        g.Open(groups);
        g.ExecuteUpdate("INSERT INTO groups (id, name, floated) VALUES (1, 'Dash', 0);");
        g.Close();
    }
    for (auto _ : state)
    {
        store->forgetLastShow();
        // Anything but 1 counts as a failed show. The loop is left with break, not return, so that
        // the teardown below still runs.
        if (store->showGroup("Dash", false) != 1)
        {
            state.SkipWithError("not shown");
            break;
        }
        auto* page = dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(store->GetGroupCarrier("Dash"));
        // Paints the invalid area at once. Without it the paint would wait for the event loop and
        // fall outside the measured time.
        page->GetCanvas()->Update();
        // Closing runs with the clock stopped, so the reported time covers the show and the first
        // paint only.
        state.PauseTiming();
        store->hideGroup("Dash", true);
        // Windows closed by wx are often deleted only at idle time; this clears them out so that
        // the next pass does not start with the old page still around.
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    // The store goes first, while the main window it points to still exists. ProcessIdle then
    // carries out the delayed deletion of that window, and only after this is the old creator
    // restored and the folder removed.
    store.reset();
    mdi->Destroy();
    wxTheApp->ProcessIdle();
    QuorWidgetBaseFactory::SetCreator(0, saved);
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_ShowGroupOf30Items)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
