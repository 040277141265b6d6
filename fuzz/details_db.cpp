// Feeds arbitrary bytes to a folder's "quordetails.db" as the open dialog reads it: an input that starts as
// an SQLite file is the database itself; any other input fills the rows of the store's own table, one field
// per line ("#" integer, "%" blob, "~" null, anything else text). The listing in every order and kind, the
// existence test and the clean-up then run on it: none may crash, and nothing listed may lie outside the
// folder or be missing from it.
#include "filebrowser/FileOpenSQL.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <wx/filename.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString g_folder;
std::string g_template;

std::string logHeader()
{
    std::string text = "BlockSize=64\nVersion=1.2.23\n";
    text.resize(512, '\n');
    return text;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("browser");
    fuzzfiles::put(g_folder + "/run.quorlog", logHeader());
    {
        FileOpenSQL store(g_folder, nullptr);
    }
    g_template = fuzzstores::slurp(g_folder + "/" + filedetails::DatabaseName);
    if (g_template.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzzstores::placeInput(g_folder + "/" + filedetails::DatabaseName, input, g_template);
    try
    {
        FileOpenSQL store(g_folder, nullptr);
        for (int type : {0, 1, 2, 4, 7})
            for (int order = 0; order <= 9; ++order)
                for (const auto& info : store.getFiles(type, static_cast<FO_order>(order), order % 2 == 0))
                    if (!filedetails::IsPlainName(info->fileName) ||
                        !wxFileName::FileExists(g_folder + "/" + info->fileName))
                        abort();
        store.fileExists("run.quorlog");
        store.cleanUpDatabase();
    }
    catch (wxSQLite3Exception&)
    {
        // A file that is no database reaches the dialog, which lists the folder uncached.
    }
    return 0;
}
