/*
 * Writes the connected ECU's configuration to a new file in the device folder and then thins out
 * the old copies. Connecting and burning share createBackup, which differs only in the name
 * prefix, and each failure is logged and answered with an empty path. The identity and table set
 * are asked for anew on each call, so a copy describes the ECU connected at that moment.
 */
#include "app/ConfigBackup.h"

#include "data/ConfigFileSaver.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <vector>

ConfigBackup::ConfigBackup(std::function<const FirmwareInfo*()> identity, STDataMgrBase* stData,
                           std::function<wxString()> tableSet)
    : m_identity(std::move(identity)), m_stData(stData), m_tableSet(std::move(tableSet))
{
}

wxString ConfigBackup::BackupFolder()
{
    // Without a device folder the result stays empty, which createBackup takes as a reason to
    // write nothing; a bare "backup" would land in the working directory.
    const wxString device = DirHelper::GetPath(DH_WORKDIR, true);
    return device.empty() ? wxString() : device + "backup";
}

wxString ConfigBackup::createBackup(bool startup)
{
    const FirmwareInfo* info = m_identity ? m_identity() : nullptr;
    STDataModelBase* model =
        m_stData ? (m_stData->m_deviceModel ? m_stData->m_deviceModel : m_stData->m_model) : nullptr;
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
    // The serial number becomes part of a file name, where a slash would be taken as a folder:
    // 12/34 becomes 12_34.
    serial.Replace("/", "_");
    serial.Replace("\\", "_");
    if (serial.empty())
        serial = "UNKNOWN";
    const wxString set = m_tableSet ? m_tableSet() : wxString();
    const wxString path =
        DirHelper::CreateNewFileName((startup ? "startup-" : "") + serial + set + ".quorcfg",
                                     folder + wxFileName::GetPathSeparator(), true, true);
    if (!ConfigFileSaver::WriteTo(path, *info, model))
    {
        Logger::log(LOG_ERROR, "ConfigBackup: the backup could not be written: " + path);
        return wxString();
    }
    // Pruning waits for a successful write, so a failed backup never costs an older copy. The new
    // file counts towards KEEP.
    Prune(folder, KEEP);
    Logger::log(LOG_MESSAGE, "ConfigBackup: written " + path);
    return path;
}

void ConfigBackup::Prune(const wxString& folder, size_t keep)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.quorcfg", wxDIR_FILES);
    if (files.size() <= keep)
        return;
    struct Entry
    {
        wxDateTime modified;
        wxString path;
    };
    std::vector<Entry> entries;
    for (const wxString& file : files)
        entries.push_back({wxFileName(file).GetModificationTime(), file});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.modified.IsValid() && b.modified.IsValid() && a.modified != b.modified)
            return a.modified.IsEarlierThan(b.modified);
        return a.path < b.path;
    });
    // Adding keep to i avoids an unsigned subtraction. With 23 files and keep 20, indexes 0 to 2
    // are deleted, the oldest three. A file that cannot be deleted is logged and the rest still
    // go.
    for (size_t i = 0; i + keep < entries.size(); ++i)
        if (!wxRemoveFile(entries[i].path))
            Logger::log(LOG_ERROR, "ConfigBackup: cannot delete the old backup " + entries[i].path);
}
