// Automatic copies of the ECU's configuration as ".quorcfg" files in the "backup" folder of the current
// device folder: one when the ECU connects (named "startup-" + serial number + table set + date and time)
// and one after every burn; only the newest copies are kept.
#pragma once

#include "data/STDataMgr.h"

#include <wx/string.h>

#include <functional>

class FirmwareInfo;

class ConfigBackup : public onBurnListenerIF
{
public:
    /// How many copies the folder keeps, start-up and burn copies together.
    static constexpr size_t KEEP = 20;

    /// `identity` gives the connected firmware's identity (null: none); `stData` is not owned; `tableSet`
    /// gives "-A" or "-B" for the ECU's active table set, empty while it is unknown.
    ConfigBackup(std::function<const FirmwareInfo*()> identity, STDataMgrBase* stData,
                 std::function<wxString()> tableSet = {});

    /// Writes a copy of the ECU's configuration (the device model; the edited one when there is none);
    /// the path written, or empty, with the reason in the program log, when nothing was written.
    wxString createBackup(bool startup);
    void onBurn() override { createBackup(false); }

    /// The folder of the copies: "backup" in the current device folder.
    static wxString BackupFolder();
    /// Deletes the oldest ".quorcfg" files of `folder` (by modification time, then name) beyond `keep`.
    static void Prune(const wxString& folder, size_t keep);

private:
    std::function<const FirmwareInfo*()> m_identity;
    STDataMgrBase* m_stData;
    std::function<wxString()> m_tableSet;
};
