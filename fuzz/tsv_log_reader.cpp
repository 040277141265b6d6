// Feeds arbitrary bytes to the tab-separated log reader as two files read in turn: every row it keeps
// must be as wide as the column names, or empty (blank lines read before any names are kept as empty rows).
#include "fuzz/FuzzFiles.h"
#include "loghistory/QUORLogParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("tsv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    QUORLogParser parser;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const wxString path = g_folder + wxString::Format("/f%zu.csv", i);
        fuzzfiles::put(path, parts[i]);
        if (parser.parse(path, true) != 0)
            abort();
    }
    QUORDataLogDesc& desc = parser.getQuorDataLogDesc();
    const size_t width = desc.getQUORDataLogHeader().GetCount();
    if (width > QUORLogParser::MAX_FIELDS)
        abort();
    for (const DoubleArray* row : desc.getQUORDataLog())
        if (row->GetCount() != width && row->GetCount() != 0)
            abort();
    return 0;
}
