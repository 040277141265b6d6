// Feeds arbitrary bytes to the store of sent reports "reports.db". An input that starts as an SQLite file is
// the database file itself; any other input fills the rows of the store's own table, one field per line ("#"
// integer, "%" blob, "~" null, anything else text). Every read and write of the store then runs on it: none
// may crash or throw, and the keyed list never holds more entries than rows were read.
#include "errorreport/ErrorReportManager.h"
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("reports");
    {
        ErrorReportManager store;
        store.LoadFile(g_folder + "/reports.db");
    }
    g_template = fuzzstores::slurp(g_folder + "/reports.db");
    if (g_template.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const wxString database = g_folder + "/reports.db";
    fuzzstores::placeInput(database, input, g_template);
    ErrorReportManager store;
    try
    {
        store.LoadFile(database);
    }
    catch (wxSQLite3Exception&)
    {
        // A file that is no database is refused by the opening; the other operations still must not throw.
    }
    wxArrayString urls;
    store.GetReportUrlList(urls);
    wxVariantHashArray list;
    store.GetReportList(list, "time", false);
    wxVariantHashHash keyed;
    const size_t rows = store.GetReportList(keyed, "status", true);
    if (keyed.size() > rows && rows != 0)
        abort();
    store.AddReport("http://s/r", wxDateTime::Now(), wxVariant("k'1"));
    wxVariantHash values;
    values["status"] = wxVariant(3L);
    store.UpdateReport(1, values);
    Int2wxVariantHashHash many;
    many[1] = values;
    many[2] = wxVariantHash();
    store.UpdateReports(many);
    return 0;
}
