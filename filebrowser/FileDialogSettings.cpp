#include "filebrowser/FileDialogSettings.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

#include <wx/wxsqlite3.h>

#include <functional>
#include <set>

namespace {
struct DefaultColumn
{
    const char* name;
    double width;
};
const DefaultColumn kDefaults[] = {{"Name", 0.375},
                                   {"Size", 0.114},
                                   {"Type", 0.136},
                                   {"Date Modified", 0.217},
                                   {"Firmware Version", 0.158},
                                   {"RPM Max", 0.1},
                                   {"MAP Max", 0.1},
                                   {"No.of trigger errors", 0.15},
                                   {"GPS data", 0.15}};

wxSQLite3Database& db()
{
    static wxSQLite3Database connection;
    return connection;
}
wxString& openedFile()
{
    static wxString file;
    return file;
}

/// One line in the program log per kind of damage, not one per call.
void logOnce(const wxString& what, const wxSQLite3Exception& e)
{
    static std::set<wxString> told;
    if (told.insert(what).second)
        Logger::logf(LOG_ERROR, "The open dialog settings (%s): %s", what, e.GetMessage());
}

void runChecked(const wxString& what, const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const wxSQLite3Exception& e)
    {
        logOnce(what, e);
    }
}
} // namespace

wxString FileDialogSettings::FileName()
{
    return DirHelper::GetPath(DH_CONFIG, true) + "filedlgsettings.db";
}

void FileDialogSettings::openDb()
{
    const wxString file = FileName();
    if (db().IsOpen() && openedFile() == file)
        return;
    if (db().IsOpen())
        db().Close();
    wxSqliteHelper::Open(db(), file);
    openedFile() = file;
}

void FileDialogSettings::close()
{
    if (db().IsOpen())
        db().Close();
    openedFile().clear();
}

void FileDialogSettings::checkDb()
{
    ColumnDescArray columns;
    columns.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    columns.Add(ColumnDesc("name", "VARCHAR(255)"));
    columns.Add(ColumnDesc("visible", "TINYINT", wxVariant(1L)));
    columns.Add(ColumnDesc("c_order", "TINYINT"));
    columns.Add(ColumnDesc("colwidth", "DOUBLE"));
    columns.Add(ColumnDesc("columnwidth", "INTEGER"));
    ColumnDescArray size;
    size.Add(ColumnDesc("width", "INTEGER"));
    size.Add(ColumnDesc("height", "INTEGER"));
    ColumnDescArray sort;
    sort.Add(ColumnDesc("defcol", "INTEGER", wxVariant(0L)));
    sort.Add(ColumnDesc("ascending", "INTEGER", wxVariant(1L)));
    ColumnDescArrayHash tables;
    tables["columns"] = columns;
    tables["dlgsize"] = size;
    tables["defaultsort"] = sort;
    wxSqliteHelper::DatabaseCheck(FileName(), tables, wxEmptyString);
    openDb();
    for (int i = 0; i < 9; ++i)
        runChecked("columns", [i] {
            wxSQLite3Statement query = db().PrepareStatement("SELECT id FROM columns WHERE name = ?");
            query.Bind(1, kDefaults[i].name);
            if (query.ExecuteQuery().NextRow())
                return;
            wxSQLite3Statement insert = db().PrepareStatement(
                "INSERT INTO columns(name, visible, c_order, colwidth, columnwidth) VALUES (?, 1, ?, ?, -1)");
            insert.Bind(1, kDefaults[i].name);
            insert.Bind(2, i);
            insert.Bind(3, kDefaults[i].width);
            insert.ExecuteUpdate();
        });
    runChecked("dlgsize", [] {
        if (!db().ExecuteQuery("SELECT width FROM dlgsize").NextRow())
            db().ExecuteUpdate("INSERT INTO dlgsize(width,height) VALUES (-1,-1)");
    });
    runChecked("defaultsort", [] {
        if (!db().ExecuteQuery("SELECT defcol FROM defaultsort").NextRow())
            db().ExecuteUpdate("INSERT INTO defaultsort(defcol,ascending) VALUES (0,1)");
    });
}

namespace {
/// Makes sure the file is usable; a file that is no database (or cannot be made) leaves every call to its
/// fallback.
void ready()
{
    runChecked("file", [] { FileDialogSettings::checkDb(); });
}
} // namespace

void FileDialogSettings::setSorting(unsigned char column, bool ascending)
{
    ready();
    runChecked("defaultsort", [&] {
        wxSQLite3Statement update = db().PrepareStatement("UPDATE defaultsort SET defcol = ?, ascending = ?");
        update.Bind(1, static_cast<int>(column));
        update.Bind(2, ascending ? 1 : 0);
        update.ExecuteUpdate();
    });
}

void FileDialogSettings::getSorting(unsigned char& column, bool& ascending)
{
    ready();
    try
    {
        wxSQLite3ResultSet rows = db().ExecuteQuery("SELECT defcol, ascending FROM defaultsort");
        while (rows.NextRow())
        {
            column = static_cast<unsigned char>(rows.GetInt(0, 0));
            ascending = rows.GetInt(1, 0) != 0;
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        logOnce("defaultsort", e);
        column = 0;
        ascending = true;
    }
}

void FileDialogSettings::setColumn(const wxString& name, bool visible, int order)
{
    ready();
    runChecked("columns", [&] {
        wxSQLite3Statement update =
            order >= 0 ? db().PrepareStatement("UPDATE columns SET visible = ?, c_order = ? WHERE name = ?")
                       : db().PrepareStatement("UPDATE columns SET visible = ? WHERE name = ?");
        update.Bind(1, visible ? 1 : 0);
        if (order >= 0)
            update.Bind(2, order);
        update.Bind(order >= 0 ? 3 : 2, name);
        update.ExecuteUpdate();
    });
}

void FileDialogSettings::setDlgSize(const wxSize& size)
{
    ready();
    runChecked("dlgsize", [&] {
        wxSQLite3Statement update = db().PrepareStatement("UPDATE dlgsize SET width = ?, height = ?");
        update.Bind(1, size.x);
        update.Bind(2, size.y);
        update.ExecuteUpdate();
    });
}

wxSize FileDialogSettings::getDlgSize()
{
    ready();
    wxSize size(-1, -1);
    runChecked("dlgsize", [&] {
        wxSQLite3ResultSet rows = db().ExecuteQuery("SELECT width, height FROM dlgsize");
        if (rows.NextRow())
            size = wxSize(rows.GetInt(0, -1), rows.GetInt(1, -1));
    });
    return size;
}

FileDlgColumnArray FileDialogSettings::getColumns(bool onlyVisible)
{
    ready();
    FileDlgColumnArray result;
    runChecked("columns", [&] {
        wxSQLite3ResultSet rows = db().ExecuteQuery(
            wxString("SELECT id, name, visible, c_order, colwidth, columnwidth FROM columns") +
            (onlyVisible ? " WHERE visible = 1" : "") + " ORDER BY c_order ASC, id ASC");
        while (rows.NextRow())
        {
            FileDlgColumn column;
            column.id = rows.GetInt(0, 0);
            column.name = wxSqliteHelper::Text(rows, 1).Left(255);
            column.visible = rows.GetInt(2, 0) != 0;
            column.c_order = rows.GetInt(3, 0);
            column.colwidth = static_cast<float>(rows.GetDouble(4, 0.0));
            column.columnwidth = rows.GetInt(5, 0);
            result.push_back(column);
        }
    });
    return result;
}

wxArrayInt FileDialogSettings::getColumnWidths()
{
    ready();
    wxArrayInt widths;
    runChecked("columns", [&] {
        wxSQLite3ResultSet rows = db().ExecuteQuery(
            "SELECT columnwidth FROM columns WHERE visible = 1 ORDER BY c_order ASC, id ASC");
        while (rows.NextRow())
            widths.Add(rows.GetInt(0, 0));
    });
    return widths;
}

void FileDialogSettings::saveColumnWidths(const String2IntHash& widths)
{
    ready();
    try
    {
        db().Begin(WXSQLITE_TRANSACTION_DEFERRED);
    }
    catch (const wxSQLite3Exception& e)
    {
        logOnce("widths", e);
        return;
    }
    for (const auto& entry : widths)
        runChecked("widths", [&entry] {
            wxSQLite3Statement update =
                db().PrepareStatement("UPDATE columns SET columnwidth = ? WHERE name = ?");
            update.Bind(1, entry.second);
            update.Bind(2, entry.first);
            update.ExecuteUpdate();
        });
    try
    {
        db().Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        // A transaction left open would hold every later write of the dialog.
        logOnce("widths", e);
        try
        {
            db().Rollback();
        }
        catch (const wxSQLite3Exception&)
        {
        }
    }
}
