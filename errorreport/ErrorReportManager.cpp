#include "errorreport/ErrorReportManager.h"

#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

wxIMPLEMENT_ABSTRACT_CLASS(ErrorReportManagerIF, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(ErrorReportManager, ErrorReportManagerIF);

namespace {
const char* const kColumns[] = {"id", "url", "key", "status", "comments", "attachments", "time"};

bool isColumn(const wxString& name)
{
    for (const char* column : kColumns)
        if (name == column)
            return true;
    return false;
}
} // namespace

#define ERRORREPORT_CAUGHT() LOG_HERE("SQlite3Exception catched")

ErrorReportManager::ErrorReportManager() = default;

ErrorReportManager::~ErrorReportManager()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    try
    {
        if (m_db.IsOpen())
            m_db.Close();
    }
    catch (wxSQLite3Exception&)
    {
        ERRORREPORT_CAUGHT();
    }
}

ColumnDescArray ErrorReportManager::Columns()
{
    ColumnDescArray columns;
    columns.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    columns.Add(ColumnDesc("url", "VARCHAR(255)"));
    columns.Add(ColumnDesc("key", "VARCHAR(16)"));
    for (const char* name : {"status", "comments", "attachments", "time"})
        columns.Add(ColumnDesc(name, "INTEGER", wxVariant(0L)));
    return columns;
}

long long ErrorReportManager::TimeToStored(const wxDateTime& time)
{
    if (!time.IsValid())
        return -1;
    const long long ms = time.GetValue().GetValue();
    if (ms < 0)
        return -1;
    const long long seconds = ms / 1000;
    return seconds >= 2147483647LL ? -1 : seconds;
}

void ErrorReportManager::LoadFile(const wxString& fileName)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_db.IsOpen())
        m_db.Close();
    m_db.Open(fileName, wxString(), WXSQLITE_OPEN_READWRITE | WXSQLITE_OPEN_CREATE);
    ColumnDescArrayHash tables;
    tables["reports"] = Columns();
    wxSqliteHelper::DatabaseCheck(m_db, tables, wxString());
}

void ErrorReportManager::AddReport(const wxString& url, const wxDateTime& time, const wxVariant& key)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    try
    {
        wxSQLite3Statement insert =
            m_db.PrepareStatement("insert into reports (url, time, key) values (?, ?, ?);");
        insert.Bind(1, url);
        insert.Bind(2, static_cast<wxLongLong>(TimeToStored(time)));
        insert.Bind(3, key.IsNull() ? wxString() : key.MakeString());
        insert.ExecuteUpdate();
    }
    catch (wxSQLite3Exception&)
    {
        ERRORREPORT_CAUGHT();
    }
}

wxString ErrorReportManager::listQuery(const wxString& sortColumn, bool ascending) const
{
    // The column name ends up in the statement text, so only the table's own columns are taken.
    const wxString column = isColumn(sortColumn) ? sortColumn : wxString("time");
    return "select * from reports order by " + wxSqliteHelper::QuoteIdentifier(column) +
           (ascending ? " asc;" : " desc;");
}

size_t ErrorReportManager::eachRow(const wxString& query,
                                   const std::function<void(wxSQLite3ResultSet&)>& onRow)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    size_t count = 0;
    try
    {
        wxSQLite3ResultSet rows = m_db.ExecuteQuery(query);
        while (rows.NextRow())
        {
            onRow(rows);
            ++count;
        }
    }
    catch (wxSQLite3Exception&)
    {
        ERRORREPORT_CAUGHT();
        return 0;
    }
    return count;
}

size_t ErrorReportManager::GetReportUrlList(wxArrayString& urls)
{
    return eachRow("select * from reports order by time desc;",
                   [&](wxSQLite3ResultSet& row) { urls.Add(wxSqliteHelper::Text(row, "url")); });
}

size_t ErrorReportManager::GetReportList(wxVariantHashArray& list, wxString sortColumn, bool ascending)
{
    return eachRow(listQuery(sortColumn, ascending), [&](wxSQLite3ResultSet& row) {
        wxVariantHash record;
        wxSqliteHelper::SQLLineToVariantHash(row, record);
        list.Add(record);
    });
}

size_t ErrorReportManager::GetReportList(wxVariantHashHash& list, wxString sortColumn, bool ascending)
{
    return eachRow(listQuery(sortColumn, ascending), [&](wxSQLite3ResultSet& row) {
        wxVariantHash record;
        wxSqliteHelper::SQLLineToVariantHash(row, record);
        list[wxSqliteHelper::Text(row, "key")] = record;
    });
}

void ErrorReportManager::updateLocked(int id, const wxVariantHash& values)
{
    wxString sql = "update reports set ";
    wxArrayString texts;
    bool none = true;
    for (const char* column : kColumns)
    {
        auto found = values.find(column);
        if (found == values.end() || wxString(column) == "id")
            continue;
        sql << (none ? "" : ", ") << wxSqliteHelper::QuoteIdentifier(column) << " = ?";
        texts.Add(found->second.IsNull() ? wxString() : found->second.MakeString());
        none = false;
    }
    // A name that is no column of the table makes the statement fail like an empty one.
    for (const auto& entry : values)
        if (!isColumn(entry.first) || entry.first == "id")
            none = true;
    if (none)
        throw wxSQLite3Exception(WXSQLITE_ERROR, "no columns to update");
    sql << " where id = ?;";
    wxSQLite3Statement update = m_db.PrepareStatement(sql);
    for (size_t i = 0; i < texts.size(); ++i)
        update.Bind(static_cast<int>(i + 1), texts[i]);
    update.Bind(static_cast<int>(texts.size() + 1), id);
    update.ExecuteUpdate();
}

void ErrorReportManager::UpdateReport(int id, const wxVariantHash& values)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    try
    {
        updateLocked(id, values);
    }
    catch (wxSQLite3Exception&)
    {
        ERRORREPORT_CAUGHT();
    }
}

void ErrorReportManager::UpdateReports(const Int2wxVariantHashHash& values)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    try
    {
        m_db.Begin();
        for (const auto& entry : values)
            UpdateReport(entry.first, entry.second);
        m_db.Commit();
    }
    catch (wxSQLite3Exception&)
    {
        ERRORREPORT_CAUGHT();
        // A failed commit leaves the transaction open; later operations must not run inside it.
        try
        {
            if (m_db.IsOpen() && !m_db.GetAutoCommit())
                m_db.Rollback();
        }
        catch (wxSQLite3Exception&)
        {
            ERRORREPORT_CAUGHT();
        }
    }
}
