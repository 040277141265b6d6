/*
 * Answers lookups about output codes from one read-only SQLite file, where a code holds the type
 * id in its low four bits and the channel above them. The query methods open the shared connection
 * themselves through openDB, so callers need no opening step, and they turn SQLite errors into a
 * logged message. The connection, the flag for the dual column, the set of known type ids and the
 * texts already logged stay in place between calls until closeDB drops them together. Building a
 * database file runs on a connection of its own and touches none of that state.
 */
#include "firmware/config/rules/OutputChannelSQL.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

#include <set>

const wxString str_invalid_value = "INVALID";
const wxString str_disabled_value = "Disabled";
const wxString str_conflict_value = "CONFLICT";
const wxString strAudiHallScope = "audi_hall_scope";
const wxString strIsAudiHallScopeFlag = "isAudiHallScopeActive";

const wxString OutputChannelSQL::s_dbFilename = "outputchannels.s3db";
// Bit n is set when type id n occurs in output_channels. An empty set means not loaded yet.
std::bitset<16> OutputChannelSQL::m_validtypes;
// Determined by openDB from the file it opens, so it only has meaning while the connection is
// open.
bool OutputChannelSQL::s_hasDualColumn = false;

namespace {

// Files made before the dual setting had its own column: the two camshaft outputs carry it.
wxString legacyDualSymbol(const wxString& name)
{
    return (name == "vvti_channel" || name == "camshaft_ex_channel") ? wxString("camshaft_out_type")
                                                                     : wxString();
}

// Function-local, so the set exists by the time the first message is reported.
std::set<wxString>& reportedTexts()
{
    static std::set<wxString> texts;
    return texts;
}

} // namespace

wxSQLite3Database& OutputChannelSQL::db()
{
    // Constructed on first use; reaching it through a function also lets the header do with a
    // forward declaration of the database class.
    static wxSQLite3Database connection;
    return connection;
}

void OutputChannelSQL::reportOnce(const wxString& text)
{
    // The whole text is the key: the same message with another type id or path counts as new and
    // is logged too. insert() gives true in second only when the text was not there before.
    if (reportedTexts().insert(text).second)
        Logger::log(LOG_ERROR, "OutputChannelSQL: " + text);
}

bool OutputChannelSQL::isOpen()
{
    return db().IsOpen();
}

bool OutputChannelSQL::openDB()
{
    // Makes the call cheap enough for every query to start with it.
    if (db().IsOpen())
        return true;
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + s_dbFilename;
    // A missing file is not created: an empty database would only hide the missing installation.
    if (!wxFileExists(path))
    {
        reportOnce(
            wxString::Format("the output channel database \"%s\" is missing; no outputs are listed", path));
        return false;
    }
    try
    {
        wxSqliteHelper::Open(db(), path, WXSQLITE_OPEN_READONLY);
        s_hasDualColumn = false;
        wxSQLite3ResultSet columns = db().ExecuteQuery("PRAGMA table_info(symbols)");
        while (columns.NextRow())
            if (wxSqliteHelper::Text(columns, "name") == "dualsymbol")
                s_hasDualColumn = true;
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce(
            wxString::Format("cannot read the output channel database \"%s\": %s", path, e.GetMessage()));
        // The connection may already be open when reading the columns fails. Left open, the next
        // call would return true at the top with the column check never completed.
        if (db().IsOpen())
            db().Close();
        return false;
    }
}

void OutputChannelSQL::closeDB()
{
    if (db().IsOpen())
        db().Close();
    // getValidTypes does not read again while any bit is set, so types of the closed file would
    // otherwise answer for the next one.
    m_validtypes.reset();
    s_hasDualColumn = false;
    reportedTexts().clear();
}

bool OutputChannelSQL::buildFromSql(const wxString& dbPath, const wxString& sqlText)
{
    // The script runs against a side file that takes the final name only after the commit, so a
    // failing script leaves an existing database at dbPath as it was.
    const wxString temp = dbPath + ".part";
    // A leftover of an interrupted build would already hold tables, and the script would run on
    // top of them.
    if (wxFileExists(temp))
        wxRemoveFile(temp);
    try
    {
        {
            // The inner scope ends the connection before the rename below; some platforms refuse
            // to move a file that is still open. On an exception the object is destroyed before
            // the handler removes the file.
            wxSQLite3Database build;
            wxSqliteHelper::Open(build, temp);
            build.Begin();
            build.ExecuteUpdate(sqlText);
            build.Commit();
            build.Close();
        }
        if (!wxRenameFile(temp, dbPath, true))
        {
            wxRemoveFile(temp);
            Logger::log(LOG_ERROR, "OutputChannelSQL: cannot move the new database to " + dbPath);
            return false;
        }
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        wxRemoveFile(temp);
        Logger::log(LOG_ERROR, "OutputChannelSQL: cannot build " + dbPath + ": " + e.GetMessage());
        return false;
    }
}

bool OutputChannelSQL::isTypeIdInRange(int typeId, const wxString& table)
{
    // Type ids must fit four bits. An id of 16 would spill into the channel part of a code and
    // read as type 0 on channel 1, and setting bit 16 of the type set would throw
    // std::out_of_range, which the SQLite handlers do not catch.
    if (typeId >= 0 && typeId <= 15)
        return true;
    reportOnce(wxString::Format("a row of %s with type id %d is skipped (0-15 expected)", table, typeId));
    return false;
}

dbsymbolArray OutputChannelSQL::getSymbols(bool listedOnly)
{
    dbsymbolArray result;
    if (!openDB())
        return result;
    try
    {
        wxSQLite3ResultSet rows =
            db().ExecuteQuery(listedOnly ? "SELECT * FROM symbols WHERE s_order>-1 ORDER BY s_order ASC"
                                         : "SELECT * FROM symbols ORDER BY s_order ASC");
        while (rows.NextRow())
        {
            auto symbol = std::make_unique<dbsymbol>();
            symbol->m_name = wxSqliteHelper::Text(rows, "name", wxString());
            symbol->m_fullname = wxSqliteHelper::Text(rows, "fullname", wxString());
            // Without the column the dual symbol is derived from the symbol's name, so callers see
            // the same record for both file layouts.
            symbol->m_dualsymbol = s_hasDualColumn ? wxSqliteHelper::Text(rows, "dualsymbol", wxString())
                                                   : legacyDualSymbol(symbol->m_name);
            result.push_back(std::move(symbol));
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the output symbols failed: " + e.GetMessage());
    }
    return result;
}

std::unique_ptr<OutputType> OutputChannelSQL::getOutputType(unsigned char code)
{
    const int type = code & 15;
    // Answered before the database is opened, so a disabled output has its record even while the
    // file is missing. The channel bits do not matter: 255 and 15 both give type 15.
    if (type == 15)
    {
        auto disabled = std::make_unique<OutputType>();
        disabled->m_code = code;
        disabled->m_pin = "0";
        disabled->m_current = "?";
        disabled->m_name = str_disabled_value;
        return disabled;
    }
    std::unique_ptr<OutputType> result;
    if (!openDB())
        return result;
    try
    {
        wxSQLite3Statement query = db().PrepareStatement("SELECT * FROM output_types WHERE types_id = ?");
        query.Bind(1, type);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        while (rows.NextRow())
        {
            result = std::make_unique<OutputType>();
            result->m_code = code;
            result->m_connectorType = rows.GetInt("connector_type", 0);
            result->m_current = wxSqliteHelper::Text(rows, "current", wxString());
            result->m_name = wxSqliteHelper::Text(rows, "name", wxString());
            result->m_title = wxSqliteHelper::Text(rows, "title", wxString());
            result->m_type = wxSqliteHelper::Text(rows, "type", wxString());
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the output types failed: " + e.GetMessage());
    }
    // The pin depends on the channel as well as the type and lives in another table, so it takes a
    // second query. A type without a row stays null and skips it.
    if (result)
        result->m_pin = getPin(code);
    return result;
}

wxString OutputChannelSQL::getPin(unsigned char code)
{
    wxString pin;
    if (!openDB())
        return pin;
    try
    {
        wxSQLite3Statement query =
            db().PrepareStatement("select pin from output_channels where type_id=? and channel_id=?");
        query.Bind(1, code & 15);
        // Code 53 is 3 * 16 + 5, so it asks for type 5 on channel 3; code 181, which adds bit 7,
        // gives the same pair.
        query.Bind(2, (code >> 4) & 7);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        while (rows.NextRow())
            pin = wxSqliteHelper::Text(rows, "pin", wxString());
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the output pins failed: " + e.GetMessage());
    }
    return pin;
}

void OutputChannelSQL::getValidTypes()
{
    // The set doubles as the loaded marker: while it is empty, each call queries again, so a file
    // that appears later is still picked up.
    if (m_validtypes.any() || !openDB())
        return;
    try
    {
        wxSQLite3ResultSet rows = db().ExecuteQuery("SELECT type_id FROM output_channels");
        while (rows.NextRow())
        {
            const int typeId = rows.GetInt("type_id", 0);
            if (isTypeIdInRange(typeId, "output_channels"))
                m_validtypes.set(typeId);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the output channels failed: " + e.GetMessage());
    }
}

bool OutputChannelSQL::isValidType(int code)
{
    // Checked before masking, as 261 & 15 is 5 and would otherwise pass for type 5.
    if (code < 0 || code > 255)
        return false;
    const int type = code & 15;
    if (type == 15)
        return true;
    getValidTypes();
    return m_validtypes.test(type);
}

std::vector<int> OutputChannelSQL::getChannels()
{
    std::vector<int> codes;
    if (!openDB())
        return codes;
    try
    {
        wxSQLite3ResultSet rows = db().ExecuteQuery("SELECT * FROM output_channels");
        while (rows.NextRow())
        {
            const int typeId = rows.GetInt("type_id", 0);
            const int channel = rows.GetInt("channel_id", 0);
            if (!isTypeIdInRange(typeId, "output_channels"))
                continue;
            codes.push_back(channel * 16 + typeId);
            // Reads the same table as getValidTypes, so the type set is filled along the way.
            m_validtypes.set(typeId);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the output channels failed: " + e.GetMessage());
    }
    return codes;
}

wxString OutputChannelSQL::getInjGroupPins()
{
    wxString text;
    if (!openDB())
        return text;
    try
    {
        wxSQLite3ResultSet rows = db().ExecuteQuery("SELECT bit,pin FROM injgrouppins ORDER BY bit");
        // The bit number the next entry would have if no bit were left out.
        int position = 0;
        while (rows.NextRow())
        {
            const int bit = rows.GetInt("bit", 0);
            // Bounds the padding below, which grows with the bit number.
            if (bit > 63)
            {
                reportOnce(wxString::Format("an injector group pin of bit %d is skipped", bit));
                continue;
            }
            // Fills gaps with empty entries so that an entry's place in the text equals its bit.
            // With pins A on bit 0 and B on bit 2, position is 1 when B arrives, one extra "|" is
            // added, and the result is "A||B|".
            if (bit > position)
            {
                text += wxString('|', bit - position);
                position = bit;
            }
            text += wxSqliteHelper::Text(rows, "pin", wxString()) + "|";
            ++position;
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the injector group pins failed: " + e.GetMessage());
        // Drops the part already built, so a failed read yields an empty text and not a shortened
        // list.
        return wxString();
    }
    return text;
}

bool OutputChannelSQL::getIgnitionMapping(bool dual, unsigned char h2x, unsigned char& type,
                                          unsigned char& channel)
{
    if (!openDB())
        return false;
    try
    {
        wxSQLite3Statement query =
            db().PrepareStatement("SELECT type_id, channel_id FROM ignitionmap WHERE dual = ? AND h2x = ?");
        query.Bind(1, dual ? 1 : 0);
        query.Bind(2, static_cast<int>(h2x));
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        // The first matching row decides, and the out-arguments are written only here.
        if (rows.NextRow())
        {
            type = static_cast<unsigned char>(rows.GetInt("type_id", 0));
            channel = static_cast<unsigned char>(rows.GetInt("channel_id", 0));
            return true;
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the ignition map failed: " + e.GetMessage());
    }
    return false;
}

std::vector<int> OutputChannelSQL::getIgnitionOutputs(bool dual)
{
    std::vector<int> codes;
    if (!openDB())
        return codes;
    try
    {
        wxSQLite3Statement query =
            db().PrepareStatement("SELECT type_id, channel_id FROM ignitionmap WHERE dual = ?");
        query.Bind(1, dual ? 1 : 0);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        while (rows.NextRow())
        {
            const int typeId = rows.GetInt("type_id", 0);
            const int channel = rows.GetInt("channel_id", 0);
            if (!isTypeIdInRange(typeId, "ignitionmap"))
                continue;
            // A dual output drives its channel and the one below; channel 0 has none below.
            if (dual && channel < 1)
            {
                reportOnce(wxString::Format("a dual ignition row on channel %d of type %d is skipped",
                                            channel, typeId));
                continue;
            }
            codes.push_back(channel * 16 + typeId);
            // Channel 3 of type 2 gives 50 and then 34. Channel 0 would give a negative code here,
            // hence the check above.
            if (dual)
                codes.push_back((channel - 1) * 16 + typeId);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the ignition outputs failed: " + e.GetMessage());
    }
    return codes;
}

int OutputChannelSQL::getIgnh2x(int channel, int type, bool dual)
{
    // Stays -1 when the file cannot be opened or no row matches, which keeps it apart from a
    // stored value of 0.
    int h2x = -1;
    if (!openDB())
        return h2x;
    try
    {
        wxSQLite3Statement query = db().PrepareStatement(
            "SELECT h2x FROM ignitionmap WHERE dual = ? AND type_id = ? AND channel_id = ?");
        query.Bind(1, dual ? 1 : 0);
        query.Bind(2, type);
        query.Bind(3, channel);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        while (rows.NextRow())
            h2x = rows.GetInt("h2x", 0);
    }
    catch (const wxSQLite3Exception& e)
    {
        reportOnce("reading the ignition map failed: " + e.GetMessage());
    }
    return h2x;
}
