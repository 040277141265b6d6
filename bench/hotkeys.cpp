// The hot-key lookup a key handler runs on every key event (goal under 2 µs: a keypad lookup, the key text
// and one hash lookup, no database), and the listing the OpenGL graph's help box reads on every frame
// while shown, over a profile of 40 bindings in a private hot-keys folder.
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"

#include <benchmark/benchmark.h>
#include <wx/event.h>
#include <wx/init.h>

#include <vector>

namespace {

wxHotKeyManager& Manager()
{
    static wxInitializer init;
    static std::vector<HotKeyBinding> bindings;
    if (bindings.empty())
    {
        static std::vector<std::string> symbols;
        for (int i = 0; i < 40; ++i)
            symbols.push_back("SYMBOL_" + std::to_string(i));
        for (int i = 0; i < 40; ++i)
            bindings.push_back(
                {symbols[i].c_str(), symbols[i].c_str(), 'A' + i % 26, i / 26 ? int(wxKeyBind::CTRL) : 0});
        wxHotKeyManager::RegisterDefaultProfile("BenchWidget", bindings);
    }
    static wxHotKeyManager manager("BenchWidget");
    return manager;
}

void GetEvent(benchmark::State& state)
{
    state.SetLabel("aim < 2 us");
    wxHotKeyManager& keys = Manager();
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = 'K';
    event.SetControlDown(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(keys.GetEvent(event, wxString()));
    if (keys.GetEvent(event, wxString()) != "SYMBOL_36")
        state.SkipWithError("the binding was not found");
}
BENCHMARK(GetEvent);

void GetHotKeyList(benchmark::State& state)
{
    wxHotKeyManager& keys = Manager();
    for (auto _ : state)
    {
        HotKeyDescArray list;
        keys.GetHotKeyList(list);
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(GetHotKeyList)->Unit(benchmark::kMicrosecond);

} // namespace
