// Feeds arbitrary bytes to the reader of the data-file list: it never crashes, and every file it keeps is
// a safe relative path with a digest of 32 lower-case hex digits below a web address. The same bytes are
// the updater's file of the last update's time, which it reads with its settings when it starts.
#include "common/DirHelper.h"
#include "fuzz/FuzzFiles.h"
#include "web/FilesUpdateList.h"
#include "web/HttpClient.h"
#include "web/QDFilesUpdater.h"

#include <wx/tokenzr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    static const wxString folder = fuzzfiles::folder("filesupdate");
    DirHelper::SetPath(DH_CONFIG, folder);
    fuzzfiles::put(folder + "/filesupdate.cfg", body);
    {
        const QDFilesUpdater updater(nullptr, folder + "/");
        if (updater.GetPolicy() < 0 || updater.GetPolicy() > 0xff)
            abort();
    }
    FilesUpdateList list;
    if (!FilesUpdate::Parse(body, list))
    {
        if (!list.files.empty())
            abort();
        return 0;
    }
    if (!HttpClient::IsWebUrl(list.base) || list.base.EndsWith("/"))
        abort();
    for (const FilesUpdateEntry& entry : list.files)
    {
        if (!FilesUpdate::IsSafePath(entry.path) || entry.md5.length() != 32 ||
            entry.md5 != entry.md5.Lower())
            abort();
        wxStringTokenizer parts(entry.path, "/\\", wxTOKEN_RET_EMPTY_ALL);
        while (parts.HasMoreTokens())
        {
            const wxString part = parts.GetNextToken();
            if (part.empty() || part == "." || part == "..")
                abort();
        }
    }
    return 0;
}
