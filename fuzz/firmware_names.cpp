// Feeds arbitrary bytes to the readers of firmware versions in file names: each input line becomes a file
// of a folder (names as raw bytes, as a foreign disk may hold them), and the nearest description and
// header folders are chosen for several wanted versions.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "firmware/id/FirmwareInfo.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {
std::string g_folder;

void emptyFolder()
{
    DIR* dir = opendir(g_folder.c_str());
    if (!dir)
        abort();
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            unlink((g_folder + "/" + name).c_str());
    }
    closedir(dir);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = std::string(fuzzfiles::folder("fwnames").utf8_str());
    DirHelper::SetPath(DH_CONFIG, wxString::FromUTF8(g_folder));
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
        FILE* file = fopen((g_folder + "/" + name).c_str(), "wb");
        if (file)
            fclose(file);
    }

    const wxString folder = wxString::FromUTF8(g_folder);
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
    emptyFolder();
    return 0;
}
