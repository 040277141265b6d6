// The road of one edit: a synthesized increment key on the grid of a table editor widget, through the
// grid's event, the widget and its controller into the edited copy, to the write command handed to the
// device controller (goal: under 1 ms of GUI-thread work). The ECU link is online; the device copy stays
// as it was, so every step is a real change that must be written.
#include "comm/packets/VEZADescriptor.h"
#include "data/QuorCommand.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/table/TableEditor.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cstdio>
#include <memory>

namespace {

/// Stands where the device controller takes commands; counts them.
class CountingSink : public CommandRequestBase
{
public:
    void request(std::unique_ptr<QuorCommand>) override { ++received; }
    long received = 0;
};

constexpr int Size = 16;

struct Rig
{
    Rig() : edited(table, &layout), device(table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        add("veTable", Size, Size, 0, 0, 200);
        add("rpmBins", Size, 1, Size * Size, 0, 25500, 100);
        add("mapBins", Size, 1, Size * Size + Size, 0, 255);
        addScalar("rpm");
        addScalar("map");
        auto* d = new QuorTableDesc();
        d->name = "ve";
        d->title = "VE";
        d->xSTSymbol = "rpmBins";
        d->xRTSymbol = "rpm";
        d->ySTSymbol = "mapBins";
        d->yRTSymbol = "map";
        d->zSTSymbol = "veTable";
        desc.m_tableEditors["ve"] = d;
        unsigned char* page = device.getRawBuffer(1);
        for (int i = 0; i < Size * Size; ++i)
            page[i] = static_cast<unsigned char>(50 + i % 100);
        for (int i = 0; i < Size; ++i)
        {
            page[Size * Size + i] = static_cast<unsigned char>(5 * (i + 1));
            page[Size * Size + Size + i] = static_cast<unsigned char>(10 * (i + 1));
        }
        std::copy(page, page + Size * Size + 2 * Size, edited.getRawBuffer(1));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        editor = TableEditor::newInstance(frame, "ve", &mgr, &rt, &desc, nullptr, nullptr, nullptr);
        frame->Layout();
        frame->Show();
        wxTheApp->ProcessPendingEvents();
    }
    ~Rig()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
    }
    void add(const wxString& name, int cols, int rows, int offset, double lo, double hi, double scale = 1)
    {
        Symbol* s = Symbol::createArray(name, cols, rows, 1, offset);
        s->setFormat(scale, 0, lo, hi, 0);
        table[name] = s;
        desc.getSymbolMgr().addSymbol(new Symbol(*s));
    }
    void addScalar(const wxString& name)
    {
        Symbol* s = Symbol::createScalar(name, 9, 0, -1);
        table[name] = s;
        desc.getSymbolMgr().addSymbol(new Symbol(*s));
    }

    VEZADescriptor layout;
    SymbolTable table;
    STDataModelSerial edited;
    STDataModelSerial device;
    CountingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    MTConfigData desc;
    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    wxFrame* frame = nullptr;
    TableEditor* editor = nullptr;
};

Rig* g_rig = nullptr;

void IncrementKeyToDeviceWrite(benchmark::State& state)
{
    state.SetLabel("aim < 1 ms");
    if (!g_rig)
        g_rig = new Rig();
    TableEditorControlBase* grid = g_rig->editor->GetTable();
    if (!grid)
    {
        state.SkipWithError("no grid");
        return;
    }
    grid->SetFocus();
    int i = 0;
    for (auto _ : state)
    {
        // Up and down again: every key is a change against the device copy, so each one is written.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = (i++ % 2) ? 'W' : 'E';
        key.SetEventObject(grid);
        const long before = g_rig->sink.received;
        grid->GetEventHandler()->ProcessEvent(key);
        wxTheApp->ProcessPendingEvents();
        if (g_rig->sink.received == before && (i % 2) == 1)
            state.SkipWithError("the increment reached no write");
    }
}
BENCHMARK(IncrementKeyToDeviceWrite)->Unit(benchmark::kMicrosecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_rig; })
