// Automatic copies of the ECU's configuration as ".quorcfg" files in the "backup" folder of the current
// device folder: one when the ECU connects ("startup-" + serial number + configuration set + date and time)
// and one after every burn; the oldest burn copies of the active set beyond the preferred number are removed.
#pragma once

#include "data/STDataMgr.h"

#include <wx/string.h>

#include <functional>

class FirmwareInfo;

class ConfigBackup : public onBurnListenerIF
{
public:
    /// Burn copies of one set kept when "/general/maxbackuped" is not set.
    static constexpr long DEFAULT_KEEP = 20;

    /// `identity` gives the connected firmware's identity (null: none); `stData` is not owned; `tableSet`
    /// gives "-A" or "-B" for the ECU's active configuration set, empty while it is unknown.
    ConfigBackup(std::function<const FirmwareInfo*()> identity, STDataMgrBase* stData,
                 std::function<wxString()> tableSet = {});

    /// Writes a copy of the configuration in memory (the edited copy) unless "/general/backuponburn" is 0,
    /// then prunes; the path written, or empty, with the reason in the program log, when nothing was written.
    wxString createBackup(bool startup);
    void onBurn() override { createBackup(false); }

    /// The folder of the copies: "backup" in the current device folder.
    static wxString BackupFolder();

    /// What a copy's file name tells, read from its end:
    /// [startup-]serial[-A|-B]-Y.MM.DD-hh.mm.ss[-N].quorcfg.
    struct CopyName
    {
        bool valid = false;
        bool startup = false;
        wxString serial;
        wxString set;       ///< "-A", "-B" or empty
        long stamp[6] = {}; ///< year, month, day, hour, minute, second
        long counter = -1;  ///< -1 without a counter: the first copy of its second
    };
    static CopyName ParseName(const wxString& name);
    /// True when `a` was written after `b` (date, time, then counter).
    static bool IsNewer(const CopyName& a, const CopyName& b);

    /// Removes the oldest burn copies of `set` in `folder` beyond `keep` (negative counts as 0); start-up
    /// copies, copies of other sets and files of other names stay.
    static void Prune(const wxString& folder, const wxString& set, long keep);

private:
    std::function<const FirmwareInfo*()> m_identity;
    STDataMgrBase* m_stData;
    std::function<wxString()> m_tableSet;
};
