// Feeds arbitrary bytes as the settings backup "cfgbkup.zip": the check and the restore at exit must never
// crash and never write outside the config folder; an archive the check refuses changes nothing.
#include "fuzz/FuzzFiles.h"

#include "common/DirHelper.h"
#include "config/UpdateImporter.h"

#include <wx/dir.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::quietStart();
    static const wxString outer = fuzzfiles::folder("backup");
    const wxString config = outer + "/config";
    wxFileName::Mkdir(config);
    DirHelper::SetPath(DH_CONFIG, config);
    const wxString archive = outer + "/backup.zip";
    fuzzfiles::put(archive, std::string(reinterpret_cast<const char*>(data), size));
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
