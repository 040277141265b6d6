// The GPS route gauge at 1024 × 768 with two shown layers and a 10,000-fix route over the 20 tiles of its
// view, every tile in memory, overlays (zoom slider, server buttons, help hint, frame) drawn. Reported: a
// drag step (the view moved, the missing tiles asked for, one paint; goal under 8 ms, since repaints come
// at most every 20 ms) and the first paint at a new zoom level, where every route overlay is drawn anew
// (goal under 60 ms).
#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "gps/Mercator.h"
#include "gps/ui/GPSRouteGauge.h"
#include "gps/ui/MapDesc.h"
#include "widgets/GaugeProperties.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <cmath>
#include <memory>

namespace {

wxFrame* g_window = nullptr;
GPSRouteGauge* g_gauge = nullptr;

void fill(GPSRouteGauge* gauge)
{
    const wxRealRect ref = Mercator::GetTileRealRect(gauge->GetMapRect(), gauge->GetZoom());
    wxImage image(256, 256);
    image.SetRGB(wxRect(0, 0, 256, 256), 200, 220, 200);
    for (size_t layer = 0; layer < 2; ++layer)
        for (int x = int(std::floor(ref.x)) - 2; x <= int(std::ceil(ref.x + ref.width)) + 2; ++x)
            for (int y = int(std::floor(ref.y)) - 2; y <= int(std::ceil(ref.y + ref.height)) + 2; ++y)
            {
                wxVariantHash bag;
                bag["tile"] << TileDesc(x, y, gauge->GetZoom(), gauge->GetLayer(0, layer));
                bag["image"] << image;
                gauge->notify(bag);
            }
}

GPSRouteGauge* gauge()
{
    if (g_gauge)
        return g_gauge;
    BitmapCanvasSystemSettings::Init(-1);
    const wxString temp = wxFileName::CreateTempFileName("gpsbench");
    wxRemoveFile(temp);
    wxFileName::Mkdir(temp);
    DirHelper::SetPath(DH_WORKDIR_BASE, temp);
    DirHelper::SetPath(DH_FONTS, temp);
    std::vector<MapServerDesc> servers(1);
    servers[0].m_id = 1;
    servers[0].m_title = "Bench";
    for (int i = 0; i < 2; ++i)
    {
        MapLayerDesc layer;
        layer.m_id = i + 1;
        layer.m_cacheDir = temp + wxString::Format("/layer%d", i);
        // A refused local port: the few tiles not filled below fail at once, nothing leaves the machine.
        layer.m_urlTemplate = wxString::Format("http://127.0.0.1:9/%d/%%zoom/%%x/%%y.png", i);
        servers[0].m_layers.push_back(layer);
    }
    MapDesc::SetSource([servers] { return servers; });
    g_window = new wxFrame(nullptr, wxID_ANY, "route", wxDefaultPosition, wxSize(1100, 850));
    GaugeProperties record;
    record.m_width = 1024;
    record.m_height = 768;
    g_gauge = new GPSRouteGauge(g_window, wxID_ANY, nullptr, nullptr, record, nullptr);
    g_gauge->SetSize(1024, 768);
    g_window->Show();
    // A loop of 10,000 fixes over about 5 × 4 tiles at zoom 14.
    std::vector<DoubleHash*> route;
    for (int i = 0; i < 10000; ++i)
    {
        const double t = i * 2 * M_PI / 10000;
        auto* values = new DoubleHash;
        (*values)["longitudeDec"] = 19.05 + 0.045 * std::cos(t) + 0.004 * std::sin(37 * t);
        (*values)["latitudeDec"] = 47.50 + 0.022 * std::sin(t) + 0.003 * std::cos(23 * t);
        route.push_back(values);
    }
    g_gauge->InitGauge();
    g_gauge->BuildGPS(route);
    g_gauge->UpdateSize();
    fill(g_gauge);
    return g_gauge;
}

void paint(GPSRouteGauge* gauge, wxBitmap& target)
{
    wxMemoryDC dc(target);
    gauge->PaintTo(dc);
}

void BM_DragStep(benchmark::State& state)
{
    GPSRouteGauge* g = gauge();
    wxBitmap target(1024, 768, 24);
    paint(g, target); // overlays of this level drawn once
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(500, 400));
    g->GetEventHandler()->ProcessEvent(down);
    int step = 0;
    for (auto _ : state)
    {
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(wxPoint(500 + (step % 2 ? 3 : -3), 400));
        move.SetLeftDown(true);
        ++step;
        g->GetEventHandler()->ProcessEvent(move);
        paint(g, target);
    }
    wxMouseEvent up(wxEVT_LEFT_UP);
    g->GetEventHandler()->ProcessEvent(up);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

void BM_FirstPaintAtANewZoomLevel(benchmark::State& state)
{
    GPSRouteGauge* g = gauge();
    wxBitmap target(1024, 768, 24);
    int zoom = g->GetZoom();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Alternating levels, each with its route overlays dropped, so that every paint draws them anew.
        zoom = zoom == 14 ? 15 : 14;
        g->ZoomTo(zoom, wxDefaultPosition);
        g->DropRouteOverlays();
        fill(g);
        state.ResumeTiming();
        paint(g, target);
    }
}
BENCHMARK(BM_FirstPaintAtANewZoomLevel)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::WithImageHandlers, [] {
    delete g_window;
    MapDesc::SetSource(nullptr);
})
