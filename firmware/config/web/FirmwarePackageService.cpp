#include "firmware/config/web/FirmwarePackageService.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"
#include "common/ZipJobs.h"
#include "firmware/config/FirmwareStore.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {
const wxString PACKAGE_HEX_NAME = "quor.hex";

/// Entry names of an archive in its order (unix form); false when the file is no zip archive (an archive
/// refused whole gives its reason in `refusal`).
bool packageEntryNames(const wxString& archive, std::vector<wxString>& names, wxString* refusal = nullptr)
{
    QuietWxLog quiet;
    wxFFileInputStream file(archive);
    if (!file.IsOk())
        return false;
    const wxString why = ZipArchiveRefusal(file);
    if (!why.empty())
    {
        if (refusal)
            *refusal = why;
        return false;
    }
    wxZipInputStream zip(file);
    if (!zip.IsOk())
        return false;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        names.push_back(entry->GetName(wxPATH_UNIX));
    return !names.empty();
}

wxString packageLastComponent(const wxString& entryName)
{
    return entryName.AfterLast('/');
}
} // namespace

// ---- checker

wxString FirmwarePackChecker::GetStatus(const wxString& name, WIPDesc* desc)
{
    if (!desc || !desc->IsOk(true))
        return "-error-";
    const wxString path = FirmwarePackageService::GetCacheFolder(*desc) + name;
    if (name.empty() || name.Contains("/") || name.Contains("\\") || !wxFileName::FileExists(path))
        return "file not found";
    std::vector<wxString> names;
    if (!packageEntryNames(path, names))
        return "Zip archive error";
    const wxString top = names.front().BeforeFirst('/');
    if (top.empty() || top == "." || top == ".." || !IsSafeZipEntryName(top))
        return "Not installed";
    return wxFileName::DirExists(DirHelper::GetPath(DH_PROJECTS, true) + top) ? "Installed" : "Not installed";
}

int FirmwarePackChecker::StatusChecker(const wxString& status)
{
    if (status == "Not installed")
        return 0;
    if (status == "Installed")
        return 1;
    return -1;
}

bool FirmwarePackChecker::ParsePackageName(const wxString& name, const wxString& prefix,
                                           FirmwareVersion& version)
{
    if (name.Contains("/") || name.Contains("\\"))
        return false;
    wxRegEx form("^" + prefix + "_firmware_([0-9]{1})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.zip$", wxRE_EXTENDED);
    if (!form.IsValid() || !form.Matches(name))
        return false;
    long numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        form.GetMatch(name, i + 1).ToLong(&numbers[i]);
    version = FirmwareVersion(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                              static_cast<int>(numbers[2]));
    return true;
}

wxString FirmwarePackChecker::ChooseNewest(const FirmwareWebListItemObjArray& items, const wxString& prefix)
{
    wxString best;
    FirmwareVersion bestVersion;
    for (const FirmwareWebListItem& item : items)
    {
        FirmwareVersion version;
        if (!ParsePackageName(item.m_filename, prefix, version))
            continue;
        if (best.empty() ? version >= bestVersion : version > bestVersion)
        {
            best = item.m_filename;
            bestVersion = version;
        }
    }
    return best;
}

namespace {
/// Sub-folder levels a package is looked for in: a link back to a folder above would otherwise be
/// walked without end.
constexpr int MaxFolderDepth = 8;
} // namespace

wxString FirmwarePackChecker::GetLatestLocal(const wxString& folder, const wxString& prefix)
{
    if (!wxFileName::DirExists(folder))
        return wxString();
    // Every file below the folder, its sub-folders (a few levels) included, listed as the store lists its
    // folders: a name of bytes that are no UTF-8 is left out instead of tripping an assertion.
    wxArrayString files;
    std::function<void(const wxString&, int)> walk = [&](const wxString& at, int depth) {
        const wxString base = at.EndsWith("/") ? at : at + "/";
        for (const wxString& name : FirmwareStore::ListFolder(base, wxDIR_FILES, true))
            files.Add(base + name);
        if (depth < MaxFolderDepth)
            for (const wxString& name : FirmwareStore::ListFolder(base, wxDIR_DIRS, true))
                walk(base + name, depth + 1);
    };
    walk(folder, 0);
    files.Sort();
    wxString best;
    FirmwareVersion bestVersion;
    for (const wxString& path : files)
    {
        FirmwareVersion version;
        if (!ParsePackageName(wxFileName(path).GetFullName(), prefix, version))
            continue;
        if (best.empty() ? version >= bestVersion : version > bestVersion)
        {
            best = path;
            bestVersion = version;
        }
    }
    return best;
}

// ---- installer

FirmwareUnpackResult FirmwareInstallService::UnpackFirmwareZip(const wxString& archive,
                                                               const wxString& targetFolder)
{
    FirmwareUnpackResult result;
    std::vector<wxString> names;
    wxString refusal;
    if (!packageEntryNames(archive, names, &refusal))
    {
        result.error = "The file " + wxFileName(archive).GetFullName() + " is not a zip archive" +
                       (refusal.empty() ? wxString(".") : ": " + refusal + ".");
        return result;
    }
    const bool hasImage = std::any_of(names.begin(), names.end(), [](const wxString& entry) {
        return packageLastComponent(entry) == PACKAGE_HEX_NAME;
    });
    if (!hasImage)
    {
        result.error = "The archive " + wxFileName(archive).GetFullName() + " holds no firmware image (" +
                       PACKAGE_HEX_NAME + ").";
        return result;
    }
    if (!wxFileName::Mkdir(targetFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) &&
        !wxFileName::DirExists(targetFolder))
    {
        result.error = "Cannot create the folder " + targetFolder + ".";
        return result;
    }
    wxFFileInputStream file(archive);
    size_t hexDepth = 0;
    result.written = ExtractZipStream(file, targetFolder, [&](const ZipExtractedFile& written) {
        const wxFileName target(written.target);
        if (target.GetFullName() != PACKAGE_HEX_NAME || !target.FileExists())
            return;
        if (result.hexFile.empty() || target.GetDirCount() < hexDepth)
        {
            result.hexFile = written.target;
            hexDepth = target.GetDirCount();
        }
    });
    result.ok = !result.hexFile.empty();
    if (!result.ok)
        result.error = "The firmware image (" + PACKAGE_HEX_NAME + ") of " +
                       wxFileName(archive).GetFullName() + " could not be written.";
    return result;
}

int FirmwareInstallService::DoInstall(const wxString& name, WIPDesc* desc, wxString* why)
{
    wxString reason;
    int answer = -1;
    if (!desc || !desc->IsOk(true))
        reason = "The firmware package service is not set up.";
    else if (name.empty() || name.Contains("/") || name.Contains("\\"))
        reason = "Not a package name: " + name;
    else
    {
        // Only a package that holds a firmware image is unpacked: anything else under a package's name
        // would fill the projects folder with files no firmware selection can use.
        const FirmwareUnpackResult unpacked = UnpackFirmwareZip(
            FirmwarePackageService::GetCacheFolder(*desc) + name, DirHelper::GetPath(DH_PROJECTS, true));
        if (unpacked.ok)
            answer = 1;
        else
            reason = unpacked.error;
    }
    if (answer < 0)
        Logger::log(LOG_ERROR, "Firmware package not installed: " + reason);
    if (why)
        *why = reason;
    return answer;
}

// ---- descriptor

namespace {
wxString packageServer(const WIPDesc& desc)
{
    wxString server = desc.m_baseServer;
    while (server.EndsWith("/"))
        server.RemoveLast();
    return server;
}
} // namespace

bool FirmwarePackageService::ReadAnswer(const wxString& path, wxString& text)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened() || file.Length() < 0 || file.Length() > MAX_ANSWER_BYTES)
        return false;
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    if (!bytes.empty() && file.Read(&bytes[0], bytes.size()) != bytes.size())
        return false;
    text = TextChars::fromUtf8(bytes);
    return true;
}

wxString FirmwarePackageService::InsecureServerText(const WIPDesc& desc)
{
    const wxString server = packageServer(desc);
    if (server.empty() || server.Lower().StartsWith("https://"))
        return wxString();
    return "The firmware package server " + server +
           " is not an https address: firmware packages are fetched over https only, so it was not asked.\n"
           "Change the setting \"baseserver\" in the \"webservice\" group of the program settings to the "
           "server's https address.";
}

wxString FirmwarePackageService::GetCacheFolder(const WIPDesc& desc)
{
    return desc.GetPackageFolder() + DirHelper::Separ();
}

wxString FirmwarePackageService::GetListAddress(const WIPDesc& desc, const wxString& device)
{
    if (desc.m_serviceHandler.empty())
        return packageServer(desc);
    return packageServer(desc) + "/" + desc.m_serviceHandler +
           "?command=list&type=" + desc.GetServiceType(device);
}

wxString FirmwarePackageService::GetUrlAddress(const WIPDesc& desc, const wxString& device)
{
    if (desc.m_serviceHandler.empty())
        return wxString();
    return packageServer(desc) + "/" + desc.m_serviceHandler +
           "?command=url&type=" + desc.GetServiceType(device);
}

wxString FirmwarePackageService::GetPathAddress(const WIPDesc& desc, const wxString& device)
{
    return packageServer(desc) + "/" + desc.m_serviceHandler +
           "?command=path&type=" + desc.GetServiceType(device);
}
