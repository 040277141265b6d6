// Feeds arbitrary bytes as the hot-key database and a settings database of an older installation, which the
// importer carries over at exit after backing up the current ones: it must never crash, never write outside
// the current config folder, and put an old file in a current one's place only when it looks like a
// database; otherwise the current file stays byte for byte.
#include "fuzz/FuzzFiles.h"

#include "common/DirHelper.h"
#include "config/UpdateImporter.h"

#include <wx/dir.h>

#include <chrono>
#include <thread>

namespace {
const std::string CURRENT_DB = std::string("SQLite format 3\0", 16) + std::string(84, '\0') + "current";

bool takenForADatabase(const std::string& bytes)
{
    return bytes.empty() ||
           (bytes.size() >= 16 && bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString outer = fuzzfiles::folder("import");
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    const wxString config = outer + "/current/config/";
    const wxString old = outer + "/old";
    wxFileName::Mkdir(config + "hotkeys", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(old + "/config/hotkeys", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    DirHelper::SetPath(DH_CONFIG, config);
    const wxString names[2] = {"hotkeys/profile.db", "groups.db"};
    for (int i = 0; i < 2; ++i)
    {
        fuzzfiles::put(config + names[i], CURRENT_DB);
        fuzzfiles::put(old + "/config/" + names[i], parts[i]);
    }
    {
        UpdateImporter::Scope importer;
        UpdateImporter& update = *UpdateImporter::getInstance();
        if (!update.SetOldInstallationDir(old))
            abort();
        update.CreateBackup();
        // The backup is written on a worker; its end comes as an event.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (update.IsBackupRunning() && std::chrono::steady_clock::now() < end)
        {
            fuzzfiles::deliverEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (update.IsBackupRunning() || !update.IsBackupCreated())
            abort();
        const bool complete = update.ApplyUpdate();
        bool allBrought = true;
        for (int i = 0; i < 2; ++i)
        {
            const bool brought = takenForADatabase(parts[i]);
            allBrought = allBrought && brought;
            if (fuzzfiles::get(config + names[i]) != (brought ? parts[i] : CURRENT_DB))
                abort();
        }
        if (complete != allBrought)
            abort();
    }
    wxArrayString written;
    wxDir::GetAllFiles(outer, &written, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& path : written)
        if (!path.StartsWith(config) && !path.StartsWith(old + "/"))
            abort();
    wxFileName::Rmdir(outer + "/current", wxPATH_RMDIR_RECURSIVE);
    wxFileName::Rmdir(old, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
