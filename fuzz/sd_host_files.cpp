// The SD card's files on this PC away from the card: the list of card readers from a fake "/sys/block"
// and mount table, and the store of the logs already saved ("sdcardlogs.db"). The input is three parts
// cut at "=====" lines: the mount table, a reader's "removable", "size" and "device/model" (one a line),
// and the store (an SQLite file, or rows of its own table, one field a line). Nothing may crash; a reader
// listed is one of the folder's with "removable" 1, a size and no partition mounted; a card identity
// is a hex digest or nothing.
#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"
#include "sdcard/SDCardImager.h"
#include "sdcard/SDCardSavedLogManager.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cstdlib>

namespace {
wxString g_sys;
wxString g_config;
std::string g_template;

wxString text(const std::string& part)
{
    return TextChars::fromUtf8(part.data(), part.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_sys = fuzzfiles::folder("sysblock");
    for (const char* disk : {"/sdb", "/sdc", "/sdb/device", "/sdc/device"})
        wxMkdir(g_sys + disk);
    g_config = fuzzfiles::folder("sdconfig");
    DirHelper::SetPath(DH_CONFIG, g_config);
    {
        SDCardSavedLogManager store{wxArrayInt()};
    }
    g_template = fuzzstores::slurp(g_config + "/sdcardlogs.db");
    if (g_template.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 3);
    const wxString mounts = g_sys + "/mounts";
    fuzzfiles::put(mounts, parts[0]);
    // The reader "sdb" has the input's values; "sdc" the same lines one further on.
    wxArrayString lines = wxStringTokenize(text(parts[1]), "\n", wxTOKEN_RET_EMPTY_ALL);
    lines.resize(4);
    const char* files[] = {"removable", "size", "device/model"};
    for (int i = 0; i < 3; ++i)
    {
        fuzzfiles::put(g_sys + "/sdb/" + files[i], std::string(lines[i].utf8_str()));
        fuzzfiles::put(g_sys + "/sdc/" + files[i], std::string(lines[i + 1].utf8_str()));
    }
    const wxArrayString mounted = wxStringTokenize(text(parts[0]), "\n");
    for (const SDRemovableDisk& disk : SDCardImager::listRemovableDisks(g_sys, mounts))
    {
        const wxString name = disk.m_path.AfterLast('/');
        if ((disk.m_path != "/dev/sdb" && disk.m_path != "/dev/sdc") || !disk.m_label.StartsWith(disk.m_path))
            abort();
        const wxString removable = fuzzstores::slurp(g_sys + "/" + name + "/removable");
        if (removable.Strip(wxString::both) != "1")
            abort();
        for (const wxString& line : mounted)
            if (line.BeforeFirst(' ').StartsWith(disk.m_path))
                abort();
    }

    fuzzstores::placeInput(g_config + "/sdcardlogs.db", parts[2], g_template);
    wxArrayInt identity;
    for (size_t i = 0; i < 5 && i < size; ++i)
        identity.Add(data[i] % 3 == 0 ? -data[i] : data[i] * 1000);
    SDCardSavedLogManager store(size >= 5 ? identity : wxArrayInt());
    const wxString& hash = store.getCardHash();
    if (!(hash.empty() ||
          (hash.length() == 32 && hash.find_first_not_of("0123456789abcdef") == wxString::npos)))
        abort();
    store.getSavedIds();
    store.saveFile(static_cast<int>(size));
    wxArrayInt more;
    more.Add(1);
    more.Add(-7);
    store.saveFile(more);
    store.getSavedIds();
    return 0;
}
