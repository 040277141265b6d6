/*
 * Keeps the custom-value records in two static arrays that run in step: the same position in
 * m_descriptors and m_indices means the same record. Init checks the table, opens the connection
 * and loads the rows; the look-ups then work from memory alone. Saving and removing change the
 * database first and the arrays only after it reported a changed row, so a failed write leaves
 * both as they were. Database exceptions end here as log entries, and callers see false or the
 * default record.
 */
#include "widgets/multi/CustomValueSettingsSQL.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_OBJARRAY(CustomValueDescrA);

// Carries its own quotation marks, because CustomValueText::parse refuses a text without them. The
// line break inside is a real newline, which the parser takes as an ordinary character.
const wxString CustomValueDescr::DefaultGaugeText = "\"Please config the\ngauge\"";

CustomValueDescr::CustomValueDescr() : m_title("Dummy"), m_gaugeText(DefaultGaugeText) {}

CustomValueDescr::CustomValueDescr(const wxString& id, const wxString& title, const wxString& gaugeText)
    : m_id(id), m_title(title), m_gaugeText(gaugeText)
{
}

CustomValueDescrA CustomValueSettingsSQL::m_descriptors;
wxArrayString CustomValueSettingsSQL::m_indices;
bool CustomValueSettingsSQL::m_init = false;
wxString CustomValueSettingsSQL::m_dbName;
wxSQLite3Database CustomValueSettingsSQL::m_db;

namespace {
// A NULL column reads as an empty string, so a row without a title or gauge text still loads.
wxString textOf(wxSQLite3ResultSet& rows, const char* column)
{
    return rows.IsNull(column) ? wxString() : wxSqliteHelper::Text(rows, column);
}
} // namespace

void CustomValueSettingsSQL::Init()
{
    if (m_init)
        return;
    m_dbName = DirHelper::GetPath(DH_CONFIG, true) + "customvaluegauge.db";
    try
    {
        // Runs before the connection is opened, so the table exists by the time the rows are read.
        // Its exception lands in the same handler as a failed open.
        checkDB();
        wxSqliteHelper::OpenConnection(m_db, m_dbName);
    }
    catch (const wxSQLite3Exception& e)
    {
        // A damaged, locked or unwritable file: the gauges show the default record; saves fail visibly.
        Logger::log(LOG_ERROR, "[ERR] CustomValueSettingsSQL::Init - " + m_dbName + ": " + e.GetMessage());
        // After a failure the connection must be closed, since IsOpen is what saveDescriptor and
        // removeDescriptor test before they write.
        if (m_db.IsOpen())
            m_db.Close();
        // Set on failure too: later calls return at once instead of trying and logging again,
        // until Reset clears the flag.
        m_init = true;
        return;
    }
    getDescriptorsFromSQL();
    m_init = true;
}

void CustomValueSettingsSQL::Reset()
{
    if (m_db.IsOpen())
        m_db.Close();
    m_descriptors.Clear();
    m_indices.Clear();
    m_init = false;
}

void CustomValueSettingsSQL::checkDB()
{
    ColumnDescArrayHash tables;
    ColumnDescArray columns;
    columns.Add(ColumnDesc("id", "VARCHAR(64)", wxNullVariant, true));
    columns.Add(ColumnDesc("title", "VARCHAR(64)"));
    columns.Add(ColumnDesc("gaugetext", "TEXT"));
    tables["customvalues"] = columns;
    // Turns the false result into an exception, so Init has a single failure path.
    if (!wxSqliteHelper::DatabaseCheck(m_dbName, tables, wxString()))
        throw wxSQLite3Exception(WXSQLITE_ERROR, "the table customvalues cannot be made");
}

void CustomValueSettingsSQL::getDescriptorsFromSQL()
{
    try
    {
        // Sorted by id only at loading; saveDescriptor appends new records at the end of the
        // arrays.
        wxSQLite3ResultSet rows = m_db.ExecuteQuery("SELECT * FROM customvalues ORDER BY id ASC");
        while (rows.NextRow())
        {
            const wxString id = textOf(rows, "id");
            // An empty id can be neither looked up nor saved, so such a row is left out of both
            // arrays.
            if (id.empty())
                continue;
            m_descriptors.Add(CustomValueDescr(id, textOf(rows, "title"), textOf(rows, "gaugetext")));
            m_indices.Add(id);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE,
                    "[ERR] CustomValueSettingsSQL::getDescriptorsFromSQL() error: " + e.GetMessage());
    }
}

bool CustomValueSettingsSQL::saveDescriptor(const wxString& id, const wxString& title,
                                            const wxString& gaugeText)
{
    if (id.empty() || !m_db.IsOpen())
        return false;
    // The comparison is case-sensitive: "Rpm" and "rpm" are two records. The position found
    // decides between INSERT and UPDATE.
    const int position = m_indices.Index(id, true);
    try
    {
        if (position == wxNOT_FOUND)
        {
            wxSQLite3Statement insert =
                m_db.PrepareStatement("INSERT INTO customvalues (id, title, gaugetext) VALUES (?, ?, ?)");
            insert.Bind(1, id);
            insert.Bind(2, title);
            insert.Bind(3, gaugeText);
            // Nothing inserted means the arrays stay untouched.
            if (insert.ExecuteUpdate() < 1)
                return false;
            m_descriptors.Add(CustomValueDescr(id, title, gaugeText));
            m_indices.Add(id);
            return true;
        }
        wxSQLite3Statement update =
            m_db.PrepareStatement("UPDATE customvalues SET title = ?, gaugetext = ? WHERE id = ?");
        update.Bind(1, title);
        update.Bind(2, gaugeText);
        update.Bind(3, id);
        // No row changed, for example because the id is no longer in the file; the record in
        // memory keeps its old texts.
        if (update.ExecuteUpdate() < 1)
            return false;
        m_descriptors[position].m_title = title;
        m_descriptors[position].m_gaugeText = gaugeText;
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE, wxString("[ERR] CustomValueSettingsSQL::saveDescriptor - Could not ") +
                                     (position == wxNOT_FOUND ? "add" : "modify") +
                                     " descriptor: " + e.GetMessage());
        return false;
    }
}

bool CustomValueSettingsSQL::removeDescriptor(const wxString& id)
{
    // Taken before the delete, because the same position removes the entry from both arrays
    // afterwards.
    const int position = getDescrPosition(id);
    if (position < 0 || !m_db.IsOpen())
        return false;
    try
    {
        wxSQLite3Statement remove = m_db.PrepareStatement("DELETE FROM customvalues WHERE id = ?");
        remove.Bind(1, id);
        if (remove.ExecuteUpdate() < 1)
            return false;
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE,
                    "[ERR] CustomValueSettingsSQL::removeDescriptor - Could not delete descriptor: " +
                        e.GetMessage());
        return false;
    }
    // Both removals belong together: with only one of them, every later id would point to its
    // neighbour's record. Positions obtained earlier are stale from here on.
    m_indices.RemoveAt(position);
    m_descriptors.RemoveAt(position);
    // The record is gone; a file that cannot be compacted now is only logged.
    try
    {
        m_db.ExecuteUpdate("VACUUM");
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_MESSAGE,
                    "CustomValueSettingsSQL::removeDescriptor - VACUUM failed: " + e.GetMessage());
    }
    return true;
}

CustomValueDescr CustomValueSettingsSQL::findDescriptorById(const wxString& id)
{
    const int position = getDescrPosition(id);
    // The default record has an empty id and the title "Dummy", so a caller can tell it from a
    // stored one by the id.
    return position < 0 ? CustomValueDescr() : m_descriptors[position];
}

int CustomValueSettingsSQL::getDescrPosition(const wxString& id)
{
    if (id.empty())
        return -1;
    return m_indices.Index(id, true);
}
