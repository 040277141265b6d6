// Log graph speed: zooming all the way out over a 360 000-record log with 8 lanes at 1280 x 800, from
// the choice of records through the history's record fetch to the composed lane layer, with the
// history's record cache warm (the same records again) and cold (purged before each redraw); then the
// same through the graph gauge itself, from its whole-log key to one paint, and a cursor step that
// scrolls the screen by a fifth.
#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/SymbolMgr.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/graph/LaneComposer.h"
#include "loghistory/graph/MultiValueGraph.h"

namespace {

// Measures drawing a long log at two levels over one generated history. GraphWorld fills a
// LogHistoryMgr with packets and drives the lane composer directly, while GaugeWorld puts a
// MultiValueGraph on that same history and paints it into a bitmap. Both are built once, on first
// use, and shared, so the record cache, zoom and cursor carry over from one benchmark to the next.
// That is why each benchmark first brings about the state it needs: an untimed redraw or zoom for
// warm runs, purgeCache before each pass for cold ones.
constexpr unsigned kRecords = 360000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kLanes = 8;

struct GraphWorld
{
    GraphWorld()
    {
        for (int i = 0; i < kLanes; ++i)
        {
            auto* s = new Symbol;
            s->setBasic(wxString::Format("ch%d", i), "", false, 0, i * 2);
            s->setType(false, 2, false);
            s->setFormat(1, 0, 0, 0, 0);
            s->m_source = 1;
            symbols.addSymbol(s);
        }
        // The input is handed to rt as a plain pointer, and the history is built on rt, so the
        // three have to be taken apart in reverse order, as the destructor does.
        input = std::make_unique<RTDataInputVEZA>(&symbols, nullptr);
        rt.SetInput(input.get());
        history = std::make_unique<LogHistoryMgr>(&rt, &st, &symbols);
        VezaPacketGenerator generator(&symbols);
        // Channel c swings c + 1 times as fast as channel 0, between 1000 and 59000. That fits the
        // 0 to 60000 range of the lanes and crosses their 55000 limit whenever the sine exceeds
        // about 0.86, so drawing on both sides of the limit is exercised.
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
        // The history goes first because it points to rt, st and symbols. The input is then
        // detached, since the members are destroyed in reverse order and input would otherwise die
        // while rt still pointed to it.
        history.reset();
        rt.SetInput(nullptr);
        symbols.clear();
    }

    // Everything a zoom to the whole log does to the lanes.
    void ZoomOutRedraw()
    {
        const int n = static_cast<int>(history->getHistoryCount(1));
        // r is the number of records that one screen column stands for at full zoom-out.
        int r = loggraph::MaxResolution(n, kWidth, 1);
        composer.SetColumnWidth(1);
        const int columns = loggraph::ScreenColumnCount(kWidth, composer.GetStep());
        const int to = n - 1;
        // Counts back from the newest record, one step of r per column. With 1280 columns and r =
        // 282, say, the span is 1279 * 282 = 360678, more than the log holds, so the start is
        // clamped to 0.
        const int from = std::max(0, to - (columns - 1) * r);
        const std::vector<int> needed = loggraph::NeededIdxs(from, to, r, n);
        IntArray indices;
        // The list may hold negative entries, which are no record numbers and must not reach
        // getHistory.
        for (int i : needed)
            if (i >= 0)
                indices.push_back(i);
        DoubleHashArray fetched;
        history->getHistory(indices, fetched, true);
        std::vector<std::unique_ptr<DoubleHash>> records;
        // The history hands back bare pointers; wrapping them here makes this function their owner
        // until DrawGraph takes them over by move.
        for (DoubleHash* d : fetched)
            records.emplace_back(d);
        // Drops the columns of the previous call, so that each pass composes the whole screen.
        composer.ClearGraphDataArray();
        composer.DrawGraph(std::move(records));
        benchmark::DoNotOptimize(composer.MakeGraphBitmap(true).GetData());
    }

    // The order of these members matters: rt is initialised with the address of symbols, and
    // history keeps pointers to the members above it.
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
    // One redraw outside the loop fills the record cache, so even the first timed pass finds it
    // warm.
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
        // The purge itself is not timed, only the fetch and redraw that follow it.
        state.PauseTiming();
        world.history->purgeCache();
        state.ResumeTiming();
        world.ZoomOutRedraw();
    }
    state.counters["columns"] = static_cast<double>(world.composer.Columns().size());
}
BENCHMARK(BM_ZoomOutRedrawCold)->Unit(benchmark::kMillisecond);

// The gauge over the same history: 8 lanes of one symbol each, a theme of usual bar sizes.
struct GaugeWorld
{
    GaugeWorld()
    {
        auto desc = std::make_unique<MultiGraphDesc>();
        // The profile id and the theme id are both 1, and the record below names them as the
        // strings "1"; the numbers and strings have to match for the graph to find them.
        desc->m_id = 1;
        for (int c = 0; c < kLanes; ++c)
        {
            MultiGraphDescNode node;
            wxVariantHash entry;
            // The cast is needed because a plain int is ambiguous between the long, double and
            // bool overloads of wxVariant; the L suffixes further down serve the same end.
            entry["id"] = static_cast<long>(c + 1);
            entry["name"] = wxString::Format("ch%d", c);
            entry["min"] = 0.0;
            entry["max"] = 60000.0;
            entry["limit_max"] = 55000.0;
            entry["color"] = "rgb(40, 120, 255)";
            node.m_symbols.push_back(entry);
            desc->m_nodes.push_back(node);
        }
        profiles.AddDesc(std::move(desc));
        auto theme = std::make_unique<MultiGraphTheme>();
        theme->m_values["id"] = static_cast<long>(1);
        // Four bars of 20 rows take 80 of the 800, close to the 100 rows GraphWorld sets aside, so
        // the two levels draw lanes of similar height.
        for (const char* key : {"captionsize", "timerulerbarsize", "statusbarsize", "summarybarsize"})
            theme->m_values[key] = 20L;
        theme->m_values["cellseparator"] = 2L;
        theme->m_values["linewidth"] = 1.5;
        profiles.AddTheme(std::move(theme));

        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(kWidth + 40, kHeight + 60));
        GaugeProperties record;
        record.m_type = 7;
        record.m_descName = "1";
        record.m_themeName = "1";
        record.m_width = kWidth;
        record.m_height = kHeight;
        // The call to World() builds the 360 000-record history here if no earlier benchmark has
        // done so, which makes the first use of the gauge slow. The history and profiles are
        // borrowed and must outlive the graph.
        graph =
            new MultiValueGraph(frame, wxID_ANY, nullptr, nullptr, record, World().history.get(), &profiles);
        // Size and visibility are settled before InitGauge, so the gauge is set up at its final
        // 1280 x 800.
        graph->SetSize(kWidth, kHeight);
        frame->Show();
        graph->Show();
        graph->InitGauge();
        canvas = wxBitmap(kWidth, kHeight, 24);
    }

    // Paints into a bitmap rather than waiting for a paint event, so the time does not depend on
    // when the window system asks for a repaint.
    void Paint()
    {
        wxMemoryDC dc(canvas);
        graph->PaintTo(dc);
    }

    MultiGraphDescManager profiles;
    wxFrame* frame = nullptr;
    MultiValueGraph* graph = nullptr;
    wxBitmap canvas;
};

GaugeWorld& Gauge()
{
    // Allocated and never deleted, so no static destructor touches its windows after the toolkit
    // has shut down.
    static GaugeWorld* world = new GaugeWorld;
    return *world;
}

void BM_GaugeZoomOutAndPaintWarm(benchmark::State& state)
{
    GaugeWorld& g = Gauge();
    // An untimed zoom to the whole log, so that the timed ones find its records in the cache.
    g.graph->RunHotKeySymbol("MG_MAGNIFY_ALL", false);
    for (auto _ : state)
    {
        g.graph->RunHotKeySymbol("MG_MAGNIFY_ALL", false);
        g.Paint();
    }
    state.counters["resolution"] = g.graph->GetZoom().resolution;
}
BENCHMARK(BM_GaugeZoomOutAndPaintWarm)->Unit(benchmark::kMillisecond);

void BM_GaugeZoomOutAndPaintCold(benchmark::State& state)
{
    GaugeWorld& g = Gauge();
    for (auto _ : state)
    {
        state.PauseTiming();
        // This is the very history the gauge reads from, so the purge makes its next fetch cold.
        World().history->purgeCache();
        state.ResumeTiming();
        g.graph->RunHotKeySymbol("MG_MAGNIFY_ALL", false);
        g.Paint();
    }
}
BENCHMARK(BM_GaugeZoomOutAndPaintCold)->Unit(benchmark::kMillisecond);

// The paint alone, of the whole-log picture.
void BM_GaugePaintOnly(benchmark::State& state)
{
    GaugeWorld& g = Gauge();
    // Sets the zoom once; the loop then repeats the paint with no zoom command in between.
    g.graph->RunHotKeySymbol("MG_MAGNIFY_ALL", false);
    for (auto _ : state)
        g.Paint();
}
BENCHMARK(BM_GaugePaintOnly)->Unit(benchmark::kMillisecond);

// At 100 %: the cursor on the last column before the screen's edge margin, so that one step right
// scrolls the screen by a fifth (fetching and drawing the screen's columns again) and is painted.
void BM_GaugeCursorStepScrollsAFifth(benchmark::State& state)
{
    GaugeWorld& g = Gauge();
    // The zoom comes first, since the number of records on the screen, and with it the margin
    // computed in the loop, depends on it.
    g.graph->SendToolBarCommand("setzoom", "100");
    g.graph->MoveCursorTo(static_cast<int>(kRecords / 4));
    int scrolled = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Once the right edge is within 2560 records of the end (past 357440), the cursor jumps
        // back to record 90000, so there is always log left to scroll into.
        if (g.graph->GetRightIdx() > static_cast<int>(kRecords) - 2 * kWidth)
            g.graph->MoveCursorTo(static_cast<int>(kRecords / 4));
        // The margin is 5 % of the screen's records: with 1280 of them, 64 records before the
        // right edge.
        const int edge = g.graph->GetRightIdx() - static_cast<int>(0.05 * g.graph->getScreenDataMaxLen());
        g.graph->MoveCursor(edge - g.graph->GetCursorIdx(), false);
        // Read after the cursor is placed and before the timed step, so that only a scroll caused
        // by that step is counted.
        const int left = g.graph->GetLeftIdx();
        state.ResumeTiming();
        g.graph->MoveCursor(1, false);
        g.Paint();
        scrolled += g.graph->GetLeftIdx() > left ? 1 : 0;
    }
    // Equals the number of passes if each step scrolled; a lower count means that some passes
    // timed a mere cursor move.
    state.counters["scrolled"] = scrolled;
}
BENCHMARK(BM_GaugeCursorStepScrollsAFifth)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::WithImageHandlers, [] {})
