// One refresh of the data-defined menus with 200 conditional entries on a real menu bar: every entry's
// condition is evaluated over the edited configuration and the entry enabled or disabled (goal under 1 ms).
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/UserDialogManager.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <cstdio>
#include <memory>

namespace {

// Window, models and menus built once and kept for the whole run. The models and the manager work
// on raw pointers into the other members, so the order of construction and of teardown matters.
struct MenuBar200
{
    MenuBar200()
    {
        desc.m_vezaDescriptor.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        for (int i = 0; i < 20; ++i)
        {
            const wxString name = wxString::Format("mode%02d", i);
            auto* s = new Symbol();
            s->setName(name);
            s->setBasic(name, "", true, 1, i);
            s->setType(false, 1, false);
            s->setFormat(1, 0, 0, 255, 0);
            desc.addSymbol(s);
        }
        // Five menus of 40 entries, each entry with a condition over one or two values.
        for (int i = 0; i < 200; ++i)
        {
            const wxString title = wxString::Format("Menu %d", i / 40);
            // Odd entries test one value, even ones two: entry 43 gets "mode03 == 1", entry 14
            // gets "mode14 > 1 && mode01 < 9", as (14 + 7) % 20 is 1.
            const wxString condition =
                i % 2 ? wxString::Format("mode%02d == %d", i % 20, i % 3)
                      : wxString::Format("mode%02d > 1 && mode%02d < 9", i % 20, (i + 7) % 20);
            desc.m_userMenus->addUserMenuItem(title, wxString::Format("dlg%03d", i),
                                              wxString::Format("Entry %03d", i), 0, condition);
        }
        edited = std::make_unique<STDataModelSerial>(desc.getSymbolTable(), &desc.m_vezaDescriptor);
        device = std::make_unique<STDataModelSerial>(desc.getSymbolTable(), &desc.m_vezaDescriptor);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(800, 400));
        bar = new wxMenuBar;
        for (const char* title : {"&File", "&Edit", "&View"})
            bar->Append(new wxMenu, title);
        frame->SetMenuBar(bar);
        manager =
            std::make_unique<UserDialogManager>(frame, &desc, &mgr, nullptr, bar, nullptr, nullptr, nullptr);
        frame->Show();
    }
    ~MenuBar200()
    {
        // The manager goes first, while the frame, the bar and the models it was given still
        // exist.
        manager.reset();
        mgr.UnregisterAll(false);
        frame->Destroy();
    }

    // Declared before the models built on its symbol table and descriptor: members are destroyed
    // in reverse order, so it outlives them.
    MTConfigData desc;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    STDataMgrFacade mgr;
    wxFrame* frame;
    wxMenuBar* bar;
    std::unique_ptr<UserDialogManager> manager;
};

MenuBar200* g_menus = nullptr;

void RefreshMenu200ConditionalEntries(benchmark::State& state)
{
    state.SetLabel("aim < 1 ms");
    // Built on the first call and outside the timed loop; the library may call this function
    // several times while it settles the iteration count.
    if (!g_menus)
        g_menus = new MenuBar200;
    // mode03 switches between 0 and 2, which flips seven entries a pass: 3, 63, 123 and 183 want
    // 0; 23, 83 and 143 want 2. Those wanting 1 stay false.
    Symbol* mode = g_menus->desc.getSymbol("mode03");
    int i = 0;
    for (auto _ : state)
    {
        // Alternate a value so entries really change state.
        g_menus->mgr.setModelData(*mode, 0, 0, (i++ % 2) ? 2.0 : 0.0);
        // The time measured includes the value's write above, not the refresh alone.
        g_menus->manager->refreshMenu(g_menus->bar);
    }
}
BENCHMARK(RefreshMenu200ConditionalEntries)->Unit(benchmark::kMicrosecond);

} // namespace

// If a filter leaves the benchmark out, the pointer is still null and the delete does nothing.
QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_menus; })
