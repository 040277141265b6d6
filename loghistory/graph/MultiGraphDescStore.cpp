/*
 * Reads descriptor profiles from an SQLite database opened read-only and hands them to the manager
 * after the whole file has been read. Load walks the profiles, ReadProfile builds one from its
 * nodes and their symbols with nested queries, and ReadOptional adds the columns that may be null.
 * An SQLite exception from that chain ends in Load, which drops what was collected, so a half-read
 * database adds nothing.
 */
#include "loghistory/graph/MultiGraphDescStore.h"

#include "config/wxSqliteHelper.h"
#include "common/Logger.h"
#include "drawing/DrawHelper.h"
#include "loghistory/graph/MultiGraphDesc.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <memory>
#include <vector>

namespace {

/// The rows of a query with one bound id; the rows keep their statement alive.
wxSQLite3ResultSet Query(wxSQLite3Database& db, const char* sql, int id)
{
    wxSQLite3Statement statement = db.PrepareStatement(sql);
    statement.Bind(1, id);
    return statement.ExecuteQuery();
}

/// The columns that a row sets only when they hold a value.
void ReadOptional(wxSQLite3ResultSet& row, wxVariantHash& entry)
{
    // A null column leaves its key out instead of storing 0, so a reader can tell a missing limit
    // from a limit of 0.
    for (const char* column : {"limit_max", "limit_min", "value_max", "value_min", "scale"})
        if (!row.IsNull(column))
            entry[column] = row.GetDouble(column);
    for (const char* column : {"type", "customtitle"})
        if (!row.IsNull(column))
            entry[column] = row.GetAsString(column);
    if (!row.IsNull("gaugedesc_id"))
        entry["gaugedesc_id"] = static_cast<long>(row.GetInt("gaugedesc_id"));
    if (!row.IsNull("overlimitcolor"))
    {
        // The stream operator gives a variant of type "wxColour", the type that the theme and
        // graph readers test for before they fall back to text.
        wxVariant colour;
        colour << DrawHelper::ParseExtColorStr(row.GetAsString("overlimitcolor"));
        entry["overlimitcolor"] = colour;
    }
}

std::unique_ptr<MultiGraphDesc> ReadProfile(wxSQLite3Database& db, int id, const wxString& title)
{
    auto desc = std::make_unique<MultiGraphDesc>();
    desc->id = static_cast<unsigned>(id);
    desc->title = title;
    wxSQLite3ResultSet nodeRows =
        Query(db, "select * from nodes where profile_id = ? order by ordernum;", id);
    while (nodeRows.NextRow())
    {
        MultiGraphDescNode node;
        const int nodeId = nodeRows.GetInt("id");
        node.props["id"] = static_cast<long>(nodeId);
        // These three are kept as text, also the two numbers, while "id" above is a long. A
        // comparison with a long needs a conversion first.
        for (const char* column : {"title", "ordernum", "profile_id"})
            node.props[column] = nodeRows.GetAsString(column);
        node.props["flagdisplayratio"] = nodeRows.GetDouble("flagdisplayratio");
        wxSQLite3ResultSet row =
            Query(db, "select * from symbols where node_id = ? order by ordernum;", nodeId);
        while (row.NextRow())
        {
            wxVariantHash entry;
            entry["id"] = static_cast<long>(row.GetInt("id"));
            entry["node_id"] = static_cast<long>(row.GetInt("node_id"));
            entry["name"] = row.GetAsString("name");
            entry["ordernum"] = static_cast<long>(row.GetInt("ordernum"));
            wxVariant colour;
            colour << DrawHelper::ParseExtColorStr(row.GetAsString("color"));
            entry["color"] = colour;
            ReadOptional(row, entry);
            node.symbols.push_back(entry);
        }
        desc->nodes.push_back(node);
    }
    return desc;
}

} // namespace

bool MultiGraphDescStore::Load(const wxString& file, MultiGraphDescManager& profiles)
{
    if (!wxFileName::FileExists(file))
        return false;
    std::vector<std::unique_ptr<MultiGraphDesc>> read;
    try
    {
        // The database is declared before the result set, so the rows are released before the
        // connection closes.
        wxSQLite3Database db;
        wxSqliteHelper::Open(db, file, WXSQLITE_OPEN_READONLY);
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from profiles;");
        while (rows.NextRow())
            read.push_back(ReadProfile(db, rows.GetInt("id"), rows.GetAsString("title")));
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, "MultiGraphDescStore: " + file + " cannot be read: " + e.GetMessage());
        return false;
    }
    // AddDesc replaces, so the check has to come first. It also settles two rows with the same id
    // in one file: the first is added and the second dropped.
    for (std::unique_ptr<MultiGraphDesc>& desc : read)
        if (!profiles.GetMultiGraphDesc(desc->id))
            profiles.AddDesc(std::move(desc));
    return true;
}
