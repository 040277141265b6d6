// The recently opened log and configuration files ("recentfiles.db"), newest first.
#pragma once

#include "common/InstanceScope.h"
#include <wx/arrstr.h>
#include <wx/string.h>

class RecentQuorFiles
{
public:
    RecentQuorFiles() = delete;

    /// Sets the folder of "recentfiles.db", creates or completes its table and loads both lists.
    static void setDbDir(wxString dir);
    /// The log list (or the configuration list); a new count reloads both lists first.
    static wxArrayString& getRecentFiles(bool logs, unsigned count);
    /// Records the file as opened now and keeps the ten newest rows of its kind.
    static void updateFile(const wxString& fileName, bool isLog);
    static void deleteFile(const wxString& fileName, bool isLog);
    static void checkDb();
    static void openDb();
    /// Reloads the log list (bit 0) and the configuration list (bit 1).
    static void refreshList(unsigned char which);

    /// Fresh static state (closed connection, empty folder and lists) for its lifetime.
    class Scope : public InstanceScope<struct RecentFilesState>
    {
    public:
        Scope();
        ~Scope();
    };

private:
    static wxString dbFile();
};
