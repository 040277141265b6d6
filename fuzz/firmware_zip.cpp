// Feeds arbitrary bytes as a downloaded firmware package to the package window's listing of it (name, time
// and size), to the package checker, which lists the archive to tell whether it is installed, and to its
// installer. None may crash; the listing gives the package's own name and size; the checker never calls a
// package installed before anything was unpacked, nor an archive the installer then unpacks unreadable;
// the installer writes nothing for an archive it refuses, and every file inside the folder it unpacks to.
#include "common/DirHelper.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "fuzz/FuzzFiles.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString g_folder;

size_t filesBelow(const wxString& folder)
{
    if (!wxDir::Exists(folder))
        return 0;
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    return files.size();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("firmware-zip");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The package lies in its own cache folder; the projects folder it unpacks to is a sibling of it.
    const wxString cache = g_folder + "/cache/";
    const wxString target = g_folder + "/out/projects/";
    wxFileName::Mkdir(cache, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString package = cache + "k7_firmware_1.2.23.zip";
    fuzzfiles::put(package, std::string(reinterpret_cast<const char*>(data), size));

    // The service's descriptor finds the package in the web cache's "cache" folder.
    DirHelper::SetPath(DH_WEBCACHE, g_folder);
    DirHelper::SetPath(DH_PROJECTS, target);
    WIPDesc desc("fuzz");
    desc.m_baseServer = "https://packages.invalid";
    desc.m_fileType = "cache";
    desc.m_deviceTypes["k7"] = "k7firmware";
    // The package window lists a cached or dropped package by its name, time and size.
    FirmwareWebListItem listed(WIPDescHelper::FIRMWARE_PACKAGE_PATTERN);
    if (!listed.ParseFile(package) || listed.m_filename != "k7_firmware_1.2.23.zip" ||
        listed.m_size != int64_t(size))
        abort();
    FirmwarePackChecker checker;
    const wxString status = checker.GetStatus("k7_firmware_1.2.23.zip", &desc);
    if (status != "Zip archive error" && status != "Not installed")
        abort();

    const FirmwareUnpackResult result = FirmwareInstallService::UnpackFirmwareZip(package, target);
    if (status == "Zip archive error" && result.ok)
        abort();
    const size_t written = filesBelow(target);
    if (result.ok == result.hexFile.empty() || result.ok != result.error.empty())
        abort();
    if (!result.ok && result.written == 0 && written != 0)
        abort();
    if (!result.hexFile.empty() && !result.hexFile.StartsWith(target))
        abort();
    // Nothing beside the package in its cache, nor beside the projects folder.
    if (filesBelow(cache) != 1 || filesBelow(g_folder + "/out") != written)
        abort();
    wxFileName::Rmdir(g_folder + "/out", wxPATH_RMDIR_RECURSIVE);
    return 0;
}
