// A host with 200 widgets (100 label-sized and 100 button-sized, each drawn once through a canvas): the
// full repaint of the host into a buffer (clear plus every widget's bitmap in z-order) and one mouse
// motion routed over all of them with the events it queues dispatched. Goals: repaint under 5 ms,
// routed motion under 0.2 ms.
#include "canvas/bcParentPanel.h"
#include "drawing/wxAgg2.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <memory>

namespace {

class PlainWidget : public BitmapCanvasWidgetBase
{
public:
    PlainWidget(BitmapCanvasParentBase* host, const wxPoint& pos, const wxSize& size, const wxColour& colour)
        : BitmapCanvasWidgetBase(host, -1, pos, size, -1, 0), m_colour(colour)
    {
        DrawWidget();
    }
    void DrawWidget() override
    {
        wxAgg2 canvas(GetSize().Ceil(), m_colour);
        render(canvas);
    }
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}

private:
    wxColour m_colour;
};

struct Host
{
    Host()
    {
        BitmapCanvasSystemSettings::Init(-1);
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 800));
        panel = new bcParentPanel(frame);
        panel->SetSize(0, 0, 1000, 800);
        for (int i = 0; i < 200; ++i)
        {
            const bool label = i % 2 == 0;
            const wxPoint pos(10 + (i % 10) * 95, 10 + (i / 10) * 38);
            new PlainWidget(panel, pos, label ? wxSize(80, 18) : wxSize(75, 30),
                            label ? wxColour(240, 240, 240) : wxColour(60, 90, 160));
        }
    }
    ~Host() { frame->Destroy(); }

    wxFrame* frame;
    bcParentPanel* panel;
};

std::unique_ptr<Host> g_host;

Host& host()
{
    if (!g_host)
        g_host = std::make_unique<Host>();
    return *g_host;
}

void FullRepaint(benchmark::State& state)
{
    state.SetLabel("aim < 5 ms");
    Host& h = host();
    wxBitmap buffer(1000, 800, 24);
    wxMemoryDC dc(buffer);
    dc.SetBackground(*wxWHITE_BRUSH);
    for (auto _ : state)
    {
        dc.Clear();
        h.panel->PaintWidgets(dc, wxRect(0, 0, 1000, 800));
    }
    dc.SelectObject(wxNullBitmap);
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void RoutedMotion(benchmark::State& state)
{
    state.SetLabel("aim < 0.2 ms");
    Host& h = host();
    int step = 0;
    for (auto _ : state)
    {
        // Alternates inside one widget and across a boundary, so enter and leave events are queued too.
        wxMouseEvent motion(wxEVT_MOTION);
        motion.m_x = 20 + (step % 4) * 30;
        motion.m_y = 15 + (step % 3) * 20;
        ++step;
        h.panel->bcProcessEvent(motion);
        wxTheApp->ProcessPendingEvents();
    }
}
BENCHMARK(RoutedMotion)->Unit(benchmark::kMicrosecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { g_host.reset(); })
