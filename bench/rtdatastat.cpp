// Log statistics speed: binning, outlier band and accumulation of a one-hour log (360 000 records) on a
// 16 x 16 table, beside the history's own pass; and one paint of a 32 x 32 statistics table.
#include "bench/WindowBenchMain.h"

#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/RTDataStatModel.h"
#include "rtdatastat/ui/RTDataStatTable.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <random>
#include <vector>

namespace {
constexpr int kRecords = 360000;

std::vector<double> axis(int n, double first, double step)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + step * i);
    return v;
}

void BinOutlierAccumulate16x16(benchmark::State& state)
{
    RTDataStatAxes axes;
    // The axes run 20 to 245 and 500 to 7250, while the records drawn below have map from 15 to
    // 254 and rpm from 400 to 7999, so some lie past each end of both axes.
    axes.build(axis(16, 20, 15), axis(16, 500, 450));
    RTDataStatModel model;
    model.setTable(axes, "rpm", "map");
    model.m_truncateValues = true;
    std::mt19937 rng(3);
    // A pool of 1000 records stands for the whole log: the loop goes round it 360 times, and
    // filling the maps stays outside the measured time.
    std::vector<DoubleHash> records(1000);
    for (DoubleHash& r : records)
    {
        r["rpm"] = 400 + rng() % 7600;
        r["map"] = 15 + rng() % 240;
        r[LogFilter::expressionValue] = 60 + (rng() % 4000) / 100.0;
        r["other"] = 1;
    }
    for (auto _ : state)
    {
        model.begin(kRecords);
        // The flag is false for i = 0, 10, 20 and so on. As 1000 is a multiple of 10, it falls on
        // the same 100 pool records in each round.
        for (int i = 0; i < kRecords; ++i)
            model.processData(records[i % records.size()], i % 10 != 0);
        model.finish(2.0);
        benchmark::DoNotOptimize(model.result());
    }
}
BENCHMARK(BinOutlierAccumulate16x16)->Unit(benchmark::kMillisecond);

// Made by the first Paint32x32 run and kept for later ones, as Google Benchmark may call the
// function several times. It stays null when that benchmark is filtered out, hence the check
// before Destroy at the end.
wxFrame* g_frame = nullptr;

void Paint32x32(benchmark::State& state)
{
    wxArrayString cols, rows;
    for (int i = 0; i < 32; ++i)
    {
        cols.Add(wxString::Format("%d", 500 + 250 * i));
        rows.Add(wxString::Format("%d", 250 - 7 * i));
    }
    if (!g_frame)
        g_frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* table = new RTDataStatTable(g_frame, 1000, 700, cols, rows, "lambda", false);
    AccSetMatrix matrix(32, 32);
    std::mt19937 rng(5);
    for (unsigned i = 0; i < matrix.size(); ++i)
        for (int k = 0; k < 20; ++k)
            accset::add(*matrix.getData(i), 80 + (rng() % 400) / 100.0);
    table->m_numFormat = "%.1f";
    table->setMatrix(&matrix);
    wxBitmap bitmap(1000, 700, 24);
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        table->PaintOn(dc);
    dc.SelectObject(wxNullBitmap);
    table->Destroy();
}
BENCHMARK(Paint32x32)->Unit(benchmark::kMillisecond);
} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {
    if (g_frame)
        g_frame->Destroy();
})
