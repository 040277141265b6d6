// Dashboard hot paths. A realtime pass (one packet decoded into the value table and handed to every
// viewer) to 200 registered gauges: goal under 0.5 ms. A page background of 1920 x 1080 in "Stretch"
// rebuilt after a resize and sliced under each of forty gauges: goal under 20 ms.
#include "data/RTDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "widgets/BackgroundImage.h"
#include "widgets/QuorWidgetBase.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include <memory>
#include <vector>

namespace {

/// Keeps the value and asks for a repaint, as a drawn gauge does.
class ValueGauge : public QuorWidgetBase
{
public:
    ValueGauge(wxWindow* parent, GaugeProperties& record)
        : QuorWidgetBase(parent, wxID_ANY, nullptr, nullptr, record)
    {
    }
    void UpdateSize() override {}
    void setSize(int, int) override {}
    void SetValue(double value) override
    {
        m_value = value;
        Refresh(false);
    }
    wxRegion GetShape() override { return wxRegion(GetClientRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
};

struct RealtimePage
{
    RealtimePage()
    {
        const char* names[] = {"rpm", "map", "coolant", "tps", "batt", "egt", "lambda", "adv"};
        int offset = 0;
        for (const char* name : names)
        {
            Symbol* symbol = registry.addSymbol(Symbol::createScalar(name, 0, offset++, 1));
            symbol->m_const = false;
        }
        generator = std::make_unique<VezaPacketGenerator>(&registry);
        input = std::make_unique<RTDataInputVEZA>(&registry, nullptr);
        rt = std::make_unique<RTDataMgrFacade>(&registry);
        rt->SetInput(input.get());
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 800));
        for (int i = 0; i < 200; ++i)
        {
            GaugeProperties record;
            record.m_symbolName = names[i % 8];
            record.m_x = (i % 20) * 50;
            record.m_y = (i / 20) * 50;
            record.m_width = 48;
            record.m_height = 48;
            record.m_type = 1;
            auto* gauge = new ValueGauge(frame, record);
            gauge->m_gaugeProperties.m_symbolName = record.m_symbolName;
            rt->RegisterViewer(gauge);
            gauge->m_mgr = rt.get();
        }
        for (int i = 0; i < 8; ++i)
            generator->setScalarValue(registry.getSymbol(names[i]), 10 + i);
        packet = generator->createVezaPacket();
    }
    ~RealtimePage()
    {
        rt->UnregisterAll();
        delete frame;
        rt->SetInput(nullptr);
        registry.clear();
    }

    SymbolMgr registry;
    std::unique_ptr<VezaPacketGenerator> generator;
    std::unique_ptr<RTDataInputVEZA> input;
    std::unique_ptr<RTDataMgrFacade> rt;
    wxFrame* frame;
    VEZAPacket packet;
};

void RealtimePass200(benchmark::State& state)
{
    state.SetLabel("aim < 0.5 ms");
    RealtimePage page;
    for (auto _ : state)
    {
        page.rt->process(page.packet);
        page.rt->notifyViewers();
    }
}
BENCHMARK(RealtimePass200)->Unit(benchmark::kMicrosecond);

/// A 1280 x 720 picture with some structure, in a temporary PNG file.
wxString writePicture()
{
    const wxString file = wxFileName::CreateTempFileName("quorbench") + ".png";
    {
        wxImage picture(1280, 720);
        unsigned char* data = picture.GetData();
        for (int i = 0; i < 1280 * 720; ++i)
        {
            data[3 * i] = static_cast<unsigned char>(i % 1280 / 5);
            data[3 * i + 1] = static_cast<unsigned char>(i / 1280 / 3);
            data[3 * i + 2] = static_cast<unsigned char>((i * 7) % 251);
        }
        picture.SaveFile(file, wxBITMAP_TYPE_PNG);
    }
    return file;
}

std::vector<wxRect> fortyGauges()
{
    std::vector<wxRect> gauges;
    for (int i = 0; i < 40; ++i)
        gauges.emplace_back(20 + (i % 8) * 230, 20 + (i / 8) * 210, 200, 180);
    return gauges;
}

void StretchBackgroundRebuildAndSlice40(benchmark::State& state)
{
    state.SetLabel("aim < 20 ms");
    const wxString file = writePicture();
    BackgroundImagePainterBase painter;
    const std::vector<wxRect> gauges = fortyGauges();
    int round = 0;
    for (auto _ : state)
    {
        // Alternate sizes, so that every round is a resize that rebuilds the fitted picture.
        const wxSize page = round++ % 2 ? wxSize(1920, 1080) : wxSize(1900, 1060);
        painter.UpdateBGImageSettings(BackgroundImageSettings(file, BackgroundImageSettings::Stretch, 0));
        painter.CalcPosition(page, wxDefaultSize, wxDefaultPosition);
        for (const wxRect& rect : gauges)
            benchmark::DoNotOptimize(painter.GetSubBitmap(rect));
    }
    wxRemoveFile(file);
}
BENCHMARK(StretchBackgroundRebuildAndSlice40)->Unit(benchmark::kMillisecond);

// The parts of the above: reading the file, fitting the read picture, fitting with the first slice,
// and the forty slices of a bitmap already used.
void BackgroundParts(benchmark::State& state)
{
    const wxString file = writePicture();
    wxImage picture;
    picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    BackgroundImagePainterBase painter;
    painter.UpdateBGImageSettings(BackgroundImageSettings(file, BackgroundImageSettings::Stretch, 0));
    painter.CalcPosition(wxSize(1920, 1080), wxDefaultSize, wxDefaultPosition);
    const std::vector<wxRect> gauges = fortyGauges();
    for (auto _ : state)
    {
        switch (state.range(0))
        {
        case 0: {
            wxImage read;
            benchmark::DoNotOptimize(read.LoadFile(file, wxBITMAP_TYPE_PNG));
            break;
        }
        case 1:
            benchmark::DoNotOptimize(wxBitmap(picture.Scale(1920, 1080, wxIMAGE_QUALITY_NORMAL)));
            break;
        case 2: {
            // The fitted bitmap's first use, where the framework converts it.
            wxBitmap fitted(picture.Scale(1920, 1080, wxIMAGE_QUALITY_NORMAL));
            benchmark::DoNotOptimize(fitted.GetSubBitmap(gauges[0]));
            break;
        }
        default:
            for (const wxRect& rect : gauges)
                benchmark::DoNotOptimize(painter.GetSubBitmap(rect));
            break;
        }
    }
    wxRemoveFile(file);
}
BENCHMARK(BackgroundParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::WithImageHandlers, [] {})
