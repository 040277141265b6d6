// Working folders and the user's names for ECUs ("workingdirs.db"): the default working folder, one
// folder per ECU below it named "<name>-<serial>", and the recent-ECU menu table.
#pragma once

#include "common/InstanceScope.h"
#include <wx/arrstr.h>
#include <wx/string.h>

class wxSQLite3Database;

struct RecentECUs
{
    wxString ecu;
    int menuId = -1;
};

class LogDirManager
{
public:
    LogDirManager() = delete;

    static void SetDbPath(const wxString& folder);
    /// The newest default working folder; the first time stores the program's working folder (DirHelper's
    /// DH_WORKDIR_BASE, "<documents>/QUOR_Files" when it has none).
    static wxString GetDefaultWorkDir();
    /// Records the folder and registers it and the current ECU's folder with DirHelper.
    static void SetDefaultWorkDir(const wxString& folder);
    /// ECU texts ("<name>-<serial>") of at most n ECUs, most recently used first; -1 for all.
    static wxArrayString GetRecentECUs(int n);
    static wxArrayString GetECUList();
    static wxString selectedECU();

    static const int RECENT_ECU_COUNT = 10;
    /// Entry `index` of the recent-ECU menu table; an index outside 0..9 gives a detached empty entry.
    static RecentECUs& GetRecentECU(int index);
    /// Ignored (and logged) for an index outside 0..9.
    static void SetRecentECU(int index, const RecentECUs& entry);

    static wxString getNameBySerialNumber(const wxString& serial);
    static wxString getNameBySerialNumber(unsigned serial, const wxString& prefix);
    static void updateSerialNumber(const wxString& serial);
    static void updateSerialNumber(unsigned serial, const wxString& prefix);
    /// Records the ECU (time -1: now) and creates its folder; the name stays as typed in the store,
    /// the folder name is made safe.
    static bool insertSerialNumber(const wxString& serial, const wxString& name, int time);
    static bool insertSerialNumber(unsigned serial, const wxString& name, const wxString& prefix, int time);
    static bool deleteSerialNumber(const wxString& serial);
    static bool deleteSerialNumber(unsigned serial, const wxString& prefix);
    static bool checkForUsedECU();
    /// Names of the existing "<name>-<serial>" folders in the base working folder, sorted.
    static wxArrayString searchForDirectories(unsigned serial, const wxString& prefix);
    static wxString SNToString(unsigned serial, wxString prefix);
    static void dropTables();

    /// The folder of an ECU text below `base` (one safe component).
    static wxString EcuFolder(const wxString& base, const wxString& ecuText);

    /// Fresh static state (no connection, empty texts, empty menu table) for its lifetime.
    class Scope : public InstanceScope<struct LogDirState>
    {
    public:
        Scope();
        ~Scope();
    };

private:
    static void openDB();
    static void checkDb();
    static wxString dbFile();
    static void reportError(const wxString& message);
};
