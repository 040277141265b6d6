#include "widgets/groups/DefaultGaugesDb.h"

#include "common/QuorException.h"
#include "config/wxSqliteHelper.h"
#include "parsers/MTConfigData.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

const char* const DefaultGaugesDb::GAUGES_FILE = "gauges-1024x768.db";
const char* const DefaultGaugesDb::GROUPS_FILE = "groups.db";
const char* const DefaultGaugesDb::GROUP_NAME = "Main";

namespace {
struct DefaultGaugeRow
{
    const char* type;
    const char* symbol;
    int x, y, width, height;
    const char* descriptor;
};

// Reference pixels of 1024 x 768: the gauges across the top, the VE table editor of the sample
// description below them and beside it the log graph with the lanes of profile 1 of "MultiGraphDesc.db".
const DefaultGaugeRow kDefaultGaugeRows[] = {
    {"QuorGauge", "rpm", 8, 8, 250, 250, ""},    {"Digital", "map", 266, 8, 240, 120, ""},
    {"Text", "rpm", 266, 136, 240, 122, ""},     {"ArcBar", "map", 514, 8, 250, 250, ""},
    {"Graph", "rpm", 772, 8, 244, 250, ""},      {"table", "veTable", 8, 266, 600, 420, ""},
    {"MultiGraph", "rpm", 616, 266, 400, 420, "1"}};

// The gauges table as the store reads and writes it; the store requires it and never makes it.
ColumnDescArrayHash defaultGaugesTable()
{
    ColumnDescArray gauges;
    gauges.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    gauges.Add(ColumnDesc("group_id", "INTEGER"));
    gauges.Add(ColumnDesc("name", "VARCHAR(64)"));
    gauges.Add(ColumnDesc("type", "VARCHAR(32)"));
    gauges.Add(ColumnDesc("x", "INTEGER"));
    gauges.Add(ColumnDesc("y", "INTEGER"));
    gauges.Add(ColumnDesc("width", "INTEGER"));
    gauges.Add(ColumnDesc("height", "INTEGER"));
    gauges.Add(ColumnDesc("descriptor", "VARCHAR(64)"));
    gauges.Add(ColumnDesc("theme", "VARCHAR(32)"));
    ColumnDescArrayHash tables;
    tables["gauges"] = gauges;
    return tables;
}
} // namespace

namespace {
bool writeDefaultGauges(const wxString& gaugesFile, const wxString& groupsFile, wxString& error)
{
    try
    {
        ColumnDescArrayHash tables = defaultGaugesTable();
        wxSqliteHelper::DatabaseCheck(gaugesFile, tables, "");
        // An empty file is an empty database; the store adds its groups tables at load.
        wxFFile empty(groupsFile, "wb");
        if (!empty.IsOpened() || !empty.Close())
        {
            error = "\"" + groupsFile + "\" cannot be written";
            return false;
        }
        MTConfigData description;
        GaugeGroupManagerSQL store(nullptr, nullptr, &description, nullptr);
        if (!store.load(gaugesFile, groupsFile))
        {
            error = "the group store could not open the new files";
            return false;
        }
        wxSQLite3Database& db = store.m_db;
        db.Begin();
        wxSQLite3Statement group = db.PrepareStatement(
            "INSERT INTO groups (name, short_name, show_on_startup, show_on_startup_offline_cfg, "
            "show_on_startup_online, floated) VALUES (?, ?, 1, 1, 1, 0);");
        group.Bind(1, wxString(DefaultGaugesDb::GROUP_NAME));
        group.Bind(2, wxString(DefaultGaugesDb::GROUP_NAME));
        group.ExecuteUpdate();
        const int groupId = static_cast<int>(db.GetLastRowId().GetValue());
        for (const DefaultGaugeRow& row : kDefaultGaugeRows)
        {
            wxSQLite3Statement gauge = db.PrepareStatement(
                "INSERT INTO gauges (group_id, name, type, x, y, width, height, descriptor, theme) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '');");
            gauge.Bind(1, groupId);
            gauge.Bind(2, wxString(row.symbol));
            gauge.Bind(3, wxString(row.type));
            gauge.Bind(4, row.x);
            gauge.Bind(5, row.y);
            gauge.Bind(6, row.width);
            gauge.Bind(7, row.height);
            gauge.Bind(8, wxString(row.descriptor));
            gauge.ExecuteUpdate();
        }
        db.Commit();
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        error = e.GetMessage();
    }
    catch (const QuorExceptionBase& e)
    {
        error = e.toString();
    }
    return false;
}
} // namespace

bool DefaultGaugesDb::Write(const wxString& folder, wxString& error)
{
    const wxString gaugesFile = folder + GAUGES_FILE;
    const wxString groupsFile = folder + GROUPS_FILE;
    for (const wxString& file : {gaugesFile, groupsFile})
        if (wxFileName::Exists(file))
        {
            error = "\"" + file + "\" exists already";
            return false;
        }
    if (writeDefaultGauges(gaugesFile, groupsFile, error))
        return true;
    // Both files are new: a half-written pair would only be refused next time.
    for (const wxString& file : {gaugesFile, groupsFile})
        if (wxFileName::FileExists(file))
            wxRemoveFile(file);
    return false;
}
