/*
 * Decides what goes into a report package and how packages are named and found again; writing the
 * zip is left to the job that receives the member list. The checksum text is made beforehand, as
 * it can take long, and comes back in through the input structure. The functions keep no state
 * between calls except the system information provider, which is guarded by a mutex.
 */
#include "errorreport/ReportPackager.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "config/ConfigHelper2.h"
#include "config/FileListHistory.h"
#include "errorreport/ErrorReportDesc.h"

#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/sstream.h>

#include <algorithm>
#include <mutex>

namespace {
std::mutex s_providerLock;
std::function<void(wxConfigBase&)> s_provider;

// An empty path or a missing file is passed over silently, so a package is made from whatever
// exists.
void addFile(wxZipDataEntryBasePtrArray& members, const wxString& path, const wxString& folder)
{
    if (!path.empty() && wxFileName::FileExists(path))
        members.Add(new wxZipDataEntryFile(path, folder));
}
} // namespace

void ReportPackager::SetSystemInfoProvider(std::function<void(wxConfigBase&)> provider)
{
    std::lock_guard<std::mutex> guard(s_providerLock);
    s_provider = std::move(provider);
}

wxString ReportPackager::ConfigChecksum(const wxString& configFolder,
                                        const std::function<void(size_t, size_t)>& onFile)
{
    wxArrayString found;
    if (wxDir::Exists(configFolder))
        FileHelper::GetAllFiles(configFolder, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // The password file is dropped before counting, at any depth and in any letter case. With five
    // files found, one of them "Password.txt", the callback gets (1, 4) to (4, 4). A missing
    // folder gives an empty text and no callback.
    wxArrayString files;
    for (const wxString& path : found)
        if (wxFileName(path).GetFullName().Lower() != "password.txt")
            files.Add(path);
    wxString lines;
    for (size_t i = 0; i < files.size(); ++i)
    {
        lines << files[i] << '\t' << FileHelper::GetMD5File(files[i]) << '\n';
        if (onFile)
            onFile(i + 1, files.size());
    }
    return lines;
}

wxString ReportPackager::SystemInfoText(const ReportPackageInput& input)
{
    wxFileConfig info(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    {
        // The provider runs with the lock held, so it must not call SetSystemInfoProvider or
        // SystemInfoText: std::mutex is not recursive.
        std::lock_guard<std::mutex> guard(s_providerLock);
        if (s_provider)
            s_provider(info);
    }
    // The provider may leave a group as the current path; without this step the report fields
    // would land in that group. Written after the provider's values, they also win over equal
    // names at the root.
    info.SetPath("/");
    info.Write("wikipage", input.wikiPage);
    info.Write("username", input.userName);
    info.Write("secret", input.mode == 0 && input.secret ? "1" : "0");
    // In mode 0 the choice 1 gives "firmware", 2 "quordesk" and 0 "uncateg"; a sharing package has
    // neither a choice nor the secret mark.
    wxString type = "sharing";
    if (input.mode == 0)
        type = input.reportType == 1 ? "firmware" : input.reportType == 2 ? "quordesk" : "uncateg";
    info.Write("reporttype", type);
    wxStringOutputStream text;
    info.Save(text);
    return text.GetString();
}

wxZipDataEntryBasePtrArray ReportPackager::Members(const ReportPackageInput& input)
{
    wxZipDataEntryBasePtrArray members;
    for (const char* history : {"filelog", "rslog"})
    {
        // A history nobody registered has no folder to list.
        const FileListHistoryManager& manager = FileListHistoryHelper::GetMgr(history);
        if (manager.folder().empty())
            continue;
        wxArrayString files;
        manager.GetFileHistory(files);
        for (const wxString& file : files)
            addFile(members, file, wxEmptyString);
    }
    if (input.attachLogConfig)
    {
        addFile(members, input.quorLog, wxEmptyString);
        // The configuration comes as text and not as a file, so it becomes a string member under
        // the name handed over.
        if (!input.quorCfgData.empty())
            members.Add(new wxZipDataEntryString(input.quorCfgData, input.quorCfgName));
    }
    for (const wxString& file : input.otherFiles)
        addFile(members, file, "other");
    members.Add(new wxZipDataEntryString(SystemInfoText(input), "systeminfo.ini"));
    if (!input.message.empty())
        members.Add(new wxZipDataEntryString(input.message, "msg.txt"));
    if (!input.configChecksum.empty())
        members.Add(new wxZipDataEntryString(input.configChecksum, "configdir.md5"));
    addFile(members, ConfigHelper2::getConfigFile(0), wxEmptyString);
    return members;
}

wxString ReportPackager::NewPackagePath(const wxString& folder, const wxDateTime& now)
{
    return DirHelper::CreateNewFileName("Report.zip", folder, true, true, now);
}

bool ReportPackager::IsPackageName(const wxString& name)
{
    // The digit groups fit YYYY.MM.DD (10 characters) and hh.mm.ss (8); names starting with
    // "ErrorReport-" are accepted as well.
    static const wxRegEx pattern("^(Error)?Report-[0-9\\.]{10}-[0-9\\.]{8}\\.zip", wxRE_EXTENDED);
    return pattern.Matches(name);
}

wxArrayString ReportPackager::EarlierPackages(const wxString& folder)
{
    wxArrayString packages;
    for (const wxString& name : FileHelper::ListNames(folder, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
        if (IsPackageName(name))
            packages.Add(wxFileName(folder, name).GetFullPath());
    // The time fields have a fixed width and run from year to second, so descending text order is
    // newest first among names with the same prefix.
    std::sort(packages.begin(), packages.end(), [](const wxString& a, const wxString& b) { return a > b; });
    return packages;
}

wxString ReportPackager::GetErrorDir()
{
    return DirHelper::GetPath(DH_WORKDIR_BASE, true) + ErrorReportDesc::LocalReportsDir +
           wxFileName::GetPathSeparator();
}
