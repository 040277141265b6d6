// The files of the hot-keys folder: the exact table of a profile database, the check that a stored file
// name is a bare name of the folder, and the installation of the profiles the widget classes ship with.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxSQLite3Database;

class HotKeyStore
{
public:
    HotKeyStore() = delete;

    /// The statement that creates the bindings table of a profile database.
    static wxString HotKeysTableSql();
    /// Whether a file name read from a hot-key database is a plain name of a file in the folder.
    static bool IsBareFileName(const wxString& name);

    /// Installs, for each registered class missing from the folder's targets, its events database, a
    /// first profile ("default", in use) from the shipped bindings, its target row and profile row. A
    /// folder without "targets.db" and "profiles.db" gets both; one that holds only one of them, or
    /// files that do not read as the folder's databases, is left alone (the managers report it).
    /// Existing files and rows are never rewritten. Safe against other processes doing the same.
    static void Install(const wxString& folder, const wxArrayString& classes);
    /// The hot-keys folder with a trailing separator: the program's, or, where no program folder is set
    /// (tools, tests), a private temporary folder of this process removed at its end.
    static wxString Folder();
    /// The titles of the targets in `folder`'s "targets.db" (read through its "profiles.db", as the
    /// profile manager reads them), by title; false with the database's message when they cannot be read.
    static bool ReadTargetTitles(const wxString& folder, wxArrayString& titles, wxString& error);
    /// Opens the profile database `profile` in `db` (closing what it held) with the events database `events`
    /// attached, for the profile editor; `commands` gets the titles of the events, by title. False, with the
    /// reason in `error` and no command, when the profile cannot be opened, has no bindings table or the
    /// events cannot be read: a damaged or foreign file is refused, never thrown at the editor.
    static bool OpenProfile(wxSQLite3Database& db, const wxString& profile, const wxString& events,
                            wxArrayString& commands, wxString& error);
    /// Install for every registered class, into the program's hot-keys folder.
    static void InstallAll();
    /// Install for one class, skipped when this process installed it into that folder already.
    static void EnsureInstalled(const wxString& folder, const wxString& className);
};
