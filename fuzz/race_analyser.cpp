// Feeds rows of any doubles (NaN, infinities, negative, huge, from the raw input bytes) to the race
// finder, the binning, the races table and a gear click, and to the mixture table. The first input byte
// chooses which of the columns the log has.
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "fuzz/FuzzFiles.h"
#include "loghistory/QUORLogParser.h"
#include "tools/MixtureTable.h"
#include "tools/RaceLogAnalyser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    const wxString root = fuzzfiles::folder("race_analyser");
    DirHelper::SetPath(DH_CONFIG, root);
    DirHelper::SetPath(DH_WORKDIR, root);
    ConfigHelper2::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"Time", "RPM", "MAP", "lambda", "EGT #1", "Spark", "lambdaTarget"};
    QUORDataLogDesc log;
    for (int i = 0; i < 7; ++i)
        if (data[0] & (1u << i))
            log.m_logHeader.Add(names[i]);
    wxArrayString files;
    files.Add("fuzz.csv");
    log.setFilesArray(&files);
    const size_t columns = log.m_logHeader.size();
    const size_t rowBytes = (columns ? columns : 1) * sizeof(double);
    for (size_t at = 1; at + rowBytes <= size && log.m_dataLog.size() < 4096; at += rowBytes)
    {
        auto* row = new DoubleArray;
        for (size_t c = 0; c < columns; ++c)
        {
            double v;
            memcpy(&v, data + at + c * sizeof(double), sizeof v);
            row->Add(v);
        }
        log.m_dataLog.Add(row);
    }
    {
        RaceLogAnalyser analyser;
        analyser.setQuorDataLogDesc(&log);
        analyser.print();
        analyser.analyzeRaces();
        analyser.getRacesTable();
        if (!analyser.races().empty())
        {
            analyser.setGearNo(0, 0, data[0] % 7);
            analyser.getRacesTable();
        }
    }
    MixtureTable mixture(log);
    for (int b = 0; b < MixtureTable::ShownRpmBins; ++b)
        for (int e = 0; e < MixtureTable::ShownMapBins; ++e)
            if (mixture.cell(b, e).count)
            {
                MixtureTable::CellText(mixture.cell(b, e));
                MixtureTable::CellColour(mixture.cell(b, e));
            }
    for (DoubleArray* row : log.m_dataLog)
        delete row;
    return 0;
}
