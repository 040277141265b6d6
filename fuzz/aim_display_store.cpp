// Feeds arbitrary bytes as the Zelta display settings store "aimdsettings.db": an input that starts as an
// SQLite file is the store itself; any other fills the rows of the shipped store's tables, one field a
// line. Nothing may crash or throw; a store that cannot be read says why and offers nothing.
#include "display/AIMDisplaySettingsStore.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <cstdlib>

namespace {
wxString g_file;
std::string g_template;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_file = fuzzfiles::folder("aimdisplay") + "/" + AIMDisplaySettingsStore::FILE_NAME;
    // The shipped store with its rows removed: the tables and columns the program reads.
    fuzzfiles::put(g_file, fuzzstores::slurp(wxString(QUOR_FUZZ_RESOURCES) + "/config/" +
                                             AIMDisplaySettingsStore::FILE_NAME));
    {
        wxSQLite3Database db;
        db.Open(g_file);
        for (const char* table : {"aimmodes", "aimdotposition", "aimchannels"})
            db.ExecuteUpdate(wxString("DELETE FROM ") + table);
        db.Vacuum();
    }
    g_template = fuzzstores::slurp(g_file);
    if (g_template.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzstores::placeInput(g_file, std::string(reinterpret_cast<const char*>(data), size), g_template);
    const AIMDisplaySettingsStore store(g_file);
    if (!store.error().empty())
    {
        for (bool bottom : {false, true})
            if (!store.modes(bottom, false).empty() || !store.modes(bottom, true).empty() ||
                !store.dotTitles(bottom).empty())
                abort();
        if (!store.channels().empty())
            abort();
    }
    for (bool bottom : {false, true})
        for (const wxString& title : store.dotTitles(bottom))
            if (title == "INVALID")
                abort();
    return 0;
}
