/*
 * Keeps one row per dialog name in an SQLite table and turns it back into a usable position and
 * size. OpenDB() must succeed first: it sets m_open, and without that flag saves and loads return
 * false at once. SaveLayout() updates or inserts the row, and LoadLayout() passes what it read
 * through KeepReachable() before handing it out. Database exceptions end inside these methods as a
 * false result, and m_reported limits the log to one entry for the object's lifetime.
 */
#include "dialogs/core/DialogsLayoutManager.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/SizerHelper.h"
#include "config/wxSqliteHelper.h"

#include <wx/filename.h>

const char* const DialogsLayoutManager::CreateStatement =
    "CREATE TABLE [layout] ([name] VARCHAR(128) UNIQUE NULL,[xpos] INTEGER NULL,[ypos] INTEGER NULL,"
    "[width] INTEGER  NULL,[height] INTEGER NULL, [maximized] INTEGER(1)  NULL);";

namespace {
// A store held by another process is not worth freezing the windows for: placement falls back to the
// default after this wait.
const int LayoutBusyTimeoutMs = 1000;
} // namespace

DialogsLayoutManager::~DialogsLayoutManager()
{
    // An exception leaving a destructor would end the program, so a failing close is only logged.
    try
    {
        if (m_db.IsOpen())
            m_db.Close();
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("closing", e.GetMessage());
    }
}

void DialogsLayoutManager::reportOnce(const wxString& what, const wxString& error)
{
    // The flag is shared by opening, reading, writing and closing and is not reset, so after a
    // failed read a later failed write stays silent.
    if (m_reported)
        return;
    m_reported = true;
    Logger::log(LOG_ERROR,
                wxString::Format("Dialog layouts (%s) %s: %s; dialogs open at their default places.",
                                 m_fileName, what, error));
}

bool DialogsLayoutManager::OpenDB(const wxString& fileName)
{
    m_fileName = fileName.empty() ? DirHelper::GetPath(DH_CONFIG, true) + "dialogLayout.db" : fileName;
    try
    {
        if (m_db.IsOpen())
            m_db.Close();
        // Cleared before the new file is tried, so a failed reopening does not leave the store
        // marked as usable.
        m_open = false;
        wxSqliteHelper::Open(m_db, m_fileName);
        m_db.SetBusyTimeout(LayoutBusyTimeoutMs);
        if (!m_db.TableExists("layout"))
            m_db.ExecuteUpdate(CreateStatement);
        // A layout table that already exists may lack this column, which both saving and loading
        // name.
        wxSqliteHelper::ColumnExists(&m_db, "layout", "maximized", true, "INTEGER(1)");
        m_open = true;
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("cannot be opened", e.GetMessage());
        try
        {
            if (m_db.IsOpen())
                m_db.Close();
        }
        catch (const wxSQLite3Exception&)
        {
        }
    }
    return m_open;
}

bool DialogsLayoutManager::SaveLayout(const wxString& name, int x, int y, int width, int height,
                                      bool maximized)
{
    if (!m_open)
        return false;
    try
    {
        wxSQLite3Statement query = m_db.PrepareStatement("select xpos from layout where name=?;");
        query.Bind(1, name);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        const bool exists = rows.NextRow();
        // The answer is already in `exists`, so the read is ended before the write statement is
        // prepared.
        rows.Finalize();

        wxSQLite3Statement write;
        if (maximized)
        {
            // Position and size are left out on purpose. A first save while maximized leaves them
            // NULL; LoadLayout() then reads zeros, and KeepReachable() turns them into a 200 by
            // 100 window at (0, 0).
            write = m_db.PrepareStatement(exists ? "update layout set maximized=1 where name=?;"
                                                 : "insert into layout (name,maximized) values (?,1)");
            write.Bind(1, name);
        }
        else if (exists)
        {
            write = m_db.PrepareStatement(
                "update layout set xpos=?, ypos=?, width=?, height=?, maximized=0 where name=?;");
            write.Bind(1, x);
            write.Bind(2, y);
            write.Bind(3, width);
            write.Bind(4, height);
            write.Bind(5, name);
        }
        else
        {
            write = m_db.PrepareStatement(
                "insert into layout (name,xpos,ypos,width,height,maximized) values (?,?,?,?,?,0)");
            write.Bind(1, name);
            write.Bind(2, x);
            write.Bind(3, y);
            write.Bind(4, width);
            write.Bind(5, height);
        }
        return write.ExecuteUpdate() > 0;
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("cannot be written", e.GetMessage());
        return false;
    }
}

bool DialogsLayoutManager::LoadLayout(const wxString& name, wxPoint& position, wxSize& size, bool& maximized,
                                      wxSize display)
{
    if (!m_open)
        return false;
    // The row is read into locals, so an exception halfway cannot leave the caller with a mixture
    // of old and new values.
    wxPoint pos;
    wxSize extent;
    bool max = false;
    try
    {
        wxSQLite3Statement query = m_db.PrepareStatement("select * from layout where name=?;");
        query.Bind(1, name);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        if (!rows.NextRow())
            return false;
        pos = wxPoint(rows.GetInt("xpos", 0), rows.GetInt("ypos", 0));
        extent = wxSize(rows.GetInt("width", 0), rows.GetInt("height", 0));
        max = rows.GetInt("maximized", 0) != 0;
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("cannot be read", e.GetMessage());
        return false;
    }
    // wxDefaultSize is (-1, -1); taken as a real display it would make KeepReachable() replace
    // every position and size.
    if (display == wxDefaultSize)
        display = DisplayHelper::GetDisplaySize();
    KeepReachable(pos, extent, display);
    position = pos;
    size = extent;
    maximized = max;
    return true;
}

void DialogsLayoutManager::KeepReachable(wxPoint& position, wxSize& size, const wxSize& display)
{
    // Each coordinate is judged by itself. On a 1920 by 1080 display the position (1920, 500)
    // becomes (10, 500), while x = 1919 is kept.
    if (position.x >= display.x)
        position.x = 10;
    if (position.y >= display.y)
        position.y = 10;
    if (position.x < 0)
        position.x = 10;
    if (position.y < 0)
        position.y = 10;
    // The limits themselves are accepted: on a display 1920 wide, widths of 100 and 1920 stay, and
    // 99 or 1921 becomes 200.
    if (size.x > display.x || size.x < 100)
        size.x = 200;
    if (size.y > display.y || size.y < 50)
        size.y = 100;
}
