#include "firmware/config/rules/OutputChannelSQL.h"

#include "common/DirHelper.h"
#include "common/Logger.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <memory>
#include <set>

const wxString strAudiHallScope = "audi_hall_scope";
const wxString strIsAudiHallScopeFlag = "isAudiHallScopeActive";
const wxString OutputChannelSQL::FileName = "outputchannels.s3db";

namespace {

struct OutputChannelStore
{
    std::unique_ptr<wxSQLite3Database> db;
    bool typesRead = false;
    std::set<int> types;
};

OutputChannelStore& outputStore()
{
    static OutputChannelStore store;
    return store;
}

// The open connection, or null when the file is missing or no database; a failed open is tried again
// on the next use.
wxSQLite3Database* outputDatabase()
{
    OutputChannelStore& store = outputStore();
    if (store.db && store.db->IsOpen())
        return store.db.get();
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + OutputChannelSQL::FileName;
    if (!wxFileName::FileExists(path))
    {
        Logger::log(LOG_ERROR, "OutputChannelSQL: output database not found: " + path);
        return nullptr;
    }
    try
    {
        auto db = std::make_unique<wxSQLite3Database>();
        db->Open(path, wxEmptyString, WXSQLITE_OPEN_READONLY);
        store.db = std::move(db);
        return store.db.get();
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR,
                    "OutputChannelSQL: output database " + path + " not opened: " + e.GetMessage());
        return nullptr;
    }
}

} // namespace

std::vector<dbsymbol> OutputChannelSQL::getSymbols(bool activeOnly)
{
    std::vector<dbsymbol> records;
    wxSQLite3Database* db = outputDatabase();
    if (!db)
        return records;
    try
    {
        wxSQLite3ResultSet rows =
            db->ExecuteQuery(activeOnly ? "SELECT * FROM symbols WHERE s_order>-1 ORDER BY s_order ASC"
                                        : "SELECT * FROM symbols ORDER BY s_order ASC");
        while (rows.NextRow())
        {
            dbsymbol record;
            record.name = rows.GetAsString("name");
            record.fullname = rows.GetAsString("fullname");
            record.dualsymbol = rows.GetAsString("dualsymbol");
            records.push_back(record);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, "OutputChannelSQL::getSymbols(): " + e.GetMessage());
    }
    return records;
}

bool OutputChannelSQL::isValidType(int code)
{
    if (code > 255)
        return false;
    if ((code & 15) == 15)
        return true;
    OutputChannelStore& store = outputStore();
    if (!store.typesRead)
    {
        wxSQLite3Database* db = outputDatabase();
        if (!db)
            return false;
        try
        {
            wxSQLite3ResultSet rows = db->ExecuteQuery("SELECT type_id FROM output_channels");
            std::set<int> types;
            while (rows.NextRow())
                types.insert(rows.GetInt(0));
            store.types.swap(types);
            store.typesRead = true;
        }
        catch (const wxSQLite3Exception& e)
        {
            Logger::log(LOG_ERROR, "OutputChannelSQL::isValidType(): " + e.GetMessage());
            return false;
        }
    }
    return store.types.count(code & 15) != 0;
}

bool OutputChannelSQL::getIgnitionMapping(bool dual, unsigned char value, unsigned char& type,
                                          unsigned char& channel)
{
    wxSQLite3Database* db = outputDatabase();
    if (!db)
        return false;
    try
    {
        wxSQLite3Statement query =
            db->PrepareStatement("SELECT type_id, channel_id FROM ignitionmap WHERE h2x=? AND dual=?");
        query.Bind(1, int(value));
        query.Bind(2, dual ? 1 : 0);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        if (!rows.NextRow())
            return false;
        type = static_cast<unsigned char>(rows.GetInt(0));
        channel = static_cast<unsigned char>(rows.GetInt(1));
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(LOG_ERROR, "OutputChannelSQL::getIgnitionMapping(): " + e.GetMessage());
        return false;
    }
}

void OutputChannelSQL::close()
{
    OutputChannelStore& store = outputStore();
    store.db.reset();
    store.typesRead = false;
    store.types.clear();
}
