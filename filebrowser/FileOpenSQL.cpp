#include "filebrowser/FileOpenSQL.h"

#include "comm/packets/QuorLogReader.h"
#include "common/FileHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"

#include <wx/dir.h>
#include <wx/event.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <set>

const wxString filedetails::DatabaseName = "quordetails.db";

ColumnDescArray filedetails::Columns()
{
    ColumnDescArray columns;
    columns.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    columns.Add(ColumnDesc("fname", "VARCHAR(255)"));
    columns.Add(ColumnDesc("fsize", "INTEGER"));
    columns.Add(ColumnDesc("fdate", "INTEGER"));
    columns.Add(ColumnDesc("ftype", "VARCHAR(255)"));
    columns.Add(ColumnDesc("fw_major", "INTEGER"));
    columns.Add(ColumnDesc("fw_minor", "INTEGER"));
    columns.Add(ColumnDesc("fw_build", "INTEGER"));
    columns.Add(ColumnDesc("rpmmax", "INTEGER"));
    columns.Add(ColumnDesc("mapmax", "INTEGER"));
    columns.Add(ColumnDesc("trigerr", "INTEGER"));
    columns.Add(ColumnDesc("hasGPS", "TINYINT"));
    columns.Add(ColumnDesc("isgpsdatechk", "TINYINT"));
    return columns;
}

void filedetails::CheckTable(const wxString& file)
{
    ColumnDescArrayHash tables;
    tables["files"] = Columns();
    wxSqliteHelper::DatabaseCheck(file, tables, wxEmptyString);
}

wxString filedetails::TypeText(const wxString& extension)
{
    const wxString lower = extension.Lower();
    if (lower == "quorlog")
        return "QUORLOG file";
    if (lower == "quorcfg")
        return "QUORCFG file";
    if (lower == "triggerlog")
        return "QUOR trigger log";
    return wxString();
}

bool filedetails::ParseVersion(const wxString& text, int& major, int& minor, int& build)
{
    const wxRegEx three("([0-9]+)\\.([0-9]+)\\.([0-9]+)", wxRE_EXTENDED);
    const wxRegEx two("([0-9]+)\\.([0-9]+)", wxRE_EXTENDED);
    auto number = [&text](const wxRegEx& re, int group) {
        unsigned long value = 0;
        // A run of digits too long for a number still counts as a version; it keeps the low bits.
        re.GetMatch(text, group).ToULong(&value);
        return static_cast<int>(value);
    };
    if (three.Matches(text))
    {
        major = number(three, 1);
        minor = number(three, 2);
        build = number(three, 3);
        return true;
    }
    if (two.Matches(text))
    {
        major = number(two, 1);
        minor = number(two, 2);
        build = 0;
        return true;
    }
    return false;
}

bool filedetails::FileVersion(const wxString& path, int& major, int& minor, int& build)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    wxString version;
    if (extension == "quorcfg")
    {
        FirmwareConfigData data(path);
        FirmwareConfigParser parser(&data);
        parser.parse(path, true);
        version = data.getVersion();
    }
    else
    {
        wxFile file;
        if (!wxFileName::FileExists(path) || !file.Open(path))
            return false;
        const StringHash header = QuorLogHeaderParser(file).getHeaderHash();
        const auto found = header.find("Version");
        if (found != header.end())
            version = found->second;
    }
    return ParseVersion(version, major, minor, build);
}

long filedetails::FileTime(const wxString& path)
{
    wxDateTime modified;
    if (!wxFileName(path).GetTimes(nullptr, &modified, nullptr) || !modified.IsValid())
        return -1;
    const long long seconds = modified.GetValue().GetValue() / 1000;
    return seconds < 0 || seconds > 2147483646LL ? -1 : static_cast<long>(seconds);
}

bool filedetails::IsPlainName(const wxString& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == wxString::npos &&
           name.find('\\') == wxString::npos && name.find('\0') == wxString::npos;
}

namespace {
wxString orderText(FO_order order, bool ascending)
{
    switch (order)
    {
    case FO_BY_SIZE:
        return "fsize";
    case FO_BY_DATE:
        return "fdate";
    case FO_BY_TYPE:
        return "ftype";
    case FO_BY_FIRMWARE:
        return ascending ? "fw_major asc, fw_minor asc, fw_build" : "fw_major desc, fw_minor desc, fw_build";
    case FO_BY_RPMMAX:
        return "rpmmax";
    case FO_BY_MAPMAX:
        return "mapmax";
    case FO_BY_TRIGERR:
        return "trigerr";
    case FO_BY_GPS:
        return "hasGPS";
    default:
        return "fname";
    }
}

wxString typeFilter(int type)
{
    switch (type)
    {
    case 1:
        return " WHERE ftype = 'QUORLOG file'";
    case 2:
        return " WHERE ftype = 'QUORCFG file'";
    case 4:
        return " WHERE ftype = 'QUOR trigger log'";
    default:
        return wxString();
    }
}

bool typeMatches(int type, const wxString& text)
{
    switch (type)
    {
    case 1:
        return text == "QUORLOG file";
    case 2:
        return text == "QUORCFG file";
    case 4:
        return text == "QUOR trigger log";
    default:
        return true;
    }
}

/// The candidate files of a folder: logs, then trigger logs, then configurations, extensions in any case.
wxArrayString candidateFiles(const wxString& folder)
{
    wxArrayString result;
    if (folder.empty() || !wxDir::Exists(folder))
        return result;
    wxArrayString logs, triggers, configs;
    for (const wxString& name : FileHelper::ListNames(folder, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
    {
        const wxString extension = wxFileName(name).GetExt().Lower();
        const wxString full = folder + wxFileName::GetPathSeparator() + name;
        if (extension == "quorlog")
            logs.Add(full);
        else if (extension == "triggerlog")
            triggers.Add(full);
        else if (extension == "quorcfg")
            configs.Add(full);
    }
    for (const wxString& f : triggers)
        logs.Add(f);
    for (const wxString& f : configs)
        logs.Add(f);
    return logs;
}

int64_t fileSize(const wxString& path)
{
    const wxULongLong size = wxFileName::GetSize(path);
    return size == wxInvalidSize ? -1 : static_cast<int64_t>(size.GetValue());
}

std::shared_ptr<FileInfo> readRecord(wxSQLite3ResultSet& rows)
{
    auto info = std::make_shared<FileInfo>();
    info->fileName = wxSqliteHelper::Text(rows, 0);
    info->fileSize = rows.GetInt64(1, 0).GetValue();
    info->fileDate = rows.GetInt(2, 0);
    info->fileType = wxSqliteHelper::Text(rows, 3);
    info->fwMajor = static_cast<uint8_t>(rows.GetInt(4, 0));
    info->fwMinor = static_cast<uint8_t>(rows.GetInt(5, 0));
    info->fwBuild = static_cast<uint8_t>(rows.GetInt(6, 0));
    info->rpmMax = rows.GetInt(7, -1);
    info->mapMax = rows.GetInt(8, -1);
    info->trigErr = rows.GetInt(9, -1);
    info->gpsPresent = rows.GetInt(10, -1);
    return info;
}

/// Orders records like the database would (NULL analysis figures, read as -1, first when ascending).
bool lessBy(FO_order order, const FileInfo& a, const FileInfo& b)
{
    auto firmware = [](const FileInfo& f) { return f.fwMajor * 65536 + f.fwMinor * 256 + f.fwBuild; };
    switch (order)
    {
    case FO_BY_SIZE:
        return a.fileSize < b.fileSize;
    case FO_BY_DATE:
        return a.fileDate < b.fileDate;
    case FO_BY_TYPE:
        return a.fileType < b.fileType;
    case FO_BY_FIRMWARE:
        return firmware(a) < firmware(b);
    case FO_BY_RPMMAX:
        return a.rpmMax < b.rpmMax;
    case FO_BY_MAPMAX:
        return a.mapMax < b.mapMax;
    case FO_BY_TRIGERR:
        return a.trigErr < b.trigErr;
    case FO_BY_GPS:
        return a.gpsPresent < b.gpsPresent;
    default:
        return a.fileName < b.fileName;
    }
}

void send(wxEvtHandler* handler, const char* what)
{
    if (!handler)
        return;
    GeneralEvent event(0);
    event.SetString(what);
    handler->ProcessEvent(event);
}
} // namespace

FileOpenSQL::FileOpenSQL(wxEvtHandler* handler)
    : m_db(std::make_unique<wxSQLite3Database>()), m_handler(handler)
{
}

FileOpenSQL::FileOpenSQL(const wxString& folder, wxEvtHandler* handler) : FileOpenSQL(handler)
{
    setPath(folder);
}

FileOpenSQL::~FileOpenSQL()
{
    if (m_db->IsOpen())
        m_db->Close();
}

wxString FileOpenSQL::databaseFile() const
{
    return m_path + wxFileName::GetPathSeparator() + filedetails::DatabaseName;
}

void FileOpenSQL::setPath(const wxString& folder)
{
    m_path = folder;
    if (m_path.EndsWith("/") || m_path.EndsWith("\\"))
        m_path.RemoveLast();
    enumFiles();
}

void FileOpenSQL::openDb()
{
    if (!m_db->IsOpen())
        wxSqliteHelper::Open(*m_db, databaseFile());
}

void FileOpenSQL::checkDb()
{
    filedetails::CheckTable(databaseFile());
}

void FileOpenSQL::scanUncached(const wxArrayString& files)
{
    m_memoryRows.clear();
    const size_t n = files.size();
    for (size_t i = 0; i < n; ++i)
    {
        int major = 0, minor = 0, build = 0;
        if (filedetails::FileVersion(files[i], major, minor, build))
        {
            auto info = std::make_shared<FileInfo>();
            const wxFileName name(files[i]);
            info->fileName = name.GetFullName();
            info->fileSize = fileSize(files[i]);
            info->fileDate = static_cast<int32_t>(filedetails::FileTime(files[i]));
            info->fileType = filedetails::TypeText(name.GetExt());
            info->fwMajor = static_cast<uint8_t>(major);
            info->fwMinor = static_cast<uint8_t>(minor);
            info->fwBuild = static_cast<uint8_t>(build);
            m_memoryRows.push_back(info);
        }
        notifyObservers(static_cast<int>((i + 1) * 100 / n));
    }
}

bool FileOpenSQL::enumFiles()
{
    const wxArrayString files = candidateFiles(m_path);
    if (files.empty())
    {
        notifyObservers(100);
        return false;
    }
    if (!m_uncached)
    {
        try
        {
            checkDb();
            openDb();
        }
        catch (const wxSQLite3Exception& e)
        {
            m_uncached = true;
            m_uncachedReason = e.GetMessage();
            Logger::logf(LOG_ERROR, "The file details of %s are not kept: %s", m_path, m_uncachedReason);
        }
    }
    if (m_uncached)
    {
        scanUncached(files);
        notifyObservers(100);
        return true;
    }

    // One query gives what the database knows; only new or changed files are read.
    struct Known
    {
        int64_t size;
        long date;
    };
    std::map<wxString, Known> known;
    try
    {
        wxSQLite3ResultSet rows = m_db->ExecuteQuery("SELECT fname, fsize, fdate FROM files");
        while (rows.NextRow())
            known.emplace(wxSqliteHelper::Text(rows, 0),
                          Known{rows.GetInt64(1, -2).GetValue(), rows.GetInt(2, -2)});
    }
    catch (const wxSQLite3Exception&)
    {
    }

    const size_t n = files.size();
    for (size_t i = 0; i < n; ++i)
    {
        const wxString& path = files[i];
        const wxFileName fileName(path);
        const wxString name = fileName.GetFullName();
        const int64_t size = fileSize(path);
        const long when = filedetails::FileTime(path);
        const auto row = known.find(name);
        if (row != known.end() && row->second.size == size && row->second.date == when)
            continue;
        int major = 0, minor = 0, build = 0;
        const bool versioned = filedetails::FileVersion(path, major, minor, build);
        try
        {
            if (row != known.end())
            {
                // The file was replaced under the same name: its old details and figures are void.
                if (versioned)
                {
                    wxSQLite3Statement update = m_db->PrepareStatement(
                        "UPDATE files SET fsize = ?, ftype = ?, fdate = ?, fw_major = ?, fw_minor = ?, "
                        "fw_build = ?, rpmmax = NULL, mapmax = NULL, trigerr = NULL, hasGPS = NULL, "
                        "isgpsdatechk = NULL WHERE fname = ?");
                    update.Bind(1, wxLongLong(size));
                    update.Bind(2, filedetails::TypeText(fileName.GetExt()));
                    update.Bind(3, static_cast<int>(when));
                    update.Bind(4, major);
                    update.Bind(5, minor);
                    update.Bind(6, build);
                    update.Bind(7, name);
                    update.ExecuteUpdate();
                }
                else
                    removeFile(name);
            }
            else if (versioned)
            {
                wxSQLite3Statement insert = m_db->PrepareStatement(
                    "INSERT INTO files(fname, fsize, ftype, fdate, fw_major, fw_minor, fw_build) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)");
                insert.Bind(1, name);
                insert.Bind(2, wxLongLong(size));
                insert.Bind(3, filedetails::TypeText(fileName.GetExt()));
                insert.Bind(4, static_cast<int>(when));
                insert.Bind(5, major);
                insert.Bind(6, minor);
                insert.Bind(7, build);
                insert.ExecuteUpdate();
            }
        }
        catch (const wxSQLite3Exception& e)
        {
            Logger::logf(LOG_ERROR, "The details of %s were not stored: %s", path, e.GetMessage());
        }
        notifyObservers(static_cast<int>((i + 1) * 100 / n));
    }
    notifyObservers(100);
    return true;
}

FileInfoA FileOpenSQL::getFiles(int type, FO_order order, bool ascending)
{
    FileInfoA result;
    if (m_uncached)
    {
        for (const auto& info : m_memoryRows)
            if (typeMatches(type, info->fileType) && wxFileName::FileExists(m_path + "/" + info->fileName))
                result.push_back(info);
        std::stable_sort(result.begin(), result.end(), [order, ascending](const auto& a, const auto& b) {
            return ascending ? lessBy(order, *a, *b) : lessBy(order, *b, *a);
        });
        return result;
    }
    if (!m_db->IsOpen())
        return result;
    const wxString sql = "SELECT fname, fsize, fdate, ftype, fw_major, fw_minor, fw_build, rpmmax, mapmax, "
                         "trigerr, hasGPS FROM files" +
                         typeFilter(type) + " ORDER BY " + orderText(order, ascending) +
                         (ascending ? " ASC" : " DESC");
    std::vector<wxString> vanished;
    try
    {
        wxSQLite3ResultSet rows = m_db->ExecuteQuery(sql);
        while (rows.NextRow())
        {
            const wxString name = wxSqliteHelper::Text(rows, 0);
            // A database copied in from elsewhere may name anything: only plain names of this folder count.
            if (!filedetails::IsPlainName(name))
                continue;
            if (!wxFileName::FileExists(m_path + wxFileName::GetPathSeparator() + name))
            {
                vanished.push_back(name);
                continue;
            }
            result.push_back(readRecord(rows));
        }
    }
    catch (const wxSQLite3Exception&)
    {
    }
    for (const wxString& name : vanished)
        removeFile(name);
    return result;
}

bool FileOpenSQL::fileExists(const wxString& name)
{
    try
    {
        wxSQLite3Statement query = m_db->PrepareStatement("SELECT fname FROM files WHERE fname = ?");
        query.Bind(1, name);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        return rows.NextRow();
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
}

void FileOpenSQL::removeFile(const wxString& name)
{
    try
    {
        wxSQLite3Statement remove = m_db->PrepareStatement("DELETE FROM files WHERE fname = ?");
        remove.Bind(1, name);
        remove.ExecuteUpdate();
    }
    catch (const wxSQLite3Exception&)
    {
    }
}

void FileOpenSQL::cleanUpDatabase()
{
    if (m_uncached)
    {
        send(m_handler, "CLEANDB_D");
        return;
    }
    checkDb();
    openDb();
    try
    {
        std::vector<wxString> names;
        {
            wxSQLite3ResultSet rows = m_db->ExecuteQuery("SELECT fname FROM files");
            while (rows.NextRow())
                names.push_back(wxSqliteHelper::Text(rows, 0));
        }
        for (const wxString& name : names)
        {
            if (!filedetails::IsPlainName(name) ||
                !wxFileName::FileExists(m_path + wxFileName::GetPathSeparator() + name))
            {
                wxSQLite3Statement remove = m_db->PrepareStatement("DELETE FROM files WHERE fname = ?");
                remove.Bind(1, name);
                remove.ExecuteUpdate();
            }
            send(m_handler, "CLEANDB_P");
        }
        m_db->ExecuteUpdate("VACUUM");
    }
    catch (const wxSQLite3Exception&)
    {
    }
    send(m_handler, "CLEANDB_D");
}
