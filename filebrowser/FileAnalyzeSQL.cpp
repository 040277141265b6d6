#include "filebrowser/FileAnalyzeSQL.h"

#include "comm/packets/QuorLogReader.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/wxsqlite3.h>

#include <mutex>

const wxString FileAnalyzeSQL::DatabaseName = "quordetails.db";

namespace {
std::mutex g_lock;
wxString g_path;

wxSQLite3Database& connection()
{
    static wxSQLite3Database db;
    return db;
}

wxString databaseFile()
{
    return g_path + wxFileName::GetPathSeparator() + "quordetails.db";
}

void checkDb()
{
    filedetails::CheckTable(databaseFile());
}

void openDb()
{
    wxSQLite3Database& db = connection();
    if (db.IsOpen())
        db.Close();
    try
    {
        wxSqliteHelper::Open(db, databaseFile());
    }
    catch (const wxSQLite3Exception&)
    {
        Logger::logf(LOG_MESSAGE, "%s", "SQlite3Exception catched");
        throw;
    }
}

/// Moves the connection to the file's folder and gives the file's name without the folder.
wxString prepare(const wxString& file)
{
    const wxFileName name(file);
    g_path = name.GetPath();
    checkDb();
    openDb();
    return name.GetFullName();
}

bool fileExists(const wxString& name)
{
    try
    {
        wxSQLite3Statement query =
            connection().PrepareStatement("SELECT COUNT(*) FROM files WHERE fname = ?");
        query.Bind(1, name);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        return rows.NextRow() && rows.GetInt(0) > 0;
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
}

} // namespace

bool FileAnalyzeSQL::addData(const wxString& file, FileInfo info)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const wxString name = prepare(file);
    const int gps = info.gpsPresent != 0 ? 1 : 0;
    try
    {
        if (fileExists(name))
        {
            wxSQLite3Statement update = connection().PrepareStatement(
                "UPDATE files SET rpmmax = ?, mapmax = ?, trigerr = ?, hasGPS = ? WHERE fname = ?");
            update.Bind(1, info.rpmMax);
            update.Bind(2, info.mapMax);
            update.Bind(3, info.trigErr);
            update.Bind(4, gps);
            update.Bind(5, name);
            update.ExecuteUpdate();
            return true;
        }
        wxString type = info.fileType;
        if (type.empty())
        {
            if (wxFileName(file).GetExt().Lower() != "quorlog")
                return false;
            type = "QUORLOG file";
        }
        const long when = filedetails::FileTime(file);
        int major = info.fwMajor, minor = info.fwMinor, build = info.fwBuild;
        if (major == 0 && minor == 0 && build == 0)
            filedetails::FileVersion(file, major, minor, build);
        const wxULongLong size = wxFileName::GetSize(file);
        if (size == wxInvalidSize)
            return false;
        wxSQLite3Statement insert = connection().PrepareStatement(
            "INSERT INTO files (fname, fsize, ftype, fdate, fw_major, fw_minor, fw_build, rpmmax, mapmax, "
            "trigerr, hasGPS, isgpsdatechk) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
        insert.Bind(1, name);
        insert.Bind(2, wxLongLong(static_cast<wxLongLong_t>(size.GetValue())));
        insert.Bind(3, type);
        insert.Bind(4, static_cast<int>(when));
        insert.Bind(5, major);
        insert.Bind(6, minor);
        insert.Bind(7, build);
        insert.Bind(8, info.rpmMax);
        insert.Bind(9, info.mapMax);
        insert.Bind(10, info.trigErr);
        insert.Bind(11, gps);
        insert.ExecuteUpdate();
        return true;
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
}

bool FileAnalyzeSQL::isAnalyzed(const wxString& file)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const wxString name = prepare(file);
    if (!fileExists(name))
        return false;
    try
    {
        wxSQLite3Statement query = connection().PrepareStatement(
            "SELECT rpmmax, mapmax, trigerr, hasGPS FROM files WHERE fname = ?");
        query.Bind(1, name);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        if (!rows.NextRow())
            return false;
        for (int column = 0; column < 4; ++column)
            if (rows.IsNull(column))
                return false;
        return true;
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
}

void FileAnalyzeSQL::updateGPSdata(const wxString& file, bool hasGPS)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const wxString name = prepare(file);
    try
    {
        wxSQLite3Statement update =
            connection().PrepareStatement("UPDATE files SET hasGPS = ? WHERE fname = ?");
        update.Bind(1, hasGPS ? 1 : 0);
        update.Bind(2, name);
        update.ExecuteUpdate();
    }
    catch (const wxSQLite3Exception&)
    {
    }
}

void FileAnalyzeSQL::close()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (connection().IsOpen())
        connection().Close();
    g_path.clear();
}

void FileAnalyzeSQLStore::addData(const wxString& file, const FileAnalysis& analysis)
{
    FileInfo info;
    info.rpmMax = analysis.rpmMax;
    info.mapMax = analysis.mapMax;
    info.trigErr = analysis.triggerErrors;
    info.gpsPresent = analysis.hasGPS ? 1 : 0;
    try
    {
        FileAnalyzeSQL::addData(file, info);
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::logf(LOG_ERROR, "The analysis of %s was not stored: %s", file, e.GetMessage());
    }
}

bool FileAnalyzeSQLStore::isAnalyzed(const wxString& file)
{
    try
    {
        return FileAnalyzeSQL::isAnalyzed(file);
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::logf(LOG_ERROR, "The analysis of %s could not be looked up: %s", file, e.GetMessage());
        return false;
    }
}
