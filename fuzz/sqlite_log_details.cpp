// Feeds arbitrary bytes to the file-details store "quordetails.db", which lies in every log folder and
// travels with it between users. An input that starts as an SQLite file is the database file itself; any
// other input fills the rows of the store's own table, one field per line ("#" integer, "%" blob, "~" null,
// anything else text). The store's reads and writes then run on it: none may crash, and figures it says it
// wrote must read back as analysed.
#include "filebrowser/FileAnalyzeSQL.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <wx/filename.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
wxString g_folder;
std::string g_template;

const wxString logName()
{
    return g_folder + "/run.quorlog";
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("details");
    fuzzfiles::put(logName(), std::string(1024, '\0'));
    // The store makes its own empty database on its first write: that is the template the rows go into.
    FileInfo info;
    info.fileType = "QUORLOG file";
    FileAnalyzeSQL::addData(logName(), info);
    FileAnalyzeSQL::close();
    g_template = fuzzstores::slurp(g_folder + "/" + FileAnalyzeSQL::DatabaseName);
    if (g_template.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const wxString database = g_folder + "/" + FileAnalyzeSQL::DatabaseName;
    fuzzstores::placeInput(database, input, g_template);
    try
    {
        FileAnalyzeSQL::isAnalyzed(logName());
        FileAnalyzeSQL::updateGPSdata(logName(), true);
        FileInfo info;
        info.fileType = "QUORLOG file";
        info.rpmMax = 6500;
        info.mapMax = 180;
        info.trigErr = 0;
        info.gpsPresent = 1;
        if (FileAnalyzeSQL::addData(logName(), info) && !FileAnalyzeSQL::isAnalyzed(logName()))
            abort();
    }
    catch (wxSQLite3Exception&)
    {
        // A file that is no database, or a table of another shape, is the caller's to report.
    }
    FileAnalyzeSQLStore store;
    store.isAnalyzed(logName());
    FileAnalyzeSQL::close();
    return 0;
}
