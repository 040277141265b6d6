/*
 * Turns a set of numeric bounds into one SELECT and runs it on the details database of each folder
 * the walk finds. SearchFiles supplies the user's base folder; Search collects the folders, builds
 * the statement once, opens each database read only and turns matching rows into FileInfo records
 * that carry a full path. The result is grouped by folder and sorted by name only within each one.
 */
#include "filebrowser/FileSearch.h"

#include "common/DT.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/SortFunctions.h"
#include "config/wxSqliteHelper.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <climits>

namespace {
// A bound of -1 adds nothing, so -1 twice leaves the column unrestricted. Bounds 1000 and 5000 on
// rpmmax give (rpmmax >= 1000) and (rpmmax <= 5000); 3000 twice gives just (rpmmax = 3000). `what`
// goes into the SQL unescaped, so it must be a fixed column expression.
void range(wxArrayString& conditions, const wxString& what, const SearchRange& r, bool spaced)
{
    const wxString open = spaced ? "( " : "(";
    const wxString close = spaced ? " )" : ")";
    if (r.min == r.max)
    {
        if (r.min != -1)
            conditions.Add(wxString::Format("%s%s = %d%s", open, what, r.min, close));
        return;
    }
    if (r.min != -1)
        conditions.Add(wxString::Format("%s%s >= %d%s", open, what, r.min, close));
    if (r.max != -1)
        conditions.Add(wxString::Format("%s%s <= %d%s", open, what, r.max, close));
}
} // namespace

wxString filesearch::Statement(const SDHash& criteria)
{
    wxArrayString conditions;
    // Keys not tested for below are ignored, so no unknown text reaches the SQL. Firmware is
    // compared as one number: 2.6.10 becomes 2 * 1000 + 6 * 100 + 10 = 2610.
    for (const auto& [key, r] : criteria)
    {
        if (key == "hasGPS")
        {
            // A 1 in either bound wins; 0 counts only when both bounds hold it, so 0 with -1 adds
            // no condition.
            if (r.min == 1 || r.max == 1)
                conditions.Add("(hasGPS=1)");
            else if (r.min == 0 && r.max == 0)
                conditions.Add("(hasGPS=0)");
        }
        else if (key == "firmware")
            range(conditions, "fw_major * 1000 + fw_minor * 100 + fw_build", r, true);
        else if (key == "fsize" || key == "rpmmax" || key == "mapmax" || key == "trigerr" || key == "fdate")
            range(conditions, key, r, false);
    }
    wxString sql = "SELECT * FROM files";
    for (size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    return sql + " ORDER BY fname ASC";
}

int filesearch::LeadingInt(const wxString& text)
{
    // Clamped while still a long, which can be wider than int; a plain cast would change an
    // oversized value.
    const long value = SortFunctions::ItemLong(wxVariant(text));
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

FileInfoA filesearch::Search(const SDHash& criteria, const wxString& base)
{
    FileInfoA result;
    wxArrayString folders;
    if (base.empty() || !wxDir::Exists(base))
        return result;
    DT walker(folders, true);
    if (FileHelper::Traverse(base, walker, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN) ==
        static_cast<size_t>(-1))
        return result;
    const wxString sql = Statement(criteria);
    Logger::logf(LOG_MESSAGE, "Query=%s", sql);
    for (const wxString& folder : folders)
    {
        const wxString file = folder + wxFileName::GetPathSeparator() + filedetails::DatabaseName;
        if (!wxFileName::FileExists(file))
            continue;
        // Read only: a search changes nothing, and a folder on a read-only card still counts.
        wxSQLite3Database db;
        try
        {
            wxSqliteHelper::Open(db, file, WXSQLITE_OPEN_READONLY);
            wxSQLite3ResultSet rows = db.ExecuteQuery(sql);
            while (rows.NextRow())
            {
                const wxString name = wxSqliteHelper::Text(rows, "fname");
                const wxString path = folder + wxFileName::GetPathSeparator() + name;
                // A row can outlive its file, and a stored name with a separator could lead out of
                // the folder; both are left out.
                if (!filedetails::IsPlainName(name) || !wxFileName::FileExists(path))
                    continue;
                auto info = std::make_shared<FileInfo>();
                info->fileName = path;
                info->fileSize = rows.GetInt64("fsize", 0).GetValue();
                info->fileType = wxSqliteHelper::Text(rows, "ftype");
                info->fileDate = rows.GetInt("fdate", 0);
                info->fwMajor = static_cast<uint8_t>(rows.GetInt("fw_major", 0));
                info->fwMinor = static_cast<uint8_t>(rows.GetInt("fw_minor", 0));
                info->fwBuild = static_cast<uint8_t>(rows.GetInt("fw_build", 0));
                info->mapMax = rows.GetInt("mapmax", -1);
                info->rpmMax = rows.GetInt("rpmmax", -1);
                info->trigErr = rows.GetInt("trigerr", -1);
                info->gpsPresent = rows.GetInt("hasGPS", 0);
                result.push_back(info);
            }
        }
        catch (const wxSQLite3Exception& e)
        {
            // A damaged or foreign database: that folder is left out, the others still count.
            Logger::logf(LOG_ERROR, "The search skips %s: %s", file, e.GetMessage());
        }
    }
    // Rows read from a folder before its database failed are still in here.
    return result;
}

FileInfoA filesearch::SearchFiles(const SDHash& criteria)
{
    return Search(criteria, DirHelper::GetPath(DH_WORKDIR_BASE, true));
}
