// A dashboard page of 20 gauges (four needles, four digitals, three each of arc bar, text, value-history
// graph on the anti-aliased canvas and value-history graph in OpenGL) in a real window, fed through the
// realtime manager with packets arriving at the wire rate of the device link (115200 baud, 75-byte
// records: 153.6 a second). Each packet is decoded, handed to the gauges when the minimum refresh interval
// (0 or 20 ms) allows, pending events (the graphs' repaint timer) are run and the window is repainted at
// once. Reported: the GUI-thread time per update of all 20 gauges (goal under 10 ms), the processor time
// of the whole program per update (the renderer's own threads included) and the updates reached per second.
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "drawing/WidgetThemes.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/gauges/ArcBarGauge.h"
#include "widgets/gauges/FlagAndGraphGauges.h"
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"
#include "widgets/gauges/QuorGaugeAgg.h"
#include "widgets/gauges/QuorGaugeDigital.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"
#include "widgets/gauges/QuorGraphWidgetOpenGL.h"
#include "widgets/gauges/QuorTextWidget.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double WireRecordsPerSecond = 115200 / 10.0 / 75;

/// One descriptor per symbol and a plain theme; nothing else of a store is asked for here.
class BenchStore : public GaugeDescManager
{
public:
    BenchStore()
    {
        theme.name = "Bench";
        theme.background = wxColour(10, 10, 20);
        theme.border = wxColour(90, 90, 90);
        theme.borderStart = wxColour(200, 200, 200);
        theme.borderEnd = wxColour(60, 60, 60);
        theme.pointer = wxColour(255, 40, 0);
        theme.scaleDivisions = *wxWHITE;
        theme.titleText = *wxWHITE;
        theme.divisionText = *wxWHITE;
        theme.valueText = wxColour(0, 255, 255);
        theme.suffixText = wxColour(200, 200, 200);
        theme.pointerAA = true;
        theme.coverGlass = true;
        theme.bmpBorder = false;
        theme.definedColors["normal"] = wxColour(0, 200, 0);
        theme.definedColors["inactive"] = wxColour(70, 70, 70);
        theme.definedColors["red"] = wxColour(220, 0, 0);
        themes.Add(&theme);
        auto* d = new QUORGaugeDesc;
        (*d)["name"] = wxString("dial");
        (*d)["type"] = wxString("any");
        (*d)["Lo"] = 0.0;
        (*d)["Hi"] = 8000.0;
        (*d)["StartAngle"] = 135L;
        (*d)["EndAngle"] = 405L;
        (*d)["MajorDiv"] = 8L;
        (*d)["MinorDiv"] = 5L;
        (*d)["scale"] = 1L;
        (*d)["numformat"] = wxString("%.0f");
        (*d)["unit"] = wxString("rpm");
        (*d)["TickTextRadius"] = 0.62;
        (*d)["TickTextHeight"] = 0.08;
        (*d)["UnitTextHeight"] = 0.07;
        (*d)["ValueTextHeight"] = 0.1;
        (*d)["TitleTextHeight"] = 0.06;
        (*d)["TitleTextHeightDigi"] = 0.2;
        (*d)["ValuePos"] = 50L;
        (*d)["TitlePos"] = 25L;
        (*d)["UnitAngle"] = 180L;
        (*d)["UnitPos"] = 40L;
        d->m_coloredAreas.Add(ColoredArea(1, 6000, 8000, "red"));
        d->SetGaugeNumbers();
        m_gaugeDescs.Add(d);
    }
    ~BenchStore() override
    {
        for (QUORGaugeDesc* d : m_gaugeDescs)
            delete d;
    }
    WidgetThemeTableArray* GetWidgetThemes() override { return &themes; }
    MTConfigData* getMTConfigData() override { return nullptr; }
    wxString GetGaugeSymbolType(const wxString&) override { return "any"; }
    wxString GetGaugeSymbolTitle(const wxString& symbol) override { return symbol; }
    void GetSymbolDescs(SymbolGaugeDescArray&) override {}
    void GetSymbolDescs(const wxString&, SymbolGaugeDescArray&) override {}
    void GetSymbolGroupListM(wxSortedArrayString&) override {}
    int GetGaugeSettings(wxString, int, wxVariantHash&) override { return -1; }
    int SaveGaugeSettings(wxString, int, wxVariantHash&) override { return 0; }

    WidgetThemeTable theme;
    WidgetThemeTableArray themes;
};

struct GaugePage
{
    explicit GaugePage(int intervalMs)
    {
        const wxString config = wxFileName::CreateTempFileName("quorbench");
        wxRemoveFile(config);
        wxFileName::Mkdir(config);
        DirHelper::SetPath(DH_CONFIG, config);
        ConfigHelper2::init();
        QDPreferences::SetValue("/gauges/graph_qual", 2L);
        RegisterNeedleDigitalArcTextGauges();
        RegisterFlagAndGraphGauges();

        const char* names[] = {"rpm", "map", "tps", "egt"};
        int offset = 0;
        for (const char* name : names)
        {
            Symbol* symbol = registry.addSymbol(Symbol::createScalar(name, 0, offset++, 1));
            symbol->m_const = false;
            symbol->m_scale = 32; // 0 .. 8160 in one byte
        }
        generator = std::make_unique<VezaPacketGenerator>(&registry);
        input = std::make_unique<RTDataInputVEZA>(&registry, nullptr);
        rt = std::make_unique<RTDataMgrFacade>(&registry);
        rt->SetInput(input.get());
        rt->m_minNotifyInterval = intervalMs;

        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1280, 900));
        for (int i = 0; i < 20; ++i)
        {
            const int kind = i % 6;
            GaugeProperties record;
            record.m_symbolName = names[i / 5];
            record.m_themeName = "Bench";
            record.m_x = (i % 5) * 250;
            record.m_y = (i / 5) * 210;
            record.m_width = 240;
            record.m_height = kind == 0 ? 200 : (kind == 3 ? 60 : (kind >= 4 ? 160 : 120));
            QuorWidgetBase* gauge = nullptr;
            switch (kind)
            {
            case 0:
                gauge = new QuorGaugeAgg(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 1:
                gauge = new QuorGaugeDigital(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 2:
                gauge = new ArcBarGauge(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 3:
                gauge = new QuorTextWidget(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 4:
                gauge = new QuorGraphWidgetAgg(frame, wxID_ANY, nullptr, &store, record);
                break;
            default:
                gauge = new QuorOpenGLWidget<QuorGraphWidgetOpenGL>(frame, wxID_ANY, nullptr, &store, record);
                break;
            }
            gauge->m_gaugeProperties.m_symbolName = record.m_symbolName;
            gauge->SetDefaultGaugeDesc(0);
            rt->RegisterViewer(gauge);
            gauge->m_mgr = rt.get();
            gauge->UpdateSize();
            gauge->Show();
        }
        frame->Show();
        wxTheApp->Yield();
        // Packets sweeping each symbol over its range, different every time.
        for (int p = 0; p < 256; ++p)
        {
            for (int s = 0; s < 4; ++s)
                generator->setScalarValue(registry.getSymbol(names[s]), ((p * (s + 3)) % 255) * 32.0);
            packets.push_back(generator->createVezaPacket());
        }
    }
    ~GaugePage()
    {
        rt->UnregisterAll();
        delete frame;
        rt->SetInput(nullptr);
        registry.clear();
    }

    BenchStore store;
    SymbolMgr registry;
    std::unique_ptr<VezaPacketGenerator> generator;
    std::unique_ptr<RTDataInputVEZA> input;
    std::unique_ptr<RTDataMgrFacade> rt;
    wxFrame* frame = nullptr;
    std::vector<VEZAPacket> packets;
};

/// Counts the passes that reach the viewers.
class PassCounter : public RTDataViewerBase
{
public:
    void refresh(DoubleHash*) override { ++passes; }
    void SetValue(double) override {}
    void SetValueIdx(int) override {}
    void require() override {}
    void unregisterSymbols() override {}
    long passes = 0;
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

/// One second of wire-rate packets per iteration. Time on the GUI thread is what decoding, handing out
/// and repainting take; the rest of the second the thread waits for the next packet.
void TwentyGaugesAtWireRate(benchmark::State& state)
{
    state.SetLabel("aim < 10 ms per update");
    GaugePage page(static_cast<int>(state.range(0)));
    PassCounter counter;
    page.rt->RegisterViewer(&counter);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / WireRecordsPerSecond);
    double busy = 0;
    double elapsed = 0;
    double updateTime = 0;
    double updateCpu = 0;
    long updates = 0;
    size_t next = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto due = start;
        const long before = counter.passes;
        while (Clock::now() - start < std::chrono::seconds(1))
        {
            std::this_thread::sleep_until(due);
            due += std::chrono::duration_cast<Clock::duration>(period);
            const auto t0 = Clock::now();
            const double cpu0 = ProcessCpuSeconds();
            page.rt->process(page.packets[next++ % page.packets.size()]);
            const long passes = counter.passes;
            page.rt->filteredNotifyViewers();
            const bool updated = counter.passes != passes;
            if (updated)
            {
                wxTheApp->Yield(true); // the graphs repaint from their timer
                page.frame->Update();  // the repaints the values asked for, now
            }
            const double spent = std::chrono::duration<double>(Clock::now() - t0).count();
            busy += spent;
            if (updated)
            {
                updateTime += spent;
                updateCpu += ProcessCpuSeconds() - cpu0;
            }
        }
        updates += counter.passes - before;
        elapsed += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["gui_ms_per_update_of_20"] = updates ? 1000.0 * updateTime / updates : 0.0;
    state.counters["cpu_ms_per_update_of_20"] = updates ? 1000.0 * updateCpu / updates : 0.0;
    state.counters["updates_per_s"] = elapsed > 0 ? updates / elapsed : 0.0;
    state.counters["gui_busy_pct"] = elapsed > 0 ? 100.0 * busy / elapsed : 0.0;
    state.counters["packets_per_s"] = WireRecordsPerSecond;
    page.rt->UnRegisterViewer(&counter);
}
BENCHMARK(TwentyGaugesAtWireRate)->Arg(0)->Arg(20)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::WithImageHandlers, [] {})
