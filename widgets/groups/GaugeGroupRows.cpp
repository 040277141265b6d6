/*
 * Looks groups up by name on m_groups, which stays open from Open until destruction; Duplicate and
 * Remove open the gauges file on a second connection just for their own work. Open must have
 * returned true before the other calls. A lookup by name takes one row, while SaveProperties
 * updates each row of that name. Names and values go in as bound parameters, so quotes in them
 * need no escaping; only the constant FlagColumns are pasted into SQL. The order of that array is
 * repeated in the SELECT lists, the flags arrays and the bind numbers, so these must change
 * together.
 */
#include "widgets/groups/GaugeGroupRows.h"

#include "config/wxSqliteHelper.h"

GaugeGroupRows::~GaugeGroupRows()
{
    // There is no connection to close when Open was not called or returned false.
    if (m_groups.IsOpen())
        m_groups.Close();
}

bool GaugeGroupRows::Open(const wxString& groupsFile)
{
    // With SQLite's default flags, opening a missing path creates an empty database; checking
    // first keeps a wrong path from leaving a new file behind.
    if (!wxSqliteHelper::Exist(groupsFile))
        return false;
    wxSqliteHelper::OpenConnection(m_groups, groupsFile);
    return true;
}

wxArrayString GaugeGroupRows::GroupNames()
{
    wxArrayString names;
    wxSQLite3ResultSet rows = m_groups.ExecuteQuery("SELECT name FROM groups ORDER BY name ASC;");
    while (rows.NextRow())
        names.Add(wxSqliteHelper::Text(rows, 0));
    rows.Finalize();
    return names;
}

wxString GaugeGroupRows::HotkeyOwner(const wxString& hotkey)
{
    wxString owner;
    wxSQLite3Statement statement =
        m_groups.PrepareStatement("SELECT name FROM groups WHERE hotkey=? LIMIT 1;");
    statement.Bind(1, hotkey);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    if (rows.NextRow())
        owner = wxSqliteHelper::Text(rows, 0);
    rows.Finalize();
    return owner;
}

bool GaugeGroupRows::ReadProperties(const wxString& group, Properties& properties)
{
    wxSQLite3Statement statement = m_groups.PrepareStatement(
        "SELECT name, short_name, theme, hotkey, sticked, show_on_startup, show_on_startup_offline_cfg, "
        "show_on_startup_online, floated, dont_use_mincorner FROM groups WHERE name=? LIMIT 1;");
    statement.Bind(1, group);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    // `properties` is written only after a row was found, so on false the caller's values are
    // unchanged.
    if (!rows.NextRow())
    {
        rows.Finalize();
        return false;
    }
    properties.name = wxSqliteHelper::Text(rows, 0);
    properties.shortName = wxSqliteHelper::Text(rows, 1);
    properties.theme = wxSqliteHelper::Text(rows, 2);
    properties.hotkey = wxSqliteHelper::Text(rows, 3);
    // Column 4 is `sticked`, the first of FlagColumns, and column 9 is `dont_use_mincorner`, the
    // last. A NULL reads as 0 and so as false; any other number than 0 is true.
    for (int i = 0; i < 6; ++i)
        properties.flags[i] = rows.GetInt(4 + i, 0) != 0;
    rows.Finalize();
    return true;
}

void GaugeGroupRows::SaveProperties(const wxString& group, const Properties& properties)
{
    // The name appears twice, as the value to set and as the row to find, so renaming a group is
    // part of the same update.
    wxString sql = "UPDATE groups SET name=?, hotkey=?, theme=?, short_name=?";
    for (const char* column : FlagColumns)
        sql << ", " << column << "=?";
    sql << " WHERE name=?;";
    wxSQLite3Statement statement = m_groups.PrepareStatement(sql);
    statement.Bind(1, properties.name);
    statement.Bind(2, properties.hotkey);
    statement.Bind(3, properties.theme);
    statement.Bind(4, properties.shortName);
    for (int i = 0; i < 6; ++i)
        statement.Bind(5 + i, properties.flags[i] ? 1 : 0);
    // Parameters 1 to 4 are the texts and 5 to 10 the six flags, so the old name is number 11. One
    // more flag column would move it to 12.
    statement.Bind(11, group);
    statement.ExecuteUpdate();
}

int64_t GaugeGroupRows::FindId(const wxString& group)
{
    int64_t id = -1;
    wxSQLite3Statement statement = m_groups.PrepareStatement("SELECT id FROM groups WHERE name=? LIMIT 1;");
    statement.Bind(1, group);
    wxSQLite3ResultSet rows = statement.ExecuteQuery();
    // Read as 64 bits, since an id such as 3000000000 would not fit an int.
    if (rows.NextRow())
        id = rows.GetInt64(0).GetValue();
    rows.Finalize();
    return id;
}

int64_t GaugeGroupRows::Duplicate(const wxString& source, const wxString& name, const wxString& gaugesFile)
{
    // Any 64-bit value is a row id, negative ones too: whether the source was found is kept apart.
    int64_t sourceId = -1;
    bool found = false;
    wxString theme;
    // Kept as numbers, not bools, so that the copy gets the stored value itself; only NULL turns
    // into 0.
    int flags[6] = {0, 0, 0, 0, 0, 0};
    {
        wxSQLite3Statement statement =
            m_groups.PrepareStatement("SELECT id, theme, sticked, show_on_startup, "
                                      "show_on_startup_offline_cfg, "
                                      "show_on_startup_online, floated, "
                                      "dont_use_mincorner FROM groups WHERE "
                                      "name=? LIMIT 1;");
        statement.Bind(1, source);
        wxSQLite3ResultSet rows = statement.ExecuteQuery();
        if (rows.NextRow())
        {
            sourceId = rows.GetInt64(0).GetValue();
            found = true;
            theme = wxSqliteHelper::Text(rows, 1);
            for (int i = 0; i < 6; ++i)
                flags[i] = rows.GetInt(2 + i, 0);
        }
        rows.Finalize();
    }
    // The short name and the hotkey are left out: the copy does not take over the source's hotkey,
    // and HotkeyOwner does not find two groups for it because of the copy.
    wxString sql = "INSERT INTO groups (name, theme";
    for (const char* column : FlagColumns)
        sql << ", " << column;
    sql << ") VALUES (?, ?, ?, ?, ?, ?, ?, ?);";
    wxSQLite3Statement insertGroup = m_groups.PrepareStatement(sql);
    insertGroup.Bind(1, name);
    insertGroup.Bind(2, theme);
    for (int i = 0; i < 6; ++i)
        insertGroup.Bind(3 + i, flags[i]);
    insertGroup.ExecuteUpdate();
    // Row ids are 64-bit: a group of a file with high ids must not give its gauges to another.
    const int64_t newId = m_groups.GetLastRowId().GetValue();

    // Without a source the new group keeps an empty theme and zero flags, and the gauges file is
    // not opened.
    if (found)
    {
        wxSQLite3Database gauges;
        wxSqliteHelper::OpenConnection(gauges, gaugesFile);
        wxSQLite3Statement select = gauges.PrepareStatement(
            "SELECT type, name, x, y, width, height, descriptor, theme FROM gauges WHERE group_id=?;");
        select.Bind(1, wxLongLong(sourceId));
        // The rows are read while copies are added to the same table. The copies carry the new
        // group's id, so this query does not match them and the loop ends.
        wxSQLite3ResultSet rows = select.ExecuteQuery();
        wxSQLite3Transaction transaction(&gauges);
        wxSQLite3Statement insert =
            gauges.PrepareStatement("INSERT INTO gauges (type, name, x, y, width, height, descriptor, "
                                    "theme, group_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
        while (rows.NextRow())
        {
            // SQLite takes new bindings only on a statement that was reset after its last run.
            insert.Reset();
            for (int column = 0; column < 8; ++column)
            {
                // NULL stays NULL instead of becoming 0 or an empty text. Result columns count
                // from 0 and parameters from 1: `x` is column 2 and goes to parameter 3, and
                // columns 2 to 5 are the four integers.
                if (rows.IsNull(column))
                    insert.BindNull(column + 1);
                else if (column >= 2 && column <= 5)
                    insert.Bind(column + 1, rows.GetInt(column));
                else
                    insert.Bind(column + 1, wxSqliteHelper::Text(rows, column));
            }
            insert.Bind(9, wxLongLong(newId));
            insert.ExecuteUpdate();
        }
        rows.Finalize();
        insert.Finalize();
        // All the copies or none: a failure above leaves the transaction to roll back.
        transaction.Commit();
        gauges.Close();
    }
    return newId;
}

void GaugeGroupRows::Remove(int64_t id, const wxString& gaugesFile)
{
    wxSQLite3Database gauges;
    wxSqliteHelper::OpenConnection(gauges, gaugesFile);
    // The gauges go first. If this throws, the group row is still there and the removal can be
    // repeated, whereas the other order could leave gauges whose group is gone.
    wxSQLite3Statement deleteGauges = gauges.PrepareStatement("DELETE FROM gauges WHERE group_id=?;");
    deleteGauges.Bind(1, wxLongLong(id));
    deleteGauges.ExecuteUpdate();
    deleteGauges.Finalize();
    gauges.Close();

    wxSQLite3Statement deleteGroup = m_groups.PrepareStatement("DELETE FROM groups WHERE id=?;");
    deleteGroup.Bind(1, wxLongLong(id));
    deleteGroup.ExecuteUpdate();
}
