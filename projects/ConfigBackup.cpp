#include "projects/ConfigBackup.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/QDPreferences.h"
#include "data/ConfigFileSaver.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <regex>
#include <vector>

ConfigBackup::ConfigBackup(std::function<const FirmwareInfo*()> identity, STDataMgrBase* stData,
                           std::function<wxString()> tableSet)
    : m_identity(std::move(identity)), m_stData(stData), m_tableSet(std::move(tableSet))
{
}

wxString ConfigBackup::BackupFolder()
{
    const wxString device = DirHelper::GetPath(DH_WORKDIR, true);
    return device.empty() ? wxString() : device + "backup";
}

wxString ConfigBackup::createBackup(bool startup)
{
    if (QDPreferences::GetValueLong("/general/backuponburn", 1L) == 0)
        return wxString();
    const FirmwareInfo* info = m_identity ? m_identity() : nullptr;
    STDataModelBase* model =
        m_stData ? (m_stData->m_model ? m_stData->m_model : m_stData->m_deviceModel) : nullptr;
    const wxString folder = BackupFolder();
    // A copy that cannot be read back is no backup: the identity must name the firmware's header.
    if (!info || info->isEmpty() || !info->isValid() || !model || folder.empty() ||
        !wxFileName::FileExists(info->getHeaderFile()))
    {
        Logger::log(LOG_MESSAGE,
                    "ConfigBackup: no backup without a known firmware, its header and a device folder");
        return wxString();
    }
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
    {
        Logger::log(LOG_ERROR, "ConfigBackup: cannot create " + folder);
        return wxString();
    }
    wxString serial = info->getSerialNumber();
    serial.Trim(true).Trim(false);
    serial.Replace("/", "_");
    serial.Replace("\\", "_");
    if (serial.empty())
        serial = "UNKNOWN";
    const wxString set = m_tableSet ? m_tableSet() : wxString();
    const wxString path =
        DirHelper::CreateNewFileName((startup ? "startup-" : "") + serial + set + ".quorcfg",
                                     folder + wxFileName::GetPathSeparator(), true, true);
    Logger::log(LOG_MESSAGE, "config file: " + path);
    if (!ConfigFileSaver::WriteTo(path, *info, model))
    {
        Logger::log(LOG_ERROR, "ConfigBackup: the backup could not be written: " + path);
        return wxString();
    }
    Prune(folder, set, QDPreferences::GetValueLong("/general/maxbackuped", DEFAULT_KEEP));
    return path;
}

ConfigBackup::CopyName ConfigBackup::ParseName(const wxString& name)
{
    // The serial is the shortest text that leaves a set, a date, a time and a counter at the end, so a
    // serial holding "-A" or "-B" does not pass for a set.
    static const std::regex shape("^(startup-)?(.*?)(-A|-B)?-([0-9]{1,6})\\.([0-9]{2})\\.([0-9]{2})"
                                  "-([0-9]{2})\\.([0-9]{2})\\.([0-9]{2})(?:-([0-9]{1,9}))?\\.quorcfg$");
    CopyName out;
    const std::string text = name.ToStdString(wxConvUTF8);
    std::smatch m;
    if (!std::regex_match(text, m, shape) || m[2].length() == 0)
        return out;
    out.valid = true;
    out.startup = m[1].matched;
    out.serial = TextChars::fromUtf8(m[2].str());
    out.set = m[3].matched ? wxString(m[3].str()) : wxString();
    for (int i = 0; i < 6; ++i)
        out.stamp[i] = std::stol(m[4 + i].str());
    out.counter = m[10].matched ? std::stol(m[10].str()) : -1;
    return out;
}

bool ConfigBackup::IsNewer(const CopyName& a, const CopyName& b)
{
    for (int i = 0; i < 6; ++i)
        if (a.stamp[i] != b.stamp[i])
            return a.stamp[i] > b.stamp[i];
    return a.counter > b.counter;
}

void ConfigBackup::Prune(const wxString& folder, const wxString& set, long keep)
{
    keep = std::max(0L, keep);
    Logger::log(LOG_MESSAGE, wxString::Format("%ld", keep));
    wxArrayString files;
    if (wxFileName::DirExists(folder))
        FileHelper::GetAllFiles(folder, &files, "*.quorcfg", wxDIR_FILES);
    Logger::log(LOG_MESSAGE, wxString::Format("count=%d", int(files.size())));
    struct Entry
    {
        CopyName name;
        wxString path;
    };
    std::vector<Entry> candidates;
    for (const wxString& file : files)
    {
        CopyName name = ParseName(wxFileName(file).GetFullName());
        if (name.valid && !name.startup && name.set == set)
            candidates.push_back({name, file});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Entry& a, const Entry& b) {
        if (IsNewer(a.name, b.name) != IsNewer(b.name, a.name))
            return IsNewer(a.name, b.name);
        return a.path > b.path;
    });
    for (size_t i = size_t(keep); i < candidates.size(); ++i)
        if (!wxRemoveFile(candidates[i].path))
            Logger::log(LOG_ERROR, "ConfigBackup: cannot delete the old backup " + candidates[i].path);
}
