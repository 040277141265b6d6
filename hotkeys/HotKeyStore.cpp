/*
 * Keeps a folder of SQLite files in step with the hot keys that widget classes ship with, and
 * reads them back. targets.db has one row per installed class and profiles.db ties profile files
 * to those rows by target id; the events and the bindings themselves sit in two further files per
 * class. Install does the writing under a lock between processes: it picks the fresh or the
 * existing folder path, and installClass writes a class's files before the rows that name them, so
 * no row points at a file that failed to be written. The reading functions turn database
 * exceptions into false plus a message. Folder arguments must end with a separator, because file
 * names are appended directly.
 */
#include "hotkeys/HotKeyStore.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"

#include <wx/defs.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Temp files may or may not be there; the framework reports removing a missing one as an error.
void removeIfThere(const wxString& path)
{
    if (wxFileExists(path))
        wxRemoveFile(path);
}

// Holds the folder's install lock for its lifetime: installs of other processes wait, so a reader that
// installs first never sees half a store.
class InstallLock
{
public:
    explicit InstallLock(const wxString& folder)
    {
        // O_CLOEXEC matters because a flock belongs to the open file: a program started meanwhile
        // would inherit the descriptor and keep the lock held after the destructor closes it here.
        m_fd = ::open((folder + ".install.lock").fn_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    // Closing the descriptor releases the lock. The lock file itself stays in the folder, since
    // deleting it could leave two processes holding locks on two different files of the same name.
    ~InstallLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time and end the lock while the other object
    // still counts on it.
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    int m_fd = -1;
};

// The two lists live in separate files, so Install calls this once per database with just one flag
// set.
void declareTables(wxSQLite3Database& db, bool targets, bool profiles)
{
    ColumnDescArrayHash tables;
    if (targets)
    {
        ColumnDescArray& t = tables["targets"];
        // installClass leaves id out of its INSERT and reads the new value back with GetLastRowId,
        // so this column has to stay the integer row key.
        t.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true));
        t.Add(ColumnDesc("title", "TEXT"));
        t.Add(ColumnDesc("class_symbol", "TEXT"));
        t.Add(ColumnDesc("symboltablefile", "TEXT"));
    }
    if (profiles)
    {
        ColumnDescArray& p = tables["profiles"];
        p.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true));
        p.Add(ColumnDesc("target_id", "INTEGER"));
        p.Add(ColumnDesc("title", "TEXT"));
        p.Add(ColumnDesc("filename", "TEXT"));
        p.Add(ColumnDesc("isuse", "INTEGER"));
    }
    wxSqliteHelper::DatabaseCheck(db, tables, wxString());
}

// A file name of the folder not taken yet: base + ".db", else base + "-0.db", "-1.db", ...
wxString freeName(const wxString& folder, const wxString& base)
{
    // With "X_events.db" and "X_events-0.db" present, the result is "X_events-1.db". It is a bare
    // name without the folder, as the database rows store it. The name is only found, not
    // reserved; the install lock keeps other installers from taking it in between.
    if (!wxFileExists(folder + base + ".db"))
        return base + ".db";
    for (int n = 0;; ++n)
        if (!wxFileExists(folder + wxString::Format("%s-%i.db", base, n)))
            return wxString::Format("%s-%i.db", base, n);
}

// Builds a database beside its final name and renames it there once complete and closed.
template <typename Fill> bool writeNewDatabase(const wxString& path, Fill fill)
{
    // The temporary file is in the same folder so that the rename stays within one file system and
    // happens in one step. The process id keeps the names of different processes apart.
    const wxString temp = path + wxString::Format(".tmp%d", int(::getpid()));
    // A process that ended early may have left a file under the same id; its tables must not mix
    // with the new ones.
    removeIfThere(temp);
    {
        wxSQLite3Database db;
        wxSqliteHelper::Open(db, temp);
        // One transaction around the whole fill spares SQLite a separate commit for each inserted
        // row.
        db.Begin();
        fill(db);
        db.Commit();
        db.Close();
    }
    // rename replaces a file already at the target without asking, so callers get the path from
    // freeName first.
    if (::rename(temp.fn_str(), path.fn_str()) != 0)
    {
        removeIfThere(temp);
        return false;
    }
    return true;
}

// Order matters: events file, profile file, target row, profile row. Each step uses a name or id
// produced by an earlier one. The caller has already checked that the class has bindings and no
// target row.
void installClass(const wxString& folder, const wxString& className, wxSQLite3Database& targets,
                  wxSQLite3Database& profiles)
{
    const std::vector<HotKeyBinding> shipped = wxHotKeyManager::DefaultBindings(className);
    // One event per symbol, numbered in the order the class lists them; its first title names it.
    std::vector<std::pair<wxString, wxString>> events;
    // Ids are position plus one, which leaves 0 free to mean that the symbol is not listed yet.
    // The profile rows below use the same function, so both files agree on the numbers.
    auto eventId = [&events](const wxString& symbol) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].first == symbol)
                return int(i + 1);
        return 0;
    };
    // Bindings for symbols A, B, A give the events A = 1 and B = 2. The third adds no event, but
    // still gets its own key row in the profile, pointing at event 1.
    for (const HotKeyBinding& b : shipped)
        if (!eventId(b.symbol))
            events.emplace_back(b.symbol, TextChars::fromUtf8(b.title));

    const wxString eventsName = freeName(folder, className + "_events");
    const bool eventsMade = writeNewDatabase(folder + eventsName, [&](wxSQLite3Database& db) {
        ColumnDescArrayHash tables;
        ColumnDescArray& e = tables["hotkeyevent"];
        e.Add(ColumnDesc("event_id", "INTEGER", wxNullVariant, true));
        e.Add(ColumnDesc("symbol", "TEXT"));
        e.Add(ColumnDesc("title", "TEXT"));
        wxSqliteHelper::DatabaseCheck(db, tables, wxString());
        // No columns are named, so the values follow the order in which the columns are declared
        // above.
        wxSQLite3Statement insert = db.PrepareStatement("INSERT INTO hotkeyevent VALUES (?, ?, ?)");
        for (size_t i = 0; i < events.size(); ++i)
        {
            insert.Bind(1, int(i + 1));
            insert.Bind(2, events[i].first);
            insert.Bind(3, events[i].second);
            insert.ExecuteUpdate();
            // A statement that has run must be reset before SQLite accepts new bindings for the
            // next row.
            insert.Reset();
        }
    });
    const wxString profileName = freeName(folder, className + "_default");
    // The profile is not attempted when the events file failed, as its rows would refer to events
    // that exist nowhere.
    const bool profileMade =
        eventsMade && writeNewDatabase(folder + profileName, [&](wxSQLite3Database& db) {
            db.ExecuteUpdate(HotKeyStore::HotKeysTableSql());
            wxSQLite3Statement insert =
                db.PrepareStatement("INSERT INTO hotkeys (event_id, keystring) VALUES (?, ?)");
            for (const HotKeyBinding& b : shipped)
            {
                // The event is still in the events file, so a command shipped without a key
                // remains listed and simply has no binding.
                if (b.keyCode == 0)
                    continue;
                // Text returns nothing for a modifier key, because such a key has no name. Its
                // stored form is the modifier text alone: WXK_SHIFT with the SHIFT flag becomes
                // "Shift+".
                const bool modifierKey =
                    b.keyCode == WXK_SHIFT || b.keyCode == WXK_CONTROL || b.keyCode == WXK_ALT;
                const wxString key = modifierKey ? wxKeyBind::KeyModifierToString(b.modifiers)
                                                 : wxKeyBind::Text(b.modifiers, b.keyCode);
                // Reached for a key code without a name, or for a modifier key shipped with no
                // modifier flag.
                if (key.empty())
                    continue;
                insert.Bind(1, eventId(b.symbol));
                insert.Bind(2, key);
                insert.ExecuteUpdate();
                insert.Reset();
            }
        });
    // Returning before the inserts leaves the class without a target row, so a later Install finds
    // it missing and tries again.
    if (!profileMade)
    {
        Logger::logf(0, "HotKeyStore: could not write the hot-key files of %s in %s", className, folder);
        return;
    }
    wxSQLite3Statement target = targets.PrepareStatement(
        "INSERT INTO targets (title, class_symbol, symboltablefile) VALUES (?, ?, ?)");
    target.Bind(1, wxHotKeyManager::DefaultTitle(className));
    target.Bind(2, className);
    target.Bind(3, eventsName);
    target.ExecuteUpdate();
    // Must be read before anything else is inserted through this connection; it becomes the
    // profile row's target_id.
    const wxLongLong targetId = targets.GetLastRowId();
    wxSQLite3Statement profile = profiles.PrepareStatement(
        "INSERT INTO profiles (target_id, title, filename, isuse) VALUES (?, 'default', ?, 1)");
    profile.Bind(1, wxLongLong(targetId));
    profile.Bind(2, profileName);
    profile.ExecuteUpdate();
}

// count(*) yields one row even for an empty table, so the scalar query has a value to return in
// every case. The comparison is by class symbol, not by the displayed title.
bool hasTarget(wxSQLite3Database& targets, const wxString& className)
{
    wxSQLite3Statement query =
        targets.PrepareStatement("SELECT count(*) FROM targets WHERE class_symbol = ?");
    query.Bind(1, className);
    return query.ExecuteScalar() > 0;
}

} // namespace

wxString HotKeyStore::HotKeysTableSql()
{
    // Writers name just event_id and keystring; SQLite fills in id. IF NOT EXISTS lets the
    // statement run on a file that already has the table.
    return "CREATE TABLE IF NOT EXISTS [hotkeys] ([id] INTEGER  NOT NULL PRIMARY KEY "
           "AUTOINCREMENT,[event_id] "
           "INTEGER  NULL,[keystring] VARCHAR(64)  NULL);";
}

bool HotKeyStore::IsBareFileName(const wxString& name)
{
    // "a.db" passes, while "sub/a.db", "..\a.db" and ".." do not. Both kinds of slash are refused
    // on every platform. Only the text is tested, not whether the file exists.
    return !name.empty() && name != "." && name != ".." && !name.Contains("/") && !name.Contains("\\");
}

void HotKeyStore::Install(const wxString& folder, const wxArrayString& classes)
{
    if (classes.empty())
        return;
    // The folder has to exist before the lock, whose file is created inside it.
    if (!wxDirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Taken before the existence tests, so that their answers still hold against other installers
    // when the files are written.
    InstallLock lock(folder);
    const wxString targetsFile = folder + "targets.db";
    const wxString profilesFile = folder + "profiles.db";
    const bool haveTargets = wxFileExists(targetsFile);
    const bool haveProfiles = wxFileExists(profilesFile);
    if (haveTargets != haveProfiles)
        return;
    try
    {
        if (!haveTargets)
        {
            // A fresh folder: both lists are built aside and put in place together, profiles last.
            const wxString tempTargets = targetsFile + wxString::Format(".tmp%d", int(::getpid()));
            const wxString tempProfiles = profilesFile + wxString::Format(".tmp%d", int(::getpid()));
            removeIfThere(tempTargets);
            removeIfThere(tempProfiles);
            {
                // The inner scope and the explicit Close end both connections before their files
                // are renamed.
                wxSQLite3Database targets, profiles;
                wxSqliteHelper::Open(targets, tempTargets);
                wxSqliteHelper::Open(profiles, tempProfiles);
                declareTables(targets, true, false);
                declareTables(profiles, false, true);
                // Even in this new list hasTarget is useful: it skips a class that is named twice
                // in the argument.
                for (const wxString& name : classes)
                    if (!wxHotKeyManager::DefaultBindings(name).empty() && !hasTarget(targets, name))
                        installClass(folder, name, targets, profiles);
                targets.Close();
                profiles.Close();
            }
            // profiles.db appears last, so a process that sees it can expect targets.db too;
            // EnsureInstalled tests for that file. A failed first rename skips the second.
            if (::rename(tempTargets.fn_str(), targetsFile.fn_str()) != 0 ||
                ::rename(tempProfiles.fn_str(), profilesFile.fn_str()) != 0)
                Logger::logf(0, "HotKeyStore: could not install the hot-key lists in %s", folder);
            // After successful renames these names are gone and nothing happens; after a failure
            // this clears what is left.
            removeIfThere(tempTargets);
            removeIfThere(tempProfiles);
            return;
        }
        // The user's lists: only targets they lack are added, nothing of theirs is touched. Files that are
        // no databases of ours throw here and stay as they are.
        wxSQLite3Database targets, profiles;
        // Without the create flag SQLite opens only a file that exists, rather than making an
        // empty one.
        wxSqliteHelper::Open(targets, targetsFile, WXSQLITE_OPEN_READWRITE);
        wxSqliteHelper::Open(profiles, profilesFile, WXSQLITE_OPEN_READWRITE);
        // The install lock binds only installers. Other connections may hold a database lock for a
        // moment, and the timeout waits for them instead of failing at once.
        targets.SetBusyTimeout(wxSqliteHelper::BUSY_TIMEOUT_MS);
        profiles.SetBusyTimeout(wxSqliteHelper::BUSY_TIMEOUT_MS);
        if (!targets.TableExists("targets") || !profiles.TableExists("profiles"))
            return;
        for (const wxString& name : classes)
            if (!wxHotKeyManager::DefaultBindings(name).empty() && !hasTarget(targets, name))
                installClass(folder, name, targets, profiles);
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::logf(0, "HotKeyStore: the hot-key lists of %s are not readable: %s", folder, e.GetMessage());
    }
}

namespace {
// Owns a temporary folder and deletes it with its contents on destruction. An empty path means
// that none was made, and nothing is removed.
struct PrivateFolder
{
    wxString path;
    ~PrivateFolder()
    {
        if (!path.empty())
            wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    }
};
} // namespace

bool HotKeyStore::ReadTargetTitles(const wxString& folder, wxArrayString& titles, wxString& error)
{
    titles.clear();
    try
    {
        wxSQLite3Database db;
        wxSqliteHelper::OpenConnection(db, folder + "profiles.db");
        wxSqliteHelper::AttachDB(&db, "targetdb", folder + "targets.db");
        // The targets table is in the attached file; SQLite looks an unqualified name up in the
        // main database first and then in the attached ones.
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from targets order by title asc;");
        while (rows.NextRow())
            titles.Add(wxSqliteHelper::Text(rows, "title", wxString()));
    }
    catch (wxSQLite3Exception& e)
    {
        // Drops titles read before the failure, so the caller gets a complete list or an empty
        // one.
        titles.clear();
        error = e.GetMessage();
        return false;
    }
    return true;
}

bool HotKeyStore::OpenProfile(wxSQLite3Database& db, const wxString& profile, const wxString& events,
                              wxArrayString& commands, wxString& error)
{
    commands.clear();
    try
    {
        if (db.IsOpen())
            db.Close();
        wxSqliteHelper::OpenConnection(db, profile);
        wxSqliteHelper::AttachDB(&db, "eventsdb", events);
        if (!db.TableExists("hotkeys"))
        {
            // db stays open on the refused file here; the next call closes it before opening
            // another.
            error = "tables not exists";
            return false;
        }
        wxSQLite3ResultSet rows = db.ExecuteQuery("select title from hotkeyevent order by title asc;");
        while (rows.NextRow())
            commands.Add(wxSqliteHelper::Text(rows, 0, wxString()));
        // Ends the query so that the connection goes back to the caller with no read pending on
        // it.
        rows.Finalize();
    }
    catch (wxSQLite3Exception& e)
    {
        commands.clear();
        error = "sqllite exception msg=" + e.GetMessage();
        return false;
    }
    return true;
}

wxString HotKeyStore::Folder()
{
    if (!DirHelper::GetPath(DH_HOTKEYS, false).empty())
        return DirHelper::GetPath(DH_HOTKEYS, true);
    // Static, so every call in the process gets the same folder, and its destructor runs at normal
    // program exit.
    static PrivateFolder own;
    if (own.path.empty())
    {
        // mkdtemp writes the chosen name over the X characters, hence a writable array instead of
        // a string literal.
        char pattern[] = "/tmp/quor-hotkeys-XXXXXX";
        if (::mkdtemp(pattern))
            own.path = pattern;
    }
    return own.path + wxFileName::GetPathSeparator();
}

void HotKeyStore::InstallAll()
{
    Install(Folder(), wxHotKeyManager::RegisteredClasses());
}

void HotKeyStore::EnsureInstalled(const wxString& folder, const wxString& className)
{
    static std::set<wxString> done;
    // The line break keeps folder and class apart, so two different pairs do not join into one
    // key.
    const wxString key = folder + "\n" + className;
    // The remembered key alone is not enough: if the folder was emptied since, the missing
    // profiles.db leads to a new install.
    if (done.count(key) && wxFileExists(folder + "profiles.db"))
        return;
    wxArrayString one;
    one.Add(className);
    Install(folder, one);
    done.insert(key);
}
