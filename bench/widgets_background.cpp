// A page background after a resize: the 1920 × 1080 "Stretch" picture is refitted and the slice under
// each of forty gauges is cut out (goal: under 20 ms for the whole pass); and the slicing alone.
#include "widgets/BackgroundImage.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

wxString writePicture()
{
    const wxString file = wxFileName::CreateTempFileName("quor-bg") + ".png";
    wxImage picture(1280, 720);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            picture.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 40);
    picture.SaveFile(file, wxBITMAP_TYPE_PNG);
    return file;
}

void StretchedPageSlicedForFortyGauges(benchmark::State& state)
{
    state.SetLabel("aim < 20 ms");
    const wxString file = writePicture();

    BackgroundImagePainterBase painter;
    const BackgroundImageSettings settings(file, BackgroundImageSettings::Stretch, 0);
    size_t sliced = 0;
    for (auto _ : state)
    {
        painter.UpdateBGImageSettings(settings);
        painter.CalcPosition(wxSize(1920, 1080), wxDefaultSize, wxDefaultPosition);
        for (int i = 0; i < 40; ++i)
        {
            const wxBitmapPos slice = painter.GetSubBitmap(wxRect((i % 8) * 240, (i / 8) * 216, 220, 200));
            sliced += slice.IsOk() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(sliced);
    wxRemoveFile(file);
}
BENCHMARK(StretchedPageSlicedForFortyGauges)->Unit(benchmark::kMillisecond);

// The slicing alone, as every gauge redraw does it on a page already fitted.
void FortySlicesOfAFittedPage(benchmark::State& state)
{
    const wxString file = writePicture();
    BackgroundImagePainterBase painter;
    painter.UpdateBGImageSettings(BackgroundImageSettings(file, BackgroundImageSettings::Stretch, 0));
    painter.CalcPosition(wxSize(1920, 1080), wxDefaultSize, wxDefaultPosition);
    size_t sliced = 0;
    for (auto _ : state)
        for (int i = 0; i < 40; ++i)
            sliced += painter.GetSubBitmap(wxRect((i % 8) * 240, (i / 8) * 216, 220, 200)).IsOk() ? 1 : 0;
    benchmark::DoNotOptimize(sliced);
    wxRemoveFile(file);
}
BENCHMARK(FortySlicesOfAFittedPage)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::WithImageHandlers, [] {})
