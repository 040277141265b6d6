// Feeds arbitrary bytes to the MSQ readers: the map reader with and without high boost (a map it accepts must
// have its table and both axes within their bounds), and the tune reader that takes every constant by name
// (each constant it lists is found by its name, and holds numbers only where all its words are numbers; a
// constant the file gives more than once hands back values under none of them, even to a table of exactly
// the first one's size).
#include "common/Logger.h"
#include "data/STDataIOMSQReader.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/ConfigParserMSQ.h"
#include "firmware/config/FirmwareConfigData.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("msq");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString path = g_folder + "/a.msq";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    for (bool highBoost : {false, true})
    {
        FirmwareConfigData config("a.msq");
        ConfigParserMSQ reader(&config, highBoost);
        const int result = reader.parse(path, true);
        if (result != 0 && result != ConfigParserMSQ::ERROR_BAD_MAP)
            abort();
        if (result == 0)
        {
            if (!reader.getErrors().empty())
                abort();
            for (const char* name : {"j", "j_r", "j_k"})
            {
                const QuorMatrix<unsigned char>* table = config.getTable(name);
                if (!table || table->getRowCount() > 32 || table->getColCount() > 32)
                    abort();
            }
            if (config.getTable("j_r")->getRowCount() != 1 || config.getConfigLineCount() != 0)
                abort();
        }
    }
    STDataIOMSQReader tune;
    if (!tune.read(path))
    {
        if (tune.getError().empty() || !tune.constants().empty())
            abort();
        return 0;
    }
    if (!tune.getError().empty())
        abort();
    for (const MsqConstant& constant : tune.constants())
    {
        const MsqConstant* found = tune.find(constant.name);
        if (constant.name.empty() || !found || found->name != constant.name)
            abort();
        if (!constant.numeric && !constant.numbers.empty())
            abort();
        for (double value : constant.numbers)
            if (!std::isfinite(value))
                abort();
    }
    std::map<wxString, size_t> times;
    for (const MsqConstant& constant : tune.constants())
        ++times[constant.name];
    for (const auto& entry : times)
    {
        const MsqConstant* first = tune.find(entry.first);
        const size_t count = first ? first->numbers.size() : 0;
        if (entry.second < 2 || !first || !first->numeric || count == 0)
            continue;
        // A table the size of the first of them, which it would fill were the later ones dropped.
        const int cols = count <= QuorMatrix<double>::MaxCols ? int(count) : int(QuorMatrix<double>::MaxCols);
        if (count % size_t(cols) != 0 || count / size_t(cols) > QuorMatrix<double>::MaxRows)
            continue;
        const std::unique_ptr<Symbol> symbol(
            count == 1 ? Symbol::createScalar(entry.first, 1, 0, -1)
                       : Symbol::createArray(entry.first, cols, int(count) / cols, 1, 0));
        wxString why;
        if (tune.valuesFor(*symbol, &why) || why.empty())
        {
            fprintf(stderr, "msq_reader: constant %s given %zu times handed back values\n",
                    static_cast<const char*>(entry.first.utf8_str()), entry.second);
            abort();
        }
    }
    return 0;
}
