/*
 * Reads and edits the two tables of the layout file, one short-lived SQLite connection per call.
 * Each read or write opens the database, runs its statements with outside values bound as
 * parameters, and closes the connection when the local object goes out of scope. The object itself
 * holds just the file name, so each read sees what is in the file at that moment. SQLite errors
 * are not caught here and reach the caller.
 */
#include "config/LayoutStore.h"

#include "config/wxSqliteHelper.h"

#include <wx/wxsqlite3.h>

namespace {
// Read and write without the create flag: these flags do not ask SQLite to make a missing file.
void open(wxSQLite3Database& db, const wxString& file)
{
    wxSqliteHelper::Open(db, file, WXSQLITE_OPEN_READWRITE);
}
} // namespace

bool LayoutStore::IsUsable() const
{
    // Opening would make an empty database of a missing file.
    if (!wxSqliteHelper::Exist(m_file))
        return false;
    wxArrayString tables;
    tables.Add("items");
    tables.Add("toolbars");
    return wxSqliteHelper::TablesCheck(tables, m_file);
}

std::vector<LayoutStore::ToolBar> LayoutStore::ReadToolBars() const
{
    // Declared before the result sets and statements, so it is destroyed after them.
    wxSQLite3Database db;
    open(db, m_file);
    std::vector<ToolBar> bars;
    wxSQLite3ResultSet rows = db.ExecuteQuery("select * from toolbars order by id asc;");
    while (rows.NextRow())
    {
        ToolBar bar;
        // The second argument of GetInt is the value used for a NULL column, so a row with gaps
        // yields zeros, and a NULL isHorizontal means vertical.
        bar.id = rows.GetInt("id", 0);
        bar.name = wxSqliteHelper::Text(rows, "name", "");
        bar.horizontal = rows.GetInt("isHorizontal", 0) != 0;
        bar.flagSize = rows.GetInt("FlagSize", 0);
        bar.iconWidth = rows.GetInt("IconWidth", 0);
        bar.iconHeight = rows.GetInt("IconHeight", 0);
        // Runs once per toolbar on the same connection, while the outer result set is still being
        // read. It sets no order, so the items come as SQLite returns them.
        wxSQLite3Statement query = db.PrepareStatement("select * from items where toolbar_id=?;");
        query.Bind(1, bar.id);
        wxSQLite3ResultSet items = query.ExecuteQuery();
        while (items.NextRow())
        {
            Item item;
            item.type = wxSqliteHelper::Text(items, "type", "");
            item.name = wxSqliteHelper::Text(items, "name", "");
            item.param = wxSqliteHelper::Text(items, "param1", "");
            item.size = items.GetInt("size", 0);
            item.id = items.GetInt("id", 0);
            bar.items.push_back(item);
        }
        bars.push_back(bar);
    }
    return bars;
}

int LayoutStore::AddItem(int toolBarId, const wxString& name, const wxString& param,
                         const wxString& type) const
{
    wxSQLite3Database db;
    open(db, m_file);
    wxSQLite3Statement statement = db.PrepareStatement(
        "insert into items (type, name, param1, size, toolbar_id) values (?, ?, ?, 0, ?);");
    statement.Bind(1, type);
    statement.Bind(2, name);
    statement.Bind(3, param);
    statement.Bind(4, toolBarId);
    statement.ExecuteUpdate();
    // SQLite keeps the last row id per connection, so it has to be read from this `db` before the
    // method returns.
    return static_cast<int>(db.GetLastRowId().GetValue());
}

void LayoutStore::SetItemName(int itemId, const wxString& name) const
{
    setItemText("update items set name=? where id=?;", itemId, name);
}

void LayoutStore::SetItemParam(int itemId, const wxString& param) const
{
    setItemText("update items set param1=? where id=?;", itemId, param);
}

// A column name cannot be bound as a parameter, so the callers pass whole statements. Their
// placeholders must keep the order text, id. An id without a row changes nothing and raises no
// error.
void LayoutStore::setItemText(const char* update, int itemId, const wxString& text) const
{
    wxSQLite3Database db;
    open(db, m_file);
    wxSQLite3Statement statement = db.PrepareStatement(update);
    statement.Bind(1, text);
    statement.Bind(2, itemId);
    statement.ExecuteUpdate();
}

void LayoutStore::RemoveItem(int itemId) const
{
    wxSQLite3Database db;
    open(db, m_file);
    wxSQLite3Statement statement = db.PrepareStatement("delete from items where id=?;");
    statement.Bind(1, itemId);
    statement.ExecuteUpdate();
}
