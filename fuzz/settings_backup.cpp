// Feeds arbitrary bytes as the settings backup "cfgbkup.zip": the check and the restore at exit must never
// crash and never write outside the config folder; an archive the check refuses changes nothing.
#include "common/DirHelper.h"
#include "config/UpdateImporter.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString s_outer;

void removeFolder()
{
    wxFileName::Rmdir(s_outer, wxPATH_RMDIR_RECURSIVE);
}

wxString makeFolder()
{
    std::string tmpl = "/tmp/quorfuzz-backup-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        abort();
    s_outer = wxString::FromUTF8(tmpl);
    atexit(removeFolder);
    return s_outer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString outer = makeFolder();
    const wxString config = outer + "/config";
    wxFileName::Mkdir(config);
    DirHelper::SetPath(DH_CONFIG, config);
    const wxString archive = outer + "/backup.zip";
    {
        wxFFile file(archive, "wb");
        file.Write(data, size);
    }
    const bool readable = UpdateImporter::CheckBackup(archive, nullptr);
    UpdateImporter::Scope importer;
    UpdateImporter::getInstance()->SetRestoreBackupFlag(archive);
    UpdateImporter::getInstance()->DoRestore();
    wxArrayString written;
    wxDir::GetAllFiles(outer, &written, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& path : written)
    {
        if (path != archive && (!readable || !path.StartsWith(config + "/")))
            abort();
    }
    wxFileName::Rmdir(config, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
