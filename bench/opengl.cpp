// One frame of the OpenGL drawer on an 800 x 600 2-D canvas in a real window (Mesa's software renderer
// under the virtual display): 2,000 line segments and 20 texts in a polygon font, drawn into the back
// buffer and finished. Reported: the time per frame (goal under 16 ms).
#include "opengl/GLCanvas2D.h"
#include "opengl/OpenGLDrawer.h"

#include "bench/WindowBenchMain.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const bool kSoftwareGL = (setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0), true);

class BenchCanvas : public GLCanvas2D
{
public:
    explicit BenchCanvas(wxWindow* parent) : GLCanvas2D(parent, wxID_ANY, wxPoint(0, 0), wxSize(800, 600)) {}

    void Render() override
    {
        if (!m_drawer)
        {
            m_drawer = std::make_unique<OpenGLDrawer>(this);
            m_drawer->loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
        }
        OpenGLDrawer& d = *m_drawer;
        d.setEraseColor(wxColour(10, 10, 20));
        d.eraseBackground();
        d.setPen(wxColour(0, 255, 0));
        d.setPenWidth(2);
        for (int i = 0; i < 2000; ++i)
        {
            const float x = float(i % 400) * 2;
            const float y = 300 + 250 * std::sin((i + m_frame) * 0.05f);
            d.drawLine(x, y, x + 2, y + 3);
        }
        d.setPen(*wxWHITE);
        for (int i = 0; i < 20; ++i)
            d.drawTTFText(wxString::Format("Channel %d = %.1f", i, i * 1.5 + m_frame % 10),
                          10 + (i % 4) * 190, 30 + (i / 4) * 110);
        ++m_frame;
    }

    /// Renders one frame into the back buffer and waits for the renderer to finish it.
    bool Frame()
    {
        if (!MakeCurrent())
            return false;
        RenderFrame();
        glFinish();
        return true;
    }

    void Release() { m_drawer.reset(); }

private:
    std::unique_ptr<OpenGLDrawer> m_drawer;
    int m_frame = 0;
};

wxFrame* g_window = nullptr;
BenchCanvas* g_canvas = nullptr;

bool showCanvas()
{
    if (g_canvas)
        return g_canvas->HasContext();
    g_window = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(840, 660));
    g_canvas = new BenchCanvas(g_window);
    g_window->Show();
    wxStopWatch watch;
    while (watch.Time() < 20000 && !(g_canvas->IsShownOnScreen() && g_canvas->GetPaintCount() > 0))
        wxTheApp->Yield();
    return g_canvas->Frame();
}

void BM_GLDrawerFrame(benchmark::State& state)
{
    if (!showCanvas())
    {
        state.SkipWithError("no GL context of the canvas's pixel format on this display");
        return;
    }
    for (auto _ : state)
        g_canvas->Frame();
    state.counters["segments"] = 2000;
    state.counters["texts"] = 20;
}
BENCHMARK(BM_GLDrawerFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {
    if (g_canvas)
        g_canvas->Release();
    delete g_window;
})
