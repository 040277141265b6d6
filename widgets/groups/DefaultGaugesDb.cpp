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
// The rows end 152 pixels above the reference bottom, what the main window's frame and a window manager's
// title bar take on a 1024 x 768 screen. The digital gauge keeps its face's shape, half as high as wide.
const DefaultGaugeRow kRows4x3[] = {
    {"QuorGauge", "rpm", 8, 8, 230, 230, ""},      {"Digital", "map", 246, 8, 240, 120, ""},
    {"Text", "rpm", 246, 136, 240, 102, ""},       {"ArcBar", "map", 494, 8, 230, 230, ""},
    {"Graph", "rpm", 732, 8, 284, 230, ""},        {"table", "veTable", 8, 246, 600, 370, ""},
    {"MultiGraph", "rpm", 616, 246, 400, 370, "1"}};

// The same gauges at 1280 x 800, the graph and the table wider. The positions scale with the display's
// width alone, so the rows end 152 pixels above the reference bottom: the main window's menus, toolbars and
// status bar and a window manager's title bar on a 1280 x 800 screen. The digital gauges of every layout keep
// their face's shape, half as high as wide, or the gauge makes itself so and lies over the text below it.
const DefaultGaugeRow kRows16x10[] = {
    {"QuorGauge", "rpm", 8, 8, 240, 240, ""},      {"Digital", "map", 256, 8, 260, 130, ""},
    {"Text", "rpm", 256, 146, 260, 102, ""},       {"ArcBar", "map", 524, 8, 240, 240, ""},
    {"Graph", "rpm", 772, 8, 500, 240, ""},        {"table", "veTable", 8, 256, 720, 392, ""},
    {"MultiGraph", "rpm", 736, 256, 536, 392, "1"}};

// The same gauges at 1366 x 768; the rows end 160 pixels above the reference bottom, what the window's
// frame takes on a 1280 x 720 screen, where they shrink with the width.
const DefaultGaugeRow kRows16x9[] = {
    {"QuorGauge", "rpm", 8, 8, 230, 230, ""},      {"Digital", "map", 246, 8, 240, 120, ""},
    {"Text", "rpm", 246, 136, 240, 102, ""},       {"ArcBar", "map", 494, 8, 230, 230, ""},
    {"Graph", "rpm", 732, 8, 626, 230, ""},        {"table", "veTable", 8, 246, 800, 362, ""},
    {"MultiGraph", "rpm", 816, 246, 542, 362, "1"}};

struct DefaultLayout
{
    const char* file;
    const DefaultGaugeRow* rows;
    size_t count;
};

template <size_t N> DefaultLayout layout(const char* file, const DefaultGaugeRow (&rows)[N])
{
    return DefaultLayout{file, rows, N};
}

// One gauges file per display shape, in the order the first start's settings list them.
const std::vector<DefaultLayout>& defaultLayouts()
{
    static const std::vector<DefaultLayout> layouts = {layout(DefaultGaugesDb::GAUGES_FILE, kRows4x3),
                                                       layout("gauges-1280x800.db", kRows16x10),
                                                       layout("gauges-1366x768.db", kRows16x9)};
    return layouts;
}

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
/// Inserts the layout's gauges into the store's gauges file, all in the group `groupId`.
void insertGauges(wxSQLite3Database& db, const DefaultLayout& layout, int groupId)
{
    for (size_t i = 0; i < layout.count; ++i)
    {
        const DefaultGaugeRow& row = layout.rows[i];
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
}

bool writeDefaultGauges(const wxString& folder, const wxString& groupsFile, wxString& error)
{
    try
    {
        // An empty file is an empty database; the store adds its groups tables at the first load.
        wxFFile empty(groupsFile, "wb");
        if (!empty.IsOpened() || !empty.Close())
        {
            error = "\"" + groupsFile + "\" cannot be written";
            return false;
        }
        // Every shape's gauges belong to the one start-up group of the shared groups file.
        int groupId = -1;
        for (const DefaultLayout& layout : defaultLayouts())
        {
            const wxString gaugesFile = folder + layout.file;
            ColumnDescArrayHash tables = defaultGaugesTable();
            wxSqliteHelper::DatabaseCheck(gaugesFile, tables, "");
            MTConfigData description;
            GaugeGroupManagerSQL store(nullptr, nullptr, &description, nullptr);
            if (!store.load(gaugesFile, groupsFile))
            {
                error = "the group store could not open the new files";
                return false;
            }
            wxSQLite3Database& db = store.m_db;
            db.Begin();
            if (groupId < 0)
            {
                wxSQLite3Statement group = db.PrepareStatement(
                    "INSERT INTO groups (name, short_name, show_on_startup, show_on_startup_offline_cfg, "
                    "show_on_startup_online, floated) VALUES (?, ?, 1, 1, 1, 0);");
                group.Bind(1, wxString(DefaultGaugesDb::GROUP_NAME));
                group.Bind(2, wxString(DefaultGaugesDb::GROUP_NAME));
                group.ExecuteUpdate();
                groupId = static_cast<int>(db.GetLastRowId().GetValue());
            }
            insertGauges(db, layout, groupId);
            db.Commit();
        }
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

const std::vector<wxString>& DefaultGaugesDb::GaugesFiles()
{
    static const std::vector<wxString> files = [] {
        std::vector<wxString> names;
        for (const DefaultLayout& layout : defaultLayouts())
            names.push_back(layout.file);
        return names;
    }();
    return files;
}

bool DefaultGaugesDb::Write(const wxString& folder, wxString& error)
{
    std::vector<wxString> files;
    for (const wxString& gauges : GaugesFiles())
        files.push_back(folder + gauges);
    const wxString groupsFile = folder + GROUPS_FILE;
    files.push_back(groupsFile);
    for (const wxString& file : files)
        if (wxFileName::Exists(file))
        {
            error = "\"" + file + "\" exists already";
            return false;
        }
    if (writeDefaultGauges(folder, groupsFile, error))
        return true;
    // Every file is new: a half-written set would only be refused next time.
    for (const wxString& file : files)
        if (wxFileName::FileExists(file))
            wxRemoveFile(file);
    return false;
}
