// The toolbars rebuilt at a change of device kind: the layout cleared and loaded again with twenty tools
// (their shipped pictures resampled to 24 pixels) and the needs the main window sends then: goal under
// 50 ms.
#include "app/FrameLayoutHandler.h"
#include "app/toolbar/ToolBarToolCreators.h"
#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/wxsqlite3.h>

namespace {

// Times how a FrameLayoutHandler drops its toolbars and loads them again from a small SQLite
// layout that the benchmark writes to a temporary file. The database, data managers, menu and
// frame are made once before the timed loop, and each pass then runs Clear, Init and the
// SendObject calls in that order. BenchApp gives these windows a live wxTheApp; main starts it by
// hand and runs the benchmarks in place of an event loop, so deferred window deletion happens only
// where ProcessIdle is called.
class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        // wxImage starts with only the BMP handler, so icons in other formats could not be decoded
        // without this.
        wxInitAllImageHandlers();
        return true;
    }
};

void BM_ToolbarRebuildAtDeviceChange(benchmark::State& state)
{
    state.SetLabel("aim < 50 ms");
    Logger::setSilent(true);
    BitmapCanvasSystemSettings::Init(-1);
    DirHelper::SetPath(DH_ICONS, QUOR_SOURCE_DIR "/resources/graphics/icons");
    RegisterToolBarTools();
    const wxString stem = wxFileName::CreateTempFileName("toolbarrebuild");
    // CreateTempFileName leaves an empty file behind to reserve the name; only the name with ".db"
    // added is used.
    wxRemoveFile(stem);
    const wxString layout = stem + ".db";
    {
        // The inner scope ends the connection before the handler opens the same file.
        wxSQLite3Database db;
        db.Open(layout);
        db.ExecuteUpdate("create table toolbars (id integer primary key, name text, isHorizontal integer, "
                         "FlagSize integer, IconWidth integer, IconHeight integer);");
        db.ExecuteUpdate("create table items (id integer primary key autoincrement, type text, name text, "
                         "param1 text, size integer, toolbar_id integer);");
        db.ExecuteUpdate("insert into toolbars values (1, 'Main', 1, 0, 24, 24);");
        const char* tools[][2] = {{"ECUState", ""},
                                  {"Devices", ""},
                                  {"InputSource", ""},
                                  {"isLogging", ""},
                                  {"isAdvLogging", ""},
                                  {"GPS", ""},
                                  {"SerialMode", ""},
                                  {"ConfigValidate", ""},
                                  {"StaticControl", "Read"},
                                  {"StaticControl", "Write"},
                                  {"StaticControl", "Burn"},
                                  {"EditMode", ""},
                                  {"Play", ""},
                                  {"Stop", ""},
                                  {"Pause", ""},
                                  {"PlaySpeed", ""},
                                  {"Repeat", ""},
                                  {"GaugeGroup", "1"},
                                  {"GaugeGroup", "2"},
                                  {"GaugeGroup", "3"}};
        // {"StaticControl", "Read"} becomes ('Icon', 'StaticControl', 'Read', 0, 1), where the
        // last 1 is the id of the toolbar row above. The text goes in unescaped, so no entry may
        // hold a single quote.
        for (const auto& tool : tools)
            db.ExecuteUpdate(
                wxString::Format("insert into items (type, name, param1, size, toolbar_id) values "
                                 "('Icon', '%s', '%s', 0, 1);",
                                 tool[0], tool[1]));
        db.Close();
    }
    QuorContext context;
    RTDataMgrFacade realtime;
    STDataMgrFacade configuration;
    wxMenu inputMenu;
    auto* frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1280, 800));
    frame->Show();
    auto* handler = new FrameLayoutHandler(frame, &context, &realtime);
    // This untimed load gives the first timed Clear a full layout to drop, like the later passes.
    handler->Init("", layout);
    size_t tools = 0;
    for (auto _ : state)
    {
        handler->Clear();
        handler->Init("", layout);
        handler->SendObject(TBN_INPUT_MENU, &inputMenu, "");
        for (int need : {13, 28, 18, 21, 22})
            handler->SendObject(need, nullptr, "");
        handler->SendObject(TBN_CONFIG_DATA_MGR, &configuration, "");
        for (int need : {23, 15, 25})
            handler->SendObject(need, nullptr, "");
        // Overwritten in every pass, so the counter shows the tool count of the last rebuild.
        tools = handler->GetTools().size();
    }
    state.counters["tools"] = static_cast<double>(tools);
    // The handler goes first, while the frame, context and data managers whose addresses it was
    // given still exist.
    delete handler;
    frame->Destroy();
    // Destroy only queues a top-level window for deletion; the idle pass carries it out.
    wxTheApp->ProcessIdle();
    wxRemoveFile(layout);
}
BENCHMARK(BM_ToolbarRebuildAtDeviceChange)->Unit(benchmark::kMillisecond);

} // namespace

// Registers BenchApp as the class wxEntryStart creates, without generating a main that would clash
// with the one below.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    // The order matters: wxEntryStart creates wxTheApp, which must exist before CallOnInit runs
    // OnInit through it.
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "cannot initialise the window library (is there a display?)\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
