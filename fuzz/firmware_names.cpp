// Feeds arbitrary bytes to the readers of firmware versions in file names: each input line becomes a file
// of a folder and a folder of the projects folder (names as raw bytes, as a foreign disk may hold them).
// The nearest description and header folders are chosen for several wanted versions; the firmware store
// indexes the release folders and lists the sensor patches; the package folder is listed as the firmware
// page lists it and its newest package chosen.
//
// What must hold: a release record is of a folder that exists, of device "k7" or "zelta", its version
// text the end of the folder's name; a patch is a file of the folder asked for whose name starts with the
// prefix; a listed package is a file of the folder (where a name is plain ASCII: another name may not map
// back to the bytes on disk); a name the package check takes for a prefix is one
// the release name reader reads with that device and the same version; the newest package chosen from the
// listing and the one found on disk are of the same version.
#include "common/Descriptors.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "firmware/config/FirmwareStore.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string g_folder;
// The projects folder (a folder per line) and the program folder, whose "patches" folder holds a file
// per line.
std::string g_projects;
std::string g_patches;

void emptyFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        abort();
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
        {
            const std::string path = folder + "/" + name;
            if (unlink(path.c_str()) != 0)
                rmdir(path.c_str());
        }
    }
    closedir(dir);
}

/// The release folders and the patches as the firmware store reads them.
void readStore()
{
    for (int bootType : {ECUInfo::BOOT_CHEX, ECUInfo::BOOT_CHEX2})
    {
        FwPathHash index;
        FirmwareStore::ReadFwDir(index, bootType, 1234);
        for (const wxString& device : index.GetKeys())
        {
            if (device != "k7" && device != "zelta")
                abort();
            for (const auto& record : index[device])
            {
                if (record->m_device != device ||
                    (record->m_path.IsAscii() && !wxDirExists(record->m_path)) ||
                    !record->m_path.BeforeLast('/').BeforeLast('/').IsSameAs(
                        TextChars::fromUtf8(g_projects)) ||
                    !record->m_path.BeforeLast('/').EndsWith(record->m_versionStr))
                    abort();
                record->GetTableVariants(record->m_version, FirmwareStore::DefaultLimits());
            }
        }
    }
    for (const char* prefix : {"", "airXfactor", "cltfactor"})
    {
        PatchDescArray patches;
        FirmwareStore::ReadPatchDir("patches", prefix, patches);
        for (const PatchDesc& patch : patches)
        {
            const wxString name = patch.m_path.AfterFirst('/');
            if (!patch.m_valid || !patch.m_path.StartsWith("patches/") || !name.StartsWith(prefix) ||
                (patch.m_kind != "PTC" && patch.m_kind != "NTC") ||
                (name.IsAscii() && !wxFileExists(TextChars::fromUtf8(g_patches) + "/" + name)))
                abort();
            FirmwareStore::PatchName(patch);
        }
    }
}

/// The package folder as the firmware page lists it, and its newest package of each device.
void readPackages()
{
    const wxString folder = TextChars::fromUtf8(g_folder);
    for (const char* pattern : {"", "(zelta|k7)_firmware_[0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.zip$"})
    {
        FirmwareWebListItemObjArray items;
        FirmwareWebHelper::ParseDir(folder + "/", items, pattern);
        for (const FirmwareWebListItem& item : items)
            if (item.m_filename.IsAscii() && !wxFileExists(folder + "/" + item.m_filename))
                abort();
        if (*pattern)
            continue;
        for (const char* prefix : {"k7", "zelta"})
        {
            for (const FirmwareWebListItem& item : items)
            {
                FirmwareVersion version;
                if (!FirmwarePackChecker::ParsePackageName(item.m_filename, prefix, version))
                    continue;
                wxString device, text;
                if (!FirmwareStore::ParsePackageName(item.m_filename, device, text) || device != prefix ||
                    FirmwareVersion(text) != version)
                    abort();
            }
            const wxString listed = FirmwarePackChecker::ChooseNewest(items, prefix);
            const wxString found = FirmwarePackChecker::GetLatestLocal(folder, prefix);
            FirmwareVersion listedVersion, foundVersion;
            if (listed.empty() != found.empty() ||
                (!listed.empty() && (!FirmwarePackChecker::ParsePackageName(listed, prefix, listedVersion) ||
                                     !FirmwarePackChecker::ParsePackageName(wxFileName(found).GetFullName(),
                                                                            prefix, foundVersion) ||
                                     listedVersion != foundVersion)))
                abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = std::string(fuzzfiles::folder("fwnames").utf8_str());
    DirHelper::SetPath(DH_CONFIG, TextChars::fromUtf8(g_folder));
    g_projects = std::string(fuzzfiles::folder("fwprojects").utf8_str());
    DirHelper::SetPath(DH_PROJECTS, TextChars::fromUtf8(g_projects));
    const std::string program = std::string(fuzzfiles::folder("fwprogram").utf8_str());
    DirHelper::SetPath(DH_PROGRAM, TextChars::fromUtf8(program));
    g_patches = program + "/patches";
    if (mkdir(g_patches.c_str(), 0700) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (int files = 0; files < 32 && at < input.size(); ++files)
    {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        const std::string name = input.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos)
            continue;
        for (const std::string& folder : {g_folder, g_patches})
            if (FILE* file = fopen((folder + "/" + name).c_str(), "wb"))
                fclose(file);
        mkdir((g_projects + "/" + name).c_str(), 0700);
    }

    const wxString folder = TextChars::fromUtf8(g_folder);
    for (const char* wanted : {"1.2.3", "0.0.0", "1.2", "255.65535.4294967295", "x"})
    {
        FirmwareVersion version;
        FirmwareInfoHelper::fillVersion(wanted, version);
        FirmwareInfoHelper::findNearestFile(folder, "*", '-', version);
        FirmwareInfoHelper::findNearestFile(folder, "quorDesk-k7*.ini", '-', version);
        FirmwareInfoHelper::findNearestFile(folder, "*", '_', version);
        FirmwareInfo info;
        info.setDevice(1);
        info.setFirmwareVersion(wanted);
        info.getIniFile();
    }
    readStore();
    readPackages();
    emptyFolder(g_folder);
    emptyFolder(g_patches);
    emptyFolder(g_projects);
    return 0;
}
