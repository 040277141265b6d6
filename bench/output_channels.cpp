// One refresh check of the output channels panel with 40 rows over the shipped output channel database:
// every row against every other, the settings outside the rows and the ignition map (goal: under 20 ms).
#include "common/DirHelper.h"
#include "dialogs/outputs/OutputConflictCheck.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <benchmark/benchmark.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

// Builds the shipped channel database in a temporary folder, fills one check input from it and
// times checkOutputs() on that same input in every pass. Labels, choices and row channels come
// from the database, the settings outside the rows from a fixed map. The configuration path is set
// before the database is built, and the database is closed before its folder is removed.
static void outputChannelsRefresh40(benchmark::State& state)
{
    state.SetLabel("aim < 20 ms");
    wxInitializer init;
    // CreateTempFileName() creates an empty file to reserve the name, which has to go before a
    // folder can take it.
    const wxString dir = wxFileName::CreateTempFileName("quor-bench");
    wxRemoveFile(dir);
    wxMkdir(dir);
    DirHelper::SetPath(DH_CONFIG, dir);
    wxFFile seed(QUOR_SOURCE_DIR "/resources/config/outputchannels.sql");
    wxString sql;
    if (!seed.IsOpened() || !seed.ReadAll(&sql) ||
        !OutputChannelSQL::buildFromSql(dir + "/" + OutputChannelSQL::s_dbFilename, sql))
    {
        state.SkipWithError("seed database not built");
        return;
    }

    OutputCheckInput in;
    // Bits 4 to 6 of the code give the number in the label: code 83 (0x53) gives 5, and so does
    // 211 (0xD3), since the mask drops bit 7.
    for (int code = 0; code < 256; ++code)
        if (auto type = OutputChannelSQL::getOutputType(static_cast<unsigned char>(code)))
            in.codeToLabel[code] = wxString::Format("%s %d (%s)", type->m_name, (code >> 4) & 7, type->m_pin);
    for (const auto& [code, label] : in.codeToLabel)
        if (code < 128)
            in.allChoices.Add(label);
    const std::vector<int> channels = OutputChannelSQL::getChannels();
    // The channels are dealt out in turn and start over when they run out: with 30 of them, row 30
    // would get the channel of row 0.
    for (int r = 0; r < 40; ++r)
        in.rows.push_back({wxString::Format("out%d_channel", r), channels[r % channels.size()]});
    const std::map<wxString, int> values = {{"iac_type", 3},
                                            {"iac_step_seq_1", 0},
                                            {"iac_step_seq_2", 1},
                                            {"camshaft_out_type", 1},
                                            {"vvti_channel_names", 2},
                                            {"vvti_channel_bits", 3},
                                            {"alternateCyl", 3},
                                            {"ignchmax", 3},
                                            {"ign_out_dual", 0},
                                            {"h20", 0},
                                            {"h21", 1},
                                            {"h22", 2},
                                            {"h23", 3}};
    // The lookup holds the map by reference, so the map must outlive the checks; an unknown name
    // returns false and leaves v as it was.
    in.value = [&values](const wxString& name, int& v) {
        auto found = values.find(name);
        if (found == values.end())
            return false;
        v = found->second;
        return true;
    };
    in.ignitionMapping = &OutputChannelSQL::getIgnitionMapping;

    for (auto _ : state)
    {
        OutputCheckResult result = checkOutputs(in);
        benchmark::DoNotOptimize(result);
    }
    OutputChannelSQL::closeDB();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(outputChannelsRefresh40)->Unit(benchmark::kMillisecond);
