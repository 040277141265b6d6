// The expression grid gauge, 10 rows by 6 columns with 30 references: a realtime refresh and its repaint
// over the cached picture (goal: under 2 ms), and a full redraw with layout and font search (goal: under
// 15 ms).
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/GaugeProperties.h"
#include "widgets/multi/ExpressionGridWidget.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textfile.h>

namespace {

// Holds all that one grid needs: the description parsed from a temporary ini file, the values, the
// window and the target bitmap. The description is published through a static pointer, so two of
// these must not be alive at once.
struct GridPage
{
    GridPage()
    {
        wxString ini = "[ExpressionGrid]\nname = bench, \"Bench\"\n";
        for (int row = 0; row < 10; ++row)
        {
            ini += wxString::Format("row = \"Row %d\"", row);
            // Odd columns hold references and even ones fixed text: 3 of 5 columns over 10 rows
            // give the 30 references, and row 0 starts with "${v0_1}". The row label makes the
            // sixth column.
            for (int col = 1; col < 6; ++col)
                ini += col % 2 == 1 ? wxString::Format(", \"${v%d_%d}\"", row, col)
                                    : wxString::Format(", \"text %d\"", col);
            ini += "\n";
        }
        file = wxFileName::CreateTempFileName("gridbench");
        wxFile out(file, wxFile::write);
        out.Write(ini);
        out.Close();
        K7iniParser parser(&description, nullptr);
        parser.parse(file, true);
        MTConfigHelper::s_mtConfigData = &description;
        // The keys must match the names in the ini references; v2_3, for example, gets 2 * 10.5 +
        // 3 = 24. Even columns get values too, though no cell refers to them.
        for (int row = 0; row < 10; ++row)
            for (int col = 1; col < 6; ++col)
                values[wxString::Format("v%d_%d", row, col)] = row * 10.5 + col;
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 500));
        GaugeProperties record;
        record.m_symbolName = "bench";
        record.m_width = 800;
        record.m_height = 400;
        grid = new QuorExpressionGridWidget(frame, wxID_ANY, nullptr, nullptr, record);
        grid->SetSize(800, 400);
        bitmap = wxBitmap(800, 400, 24);
    }
    ~GridPage()
    {
        frame->Destroy();
        // The static pointer refers to a member of this object, so it must not outlive it.
        MTConfigHelper::s_mtConfigData = nullptr;
        wxRemoveFile(file);
    }
    void paint()
    {
        wxMemoryDC dc(bitmap);
        grid->PaintTo(dc);
    }

    wxString file;
    MTConfigData description;
    DoubleHash values;
    wxFrame* frame = nullptr;
    QuorExpressionGridWidget* grid = nullptr;
    wxBitmap bitmap;
};

void GridRefresh(benchmark::State& state)
{
    GridPage page;
    // The first paint stays outside the timed loop, so its one-time work is not counted.
    page.paint();
    double step = 0;
    for (auto _ : state)
    {
        // One reference changes in each pass: v0_1 starts at 1, then takes 0, 1, 2 and so on,
        // never repeating the value before.
        page.values["v0_1"] = step++;
        page.grid->refresh(&page.values);
        page.paint();
    }
}
BENCHMARK(GridRefresh)->Unit(benchmark::kMillisecond);

void GridFullRedraw(benchmark::State& state)
{
    GridPage page;
    for (auto _ : state)
    {
        // Setting the theme again before every paint forces the full redraw; without it the later
        // paints could reuse the cached picture.
        page.grid->SetNewTheme(nullptr);
        page.paint();
    }
}
BENCHMARK(GridFullRedraw)->Unit(benchmark::kMillisecond);

} // namespace

// Nothing is left to clean up at exit, as each page destroys its own frame.
QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
