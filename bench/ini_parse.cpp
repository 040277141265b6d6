// Speed of reading a large ECU description: about 3000 constants and output channels, 100 tables and 200
// dialogs, parsed from a file into a fresh description (aim: well under 50 ms).
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"

#include <benchmark/benchmark.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Generates a synthetic ECU description as text, writes it to a file in a temporary folder and
// times K7iniParser reading that file into an MTConfigData. The text is built once, before the
// clock starts, and its sections refer to each other by generated names, so the loops must keep
// producing the names that later ones use. The number of symbols found is reported as a counter,
// which shows whether the parser really took the text in.
std::string largeDescription()
{
    std::string text = "[MegaTune]\nsignature = \"bench\"\n[Constants]\n";
    for (int page = 0; page < 10; ++page)
    {
        text += "page = " + std::to_string(page) + "\n";
        for (int i = 0; i < 150; ++i)
        {
            const std::string n = std::to_string(page * 1000 + i);
            const std::string offset = std::to_string(i * 2);
            // The test for 10 comes first, so i = 70 is an array although 7 divides it too. Each
            // page thus gets 15 arrays, 19 bit fields and 116 scalars, 1500 constants over the ten
            // pages.
            if (i % 10 == 0)
                text += "arr" + n + " = array, U08, " + offset + ", [16x12], \"%\", 0.5, 0, 0, 100, 1\n";
            else if (i % 7 == 0)
                text += "bit" + n + " = bits, U08, " + offset + ", [2:4], \"a\", \"b\", \"c\"\n";
            else
                text += "c" + n + " = scalar, U16, " + offset + ", \"ms\", 0.1, 0, 0, 6553, 1 ; comment\n";
        }
    }
    text += "[OutputChannels]\n";
    for (int i = 0; i < 1200; ++i)
        text += "rt" + std::to_string(i) + " = scalar, U16, " + std::to_string(i * 2) +
                ", \"rpm\", 1, 0, 0, 8000, 0\n";
    // Each expression reads two neighbouring channels; the last, ex299, uses rt299 and rt300, well
    // inside the 1200 defined above.
    for (int i = 0; i < 300; ++i)
        text += "ex" + std::to_string(i) + " = {rt" + std::to_string(i) + " * 2 + rt" +
                std::to_string(i + 1) + "}, \"\", \"\"\n";
    text += "[TableEditor]\n";
    for (int i = 0; i < 100; ++i)
    {
        // All tables share the axes and cells arr0, arr10 and arr20, which are the first three
        // arrays of page 0.
        const std::string n = std::to_string(i);
        text += "table = t" + n + ", t3d" + n + ", \"Table " + n +
                "\"\nxBins = arr0, rt0\nyBins = arr10, rt1\n"
                "zBins = arr20\nnumberWidth = 4\nlargeCellStep = 5\n";
    }
    text += "[UserDefined]\n";
    for (int i = 0; i < 200; ++i)
    {
        text += "dialog = d" + std::to_string(i) + ", \"Dialog\", 1\n";
        for (int f = 0; f < 8; ++f)
            text += "field = \"Field\", c" + std::to_string(f + 1) + ", {c2 > 0}\n";
    }
    text += "[Menu]\nmenu = \"Main\"\n";
    // Same bound as the dialog loop, so each entry names a dialog that exists.
    for (int i = 0; i < 200; ++i)
        text += "subMenu = d" + std::to_string(i) + ", \"Dialog\", 1\n";
    return text;
}
} // namespace

static void BM_ParseLargeDescription(benchmark::State& state)
{
    state.SetLabel("aim well under 50 ms");
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    char folder[] = "/tmp/quorbench-XXXXXX";
    // mkdtemp overwrites the X's in place, so folder must be a writable array and holds the real
    // path only after this call.
    if (!mkdtemp(folder))
        abort();
    const wxString path = wxString(folder) + "/large.ini";
    const std::string text = largeDescription();
    {
        // The inner block closes the file, and so flushes it, before the parser opens it.
        wxFFile file(path, "wb");
        file.Write(text.data(), text.size());
    }
    size_t symbols = 0;
    for (auto _ : state)
    {
        // Made anew on each pass so that no symbols carry over; building and destroying the
        // description is therefore part of the time.
        MTConfigData description;
        K7iniParser parser(&description, nullptr);
        parser.setIncludeDir(folder);
        parser.parse(path, true);
        symbols = description.getSymbolTable().size();
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = double(symbols);
    // wxRmdir removes only an empty folder, so the file has to go first.
    wxRemoveFile(path);
    wxRmdir(folder);
}
BENCHMARK(BM_ParseLargeDescription)->Unit(benchmark::kMillisecond);
