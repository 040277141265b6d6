// One gauge frame on the anti-aliased canvas: gradient dial, 60 ticks, ring, 12 TrueType numbers, a label,
// a blurred needle and the glass highlight, handed out as an image. The font is loaded once, as a gauge
// keeps its canvas font between frames.
#include "drawing/FontFiles.h"
#include "drawing/wxAgg2.h"

#include <benchmark/benchmark.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cmath>
#include <memory>

namespace {
constexpr double kPi = 3.14159265358979323846;

void drawGauge(wxAgg2GlassEffects& canvas, double value)
{
    const double cx = 200, cy = 200;
    canvas.clear(wxColour(20, 20, 24, 255));

    wxAggBrush dial;
    dial.SetStyle(8);
    dial.SetColor(wxColour(90, 90, 110, 255));
    dial.SetEndColor(wxColour(10, 10, 20, 255));
    dial.m_gradientType = 8;
    dial.setGradientRect(wxRealRect(cx, cy, 190, 190));
    canvas.setBrush(dial);
    canvas.setTransparentPen();
    canvas.drawCircle(cx, cy, 190);

    // 60 ticks over 270 degrees, every fifth one longer and numbered.
    canvas.setPen(wxAggPen(wxColour(230, 230, 230, 255), 1, 0));
    for (int i = 0; i < 60; ++i)
    {
        const double a = (135.0 + i * 270.0 / 59) * kPi / 180;
        const double inner = i % 5 == 0 ? 150 : 162;
        canvas.setPenWidth(i % 5 == 0 ? 3 : 1.5);
        canvas.drawLine(cx + inner * std::cos(a), cy + inner * std::sin(a), cx + 172 * std::cos(a),
                        cy + 172 * std::sin(a));
    }
    canvas.setTransparentBrush();
    canvas.setPenWidth(4);
    canvas.setPen(wxColour(200, 160, 40, 255));
    canvas.drawRing(wxRealPoint(cx, cy), 180, 6);

    canvas.setPen(wxColour(240, 240, 240, 255));
    for (int i = 0; i < 12; ++i)
    {
        const double a = (135.0 + i * 270.0 / 11) * kPi / 180;
        const wxString number = wxString::Format("%d", i * 10);
        canvas.drawTTFText(cx + 125 * std::cos(a) - 10, cy + 125 * std::sin(a) + 7, number, 0);
    }
    canvas.drawTTFText(cx - 40, cy + 80, "RPM x100", 0);

    // The needle with a soft edge; the blur must not spread over the rest of the frame.
    canvas.setBlur(wxAggBlur(0, 0, 2, wxNullColour));
    wxAggBrush needle;
    needle.SetStyle(0);
    needle.SetColor(wxColour(230, 40, 30, 255));
    canvas.setBrush(needle);
    canvas.setTransparentPen();
    const double a = (135.0 + value * 270.0) * kPi / 180;
    RealPointArray points;
    points.Add(wxRealPoint(cx + 160 * std::cos(a), cy + 160 * std::sin(a)));
    points.Add(wxRealPoint(cx + 8 * std::cos(a + kPi / 2), cy + 8 * std::sin(a + kPi / 2)));
    points.Add(wxRealPoint(cx + 8 * std::cos(a - kPi / 2), cy + 8 * std::sin(a - kPi / 2)));
    canvas.drawPolygon(points, false);
    canvas.disableBlur();

    canvas.DrawButtonGlass(wxRealRect(20, 20, 360, 360), 180, 1.0, 0.5, 0.04);
}

void BM_GaugeFrame(benchmark::State& state)
{
    wxAgg2GlassEffects canvas(400, 400, wxColour(0, 0, 0, 255));
    if (!canvas.loadTTFont(FontFiles::Resolve("arial.ttf"), 18, 1.0, 0))
    {
        state.SkipWithError("no TrueType face for arial.ttf");
        return;
    }
    double value = 0;
    for (auto _ : state)
    {
        drawGauge(canvas, value);
        std::unique_ptr<wxImage> image(canvas.renderCopyToImage(true));
        benchmark::DoNotOptimize(image->GetData());
        value = value >= 1 ? 0 : value + 0.01;
    }
}
BENCHMARK(BM_GaugeFrame)->Unit(benchmark::kMillisecond);

// The canvases need the framework's colour and image classes, not a display.
const wxInitializer s_wx;
} // namespace
