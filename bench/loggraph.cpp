// Log graph speed: zooming all the way out over a 360 000-record log with 8 lanes at 1280 x 800, from
// the choice of records through the history's record fetch to the composed lane layer, with the
// history's record cache warm (the same records again) and cold (purged before each redraw).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>

#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/SymbolMgr.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/graph/LaneComposer.h"

namespace {

constexpr unsigned kRecords = 360000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kLanes = 8;

struct GraphWorld
{
    GraphWorld()
    {
        // The history runs timers; the library stays initialised until the process ends.
        wxInitialize();
        for (int i = 0; i < kLanes; ++i)
        {
            auto* s = new Symbol;
            s->setBasic(wxString::Format("ch%d", i), "", false, 0, i * 2);
            s->setType(false, 2, false);
            s->setFormat(1, 0, 0, 0, 0);
            s->m_source = 1;
            symbols.addSymbol(s);
        }
        input = std::make_unique<RTDataInputVEZA>(&symbols, nullptr);
        rt.SetInput(input.get());
        history = std::make_unique<LogHistoryMgr>(&rt, &st, &symbols);
        VezaPacketGenerator generator(&symbols);
        for (unsigned r = 0; r < kRecords; ++r)
        {
            for (int c = 0; c < kLanes; ++c)
                generator.setScalarValue(symbols.getSymbol(wxString::Format("ch%d", c)),
                                         static_cast<int>(30000 + 29000 * std::sin(r * 0.001 * (c + 1))));
            history->process(generator.createVezaPacket(), -1);
        }
        std::vector<loggraph::Lane> lanes;
        for (int c = 0; c < kLanes; ++c)
        {
            loggraph::Lane lane;
            lane.symbols.push_back({wxString::Format("ch%d", c), false, 0, 60000, 1.0, std::nullopt, 55000.0,
                                    wxColour(40, 120, 255), wxColour(255, 40, 40)});
            lanes.push_back(lane);
        }
        loggraph::LaneTheme theme;
        theme.lineWidth = 1.5;
        theme.cellSeparator = 2;
        theme.minDataSize = 1;
        // Header and footer of a usual theme take about 100 rows of the 800.
        composer.Configure(std::move(lanes), theme, kWidth, kHeight - 100);
    }
    ~GraphWorld()
    {
        history.reset();
        rt.SetInput(nullptr);
        symbols.clear();
    }

    // Everything a zoom to the whole log does to the lanes.
    void ZoomOutRedraw()
    {
        const int n = static_cast<int>(history->getHistoryCount(1));
        int r = loggraph::MaxResolution(n, kWidth, 1);
        composer.SetColumnWidth(1);
        const int columns = loggraph::ScreenColumnCount(kWidth, composer.GetStep());
        const int to = n - 1;
        const int from = std::max(0, to - (columns - 1) * r);
        const std::vector<int> needed = loggraph::NeededIdxs(from, to, r, n);
        IntArray indices;
        for (int i : needed)
            if (i >= 0)
                indices.push_back(i);
        DoubleHashArray fetched;
        history->getHistory(indices, fetched, true);
        std::vector<std::unique_ptr<DoubleHash>> records;
        for (DoubleHash* d : fetched)
            records.emplace_back(d);
        composer.ClearGraphDataArray();
        composer.DrawGraph(std::move(records));
        benchmark::DoNotOptimize(composer.MakeGraphBitmap(true).GetData());
    }

    SymbolMgr symbols;
    RTDataMgrFacade rt{&symbols};
    STDataMgrFacade st;
    std::unique_ptr<RTDataInputVEZA> input;
    std::unique_ptr<LogHistoryMgr> history;
    loggraph::LaneComposer composer;
};

GraphWorld& World()
{
    static GraphWorld world;
    return world;
}

void BM_ZoomOutRedrawWarm(benchmark::State& state)
{
    GraphWorld& world = World();
    world.ZoomOutRedraw();
    for (auto _ : state)
        world.ZoomOutRedraw();
    state.counters["columns"] = static_cast<double>(world.composer.Columns().size());
}
BENCHMARK(BM_ZoomOutRedrawWarm)->Unit(benchmark::kMillisecond);

void BM_ZoomOutRedrawCold(benchmark::State& state)
{
    GraphWorld& world = World();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.history->purgeCache();
        state.ResumeTiming();
        world.ZoomOutRedraw();
    }
    state.counters["columns"] = static_cast<double>(world.composer.Columns().size());
}
BENCHMARK(BM_ZoomOutRedrawCold)->Unit(benchmark::kMillisecond);

} // namespace
