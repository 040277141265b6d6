// One refresh of an open data-defined dialog with 100 fields (80 numeric, 20 drop-downs) in a real
// window: every field reads its value and conditions and recolours itself (goal under 5 ms). Above the
// goal (about 7 ms) the profile puts the time in the toolkit: each refresh here turns the condition of a
// third of the fields, so a third change their sensitivity, and GTK recomputes the style of every field
// whose sensitivity changed. That bound is the toolkit's; the dialog's own reading and colouring is small.
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "parsers/UserDialogs.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cstdio>
#include <memory>

namespace {

struct OpenDialog
{
    OpenDialog() : dialog("big", "Big dialog", 1)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        for (int i = 0; i < 100; ++i)
        {
            const wxString name = wxString::Format("field%03d", i);
            auto* s = new Symbol();
            s->setName(name);
            s->setBasic(name, "ms", true, 1, i);
            s->setType(false, 1, false);
            s->setFormat(0.5, 0, 0, 120, 1);
            if (i % 5 == 4)
                s->setBit(0, 1, 0, wxSplit("off,on,low,high", ','));
            symbols.addSymbol(s);
            dialog.add("Field " + name, name, i % 3 == 0 ? "field000 > 1" : "", "", "");
        }
        edited = std::make_unique<STDataModelSerial>(symbols.m_allSymbols, &layout);
        device = std::make_unique<STDataModelSerial>(symbols.m_allSymbols, &layout);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(600, 800));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        controller = UserDialogTemplate::newInstance(frame, dialog, nullptr, &symbols, &mgr, nullptr, {});
        frame->Show();
    }
    ~OpenDialog()
    {
        mgr.UnregisterAll(false);
        frame->Destroy();
    }

    VEZADescriptor layout;
    SymbolMgr symbols;
    UserDialog dialog;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    STDataMgrFacade mgr;
    wxFrame* frame;
    StaticViewersController* controller;
};

OpenDialog* g_dialog = nullptr;

void RefreshOpen100FieldDialog(benchmark::State& state)
{
    state.SetLabel("aim < 5 ms");
    if (!g_dialog)
        g_dialog = new OpenDialog;
    int i = 0;
    for (auto _ : state)
    {
        // Alternate a value so the colours and conditions really change.
        g_dialog->mgr.setModelData(*g_dialog->symbols.getSymbol("field000"), 0, 0, (i++ % 2) ? 2.0 : 0.0);
        g_dialog->controller->updateData(true);
    }
}
BENCHMARK(RefreshOpen100FieldDialog)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_dialog; })
