// Speed of the races table, which the race window rebuilds at every gear click: 100 races of 40 rows,
// every bin filled, with the least-squares fits and torques. Goal: under 50 ms.
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "loghistory/QUORLogParser.h"
#include "tools/RaceLogAnalyser.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <memory>

// Builds a log in memory, finds its races once, then times only the rebuilding of the table from
// them. The analyser is given a pointer to the log, so it lives in an inner block that ends before
// the rows, which the log holds as raw pointers, are deleted.
static void racesTable(benchmark::State& state)
{
    wxInitializer init;
    const wxString root = wxFileName::CreateTempFileName("quorbench");
    wxRemoveFile(root);
    wxFileName::Mkdir(root);
    DirHelper::SetPath(DH_CONFIG, root);
    DirHelper::SetPath(DH_WORKDIR, root);
    ConfigHelper2::init();

    QUORDataLogDesc log;
    for (const char* name : {"Time", "RPM", "MAP", "lambda", "EGT #1", "Spark"})
        log.m_logHeader.Add(name);
    wxArrayString files;
    files.Add("bench.csv");
    log.setFilesArray(&files);
    double time = 0;
    const auto add = [&](double rpm) {
        auto* row = new DoubleArray;
        for (double v : {time, rpm, 90.0, 0.9, 750.0, 25.0})
            row->Add(v);
        log.m_dataLog.Add(row);
        time += 0.05;
    };
    add(0);
    // Each race climbs from 1000 to 1000 + 155 * 39 = 7045 rpm, and the row at 900 sets it apart
    // from the next climb.
    for (int race = 0; race < 100; ++race)
    {
        for (int k = 0; k < 40; ++k)
            add(1000 + 155 * k);
        add(900);
    }
    {
        RaceLogAnalyser analyser;
        analyser.setQuorDataLogDesc(&log);
        analyser.print();
        analyser.analyzeRaces();
        // After SkipWithError() the timed loop runs no pass, so control still reaches the clean-up
        // below.
        if (analyser.races().size() != 100)
            state.SkipWithError("the log does not hold 100 races");
        for (auto _ : state)
            benchmark::DoNotOptimize(analyser.getRacesTable());
    }
    for (DoubleArray* row : log.m_dataLog)
        delete row;
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(racesTable)->Unit(benchmark::kMillisecond);
