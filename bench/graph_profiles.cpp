// The log graph's profile store at the start of a device (goal: InitMgr under 50 ms with 50 profiles of 8
// lanes of 4 symbols and 5 themes of 60 properties) and the descriptor editor's Save of one changed
// profile (goal under 20 ms), on real SQLite files in a private config folder.
#include "common/DirHelper.h"
#include "descriptors/MultiGraphDescManager.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/wxsqlite3.h>

namespace {

// Builds one pair of SQLite files per process and times two things on them: InitMgr loading both,
// and SaveMultiGraphDesc writing back one altered profile. The Files constructor runs InitMgr on
// the new paths and then adds its rows by plain SQL, so it depends on the tables being there after
// that call. World() hands both benchmarks the same files, so what the save benchmark writes stays
// in them for whatever runs later.
struct Files
{
    Files()
    {
        // CreateTempFileName also creates an empty file of that name, which has to go before a
        // folder can take the name.
        folder = wxFileName::CreateTempFileName("graphbench");
        wxRemoveFile(folder);
        wxMkdir(folder);
        DirHelper::SetPath(DH_CONFIG, folder);
        DirHelper::SetPath(DH_DEFAULT_STATEMENTS, folder);
        desc = folder + "/MultiGraphDesc.db";
        theme = folder + "/MultiGraphTheme.db";
        {
            MultiGraphDescManager schema;
            schema.InitMgr(desc, theme);
        }
        wxSQLite3Database db;
        db.Open(desc);
        // One transaction spans all 2050 inserts (50 profiles, 400 nodes, 1600 symbols); without
        // it SQLite would commit each statement on its own.
        db.Begin();
        int node = 0;
        int symbol = 0;
        for (int p = 1; p <= 50; ++p)
        {
            db.ExecuteUpdate(wxString::Format("insert into profiles values (%d, 'Profile %d');", p, p));
            for (int n = 0; n < 8; ++n)
            {
                // Node and symbol ids run on across profiles instead of restarting: profile 7 gets
                // nodes 49 to 56, and node 49 gets symbols 193 to 196.
                ++node;
                db.ExecuteUpdate(wxString::Format("insert into nodes values (%d, 'Lane %d', %d, %d, 0.5);",
                                                  node, n, p, n));
                for (int s = 0; s < 4; ++s)
                {
                    ++symbol;
                    db.ExecuteUpdate(wxString::Format(
                        "insert into symbols (id, name, color, limit_max, overlimitcolor, node_id, ordernum) "
                        "values (%d, 'sym%d', 'rgba(10,20,30,200)', 100, '#FFFFFF', %d, %d);",
                        symbol, symbol, node, s));
                }
            }
        }
        db.Commit();
        db.Close();
        db.Open(theme);
        db.Begin();
        // Each third property is a colour, the rest are sizes. The value loop below repeats the
        // same test, so 'color3' gets '#102030' and 'size4' gets '12'; change both together.
        for (int prop = 1; prop <= 60; ++prop)
            db.ExecuteUpdate(wxString::Format("insert into properties values (%d, '%s%d', 'Property %d');",
                                              prop, prop % 3 ? "size" : "color", prop, prop));
        for (int t = 1; t <= 5; ++t)
        {
            db.ExecuteUpdate(wxString::Format("insert into profiles values (%d, 'Theme %d');", t, t));
            for (int prop = 1; prop <= 60; ++prop)
                db.ExecuteUpdate(wxString::Format("insert into tvalues values (%d, %d, '%s');", prop, t,
                                                  prop % 3 ? "12" : "#102030"));
        }
        db.Commit();
        db.Close();
    }

    wxString folder, desc, theme;
};

Files& World()
{
    // Must stay ahead of files: static locals are built in this order, and the Files constructor
    // already calls wx functions.
    static wxInitializer init;
    static Files files;
    return files;
}

void BM_InitMgr(benchmark::State& state)
{
    Files& files = World();
    MultiGraphDescManager store;
    for (auto _ : state)
        store.InitMgr(files.desc, files.theme);
    state.counters["profiles"] = static_cast<double>(store.m_descHash.size());
}
BENCHMARK(BM_InitMgr)->Unit(benchmark::kMillisecond);

void BM_SaveOneChangedProfile(benchmark::State& state)
{
    Files& files = World();
    MultiGraphDescManager store;
    store.InitMgr(files.desc, files.theme);
    MultiGraphDesc* desc = store.FindMultiGraphDesc(7);
    double scale = 1;
    for (auto _ : state)
    {
        // The number grows on each pass (2, 3, 4 and so on), so no save writes the value already
        // stored. The edit goes straight into the hash, so the changed flag is set by hand.
        desc->m_nodes[2].m_symbols[1]["scale"] = ++scale;
        desc->m_changed = true;
        store.SaveMultiGraphDesc(7);
    }
}
BENCHMARK(BM_SaveOneChangedProfile)->Unit(benchmark::kMillisecond);

} // namespace
