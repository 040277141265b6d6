/*
 * Loads gauge profiles from a SQLite file into maps keyed by row id and hands out pointers to
 * them. Loading opens the file, brings its schema up to date, clears the map, then walks
 * "profiles" and fetches the symbol rows of each one. Cells stay variants in bags keyed by column
 * name and are converted when a getter asks for them. A lookup that misses gives a built-in
 * default profile or an empty row instead of null. This flow exists twice, once with a schema
 * handed in and once for the older store with its own fixed one.
 */
#include "descriptors/MultiSymbolGaugeDesc.h"

#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "config/UserLog.h"

namespace {

// Null and text without a number both read as 0, and a double loses its fraction: 3.7 gives 3.
long ReadLong(const wxVariant& value)
{
    long result = 0;
    return value.IsNull() || !value.Convert(&result) ? 0 : result;
}

// The rows built here all carry id 0, so in a default profile only "symbol_name" tells them apart.
wxVariantHash SymbolRow(const wxString& symbolName)
{
    wxVariantHash row;
    row["id"] = 0L;
    row["profile_id"] = 0L;
    row["symbol_name"] = symbolName;
    return row;
}

// Appends to `symbols` without clearing it, so callers pass a fresh profile's array. The order by
// id keeps the "first match" of the GetSymbol methods the same from load to load.
void ReadSymbols(wxSQLite3Database& db, int profileId, wxVariantHashArray& symbols)
{
    wxSQLite3Statement stmt =
        db.PrepareStatement("select * from symbols where profile_id=? order by id asc;");
    // Statement parameters count from 1. The loaders call this while their own cursor on
    // "profiles" is still open, which SQLite allows on one connection.
    stmt.Bind(1, profileId);
    wxSQLite3ResultSet rows = stmt.ExecuteQuery();
    while (rows.NextRow())
    {
        wxVariantHash row;
        wxSqliteHelper::SQLLineToVariantHash(rows, row);
        symbols.Add(row);
    }
}

} // namespace

MultiSymbolGaugeDesc::MultiSymbolGaugeDesc(const wxVariantHash& properties) : m_properties(properties) {}

// Sets no value range, so GetPropW answers with the caller's fallback for "min_value" and
// "max_value".
MultiSymbolGaugeDesc::MultiSymbolGaugeDesc(long id, const wxString& name)
{
    m_properties["id"] = id;
    m_properties["name"] = name;
}

MultiSymbolGaugeDesc::MultiSymbolGaugeDesc(wxSQLite3ResultSet& row)
{
    wxSqliteHelper::SQLLineToVariantHash(row, m_properties);
}

// Uses find because operator[] would add an entry and could not be const. A profile without an id
// answers 0, the id of the built-in defaults.
int MultiSymbolGaugeDesc::GetId() const
{
    auto it = m_properties.find("id");
    return it == m_properties.end() ? 0 : static_cast<int>(ReadLong(it->second));
}

wxString MultiSymbolGaugeDesc::GetName() const
{
    auto it = m_properties.find("name");
    return it == m_properties.end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

// The result points into this profile: do not free it, and do not keep it past a reload. Every
// miss returns the same m_emptySymbol, so whatever a caller writes there shows up in the next
// miss.
wxVariantHash* MultiSymbolGaugeDesc::GetSymbol(int id)
{
    for (size_t i = 0; i < m_symbols.GetCount(); ++i)
    {
        auto it = m_symbols[i].find("id");
        if (it != m_symbols[i].end() && ReadLong(it->second) == id)
            return &m_symbols[i];
    }
    return &m_emptySymbol;
}

// The name must match exactly, case included; rows whose name is null or absent are passed over.
wxVariantHash* MultiSymbolGaugeDesc::GetSymbol(const wxString& symbolName)
{
    for (size_t i = 0; i < m_symbols.GetCount(); ++i)
    {
        auto it = m_symbols[i].find("symbol_name");
        if (it != m_symbols[i].end() && !it->second.IsNull() && it->second.MakeString() == symbolName)
            return &m_symbols[i];
    }
    return &m_emptySymbol;
}

// Changes the bag in memory only; nothing is written to the database.
bool MultiSymbolGaugeDesc::SetPropW(const wxString& name, const wxVariant& value)
{
    m_properties[name] = value;
    return true;
}

wxVariant MultiSymbolGaugeDesc::GetPropW(const wxString& name, const wxVariant& fallback) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? fallback : it->second;
}

MultiSymbolGaugeDescMgr::MultiSymbolGaugeDescMgr(MultiSymbolGaugeDesc defaultProfile,
                                                 ColumnDescArrayHash tables)
    : m_tables(std::move(tables)), m_defaultProfile(std::move(defaultProfile))
{
}

bool MultiSymbolGaugeDescMgr::CheckDB()
{
    if (!m_db.IsOpen())
        return false;
    wxSqliteHelper::DatabaseCheck(m_db, m_tables, wxString());
    return true;
}

// After an open error the profiles loaded before stay in the map, though their connection is
// already closed. A successful load invalidates every pointer GetProfile gave out from the map.
bool MultiSymbolGaugeDescMgr::LoadFromFile(const wxString& fileName, const wxString& settingsKey)
{
    if (m_db.IsOpen())
        m_db.Close();
    try
    {
        wxSqliteHelper::OpenConnection(m_db, fileName);
    }
    catch (wxSQLite3Exception& e)
    {
        // The bare throw passes on the same exception object, so the caller sees the original
        // error.
        LOG_HERE("SQlite3Exception catched");
        throw;
    }
    // Covers an open that raises nothing yet leaves no connection.
    if (!m_db.IsOpen())
    {
        wxString text =
            "Database opening failed. Filename: " + fileName + "<br>Please check the settings in v7azu.cfg!";
        if (!settingsKey.empty())
            text += " (" + settingsKey + ")";
        UserLog::vLog(QuorMessage(MSG_ERROR, "db_open_failed", text, text), 5, 0);
        return false;
    }
    // Must run before the select: in a new file it creates "profiles", and the load then ends with
    // no profiles and lookups that give the default.
    CheckDB();
    m_profiles.clear();
    wxSQLite3ResultSet rows = m_db.ExecuteQuery("select * from profiles;");
    while (rows.NextRow())
    {
        MultiSymbolGaugeDesc profile(rows);
        const int id = profile.GetId();
        // Symbols are read into the local profile first, so the copy stored in the map is
        // complete.
        ReadSymbols(m_db, id, profile.m_symbols);
        m_profiles[id] = profile;
    }
    m_fileName = fileName;
    return true;
}

// A caller cannot tell a miss from the result; ask IsProfileExists first where that matters.
MultiSymbolGaugeDesc* MultiSymbolGaugeDescMgr::GetProfile(int id)
{
    auto it = m_profiles.find(id);
    return it == m_profiles.end() ? &m_defaultProfile : &it->second;
}

// A hash map has no useful order, so among profiles sharing a name it is not defined which one is
// found.
MultiSymbolGaugeDesc* MultiSymbolGaugeDescMgr::GetProfile(const wxString& name)
{
    for (auto& entry : m_profiles)
        if (entry.second.GetName() == name)
            return &entry.second;
    return &m_defaultProfile;
}

// Looks at loaded profiles alone: the default that GetProfile falls back to does not count as
// existing.
bool MultiSymbolGaugeDescMgr::IsProfileExists(int id) const
{
    return m_profiles.find(id) != m_profiles.end();
}

bool MultiSymbolGaugeDescMgr::IsProfileExists(const wxString& name) const
{
    for (const auto& entry : m_profiles)
        if (entry.second.GetName() == name)
            return true;
    return false;
}

// The column names are also the keys of the property bags and appear in the symbol query, so
// renaming one means changing its readers too.
ColumnDescArrayHash MultiSymbolGaugeTables()
{
    ColumnDescArrayHash tables;
    ColumnDescArray profiles;
    profiles.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    profiles.Add(ColumnDesc("name", "VARCHAR(64)"));
    profiles.Add(ColumnDesc("min_value", "FLOAT"));
    profiles.Add(ColumnDesc("max_value", "FLOAT"));
    tables["profiles"] = profiles;
    ColumnDescArray symbols;
    symbols.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    symbols.Add(ColumnDesc("profile_id", "INTEGER"));
    symbols.Add(ColumnDesc("symbol_name", "VARCHAR(64)"));
    symbols.Add(ColumnDesc("custom_symbol_title", "VARCHAR(64)"));
    symbols.Add(ColumnDesc("color", "VARCHAR(32)"));
    tables["symbols"] = symbols;
    return tables;
}

// The caller owns the returned manager. Its default spans 0.7 to 1.3, which is 0.3 either side of
// 1.0.
MultiSymbolGaugeDescMgr* CreateDiffGaugeDescMgr()
{
    wxVariantHash properties;
    properties["id"] = 0L;
    properties["name"] = wxString("dafault");
    properties["min_value"] = 0.7;
    properties["max_value"] = 1.3;
    MultiSymbolGaugeDesc profile(properties);
    profile.m_symbols.Add(SymbolRow("lambdatarget"));
    profile.m_symbols.Add(SymbolRow("lambda"));
    return new MultiSymbolGaugeDescMgr(profile, MultiSymbolGaugeTables());
}

// This default has no "min_value" or "max_value", so readers get the fallback they pass to
// GetPropW.
MultiSymbolGaugeDescMgr* CreateColsGaugeDescMgr()
{
    wxVariantHash properties;
    properties["id"] = 0L;
    properties["name"] = wxString("dafault");
    MultiSymbolGaugeDesc profile(properties);
    profile.m_symbols.Add(SymbolRow("rpm"));
    profile.m_symbols.Add(SymbolRow("throttle"));
    return new MultiSymbolGaugeDescMgr(profile, MultiSymbolGaugeTables());
}

// The older differential-gauge store.

DiffGaugeDesc::DiffGaugeDesc(long id, const wxString& name, double minValue, double maxValue)
{
    m_properties["id"] = id;
    m_properties["name"] = name;
    m_properties["min_value"] = minValue;
    m_properties["max_value"] = maxValue;
}

DiffGaugeDesc::DiffGaugeDesc(wxSQLite3ResultSet& row)
{
    wxSqliteHelper::SQLLineToVariantHash(row, m_properties);
}

// operator[] adds a null entry when "id" is missing, which is why these getters are not const; the
// null then reads as 0.
int DiffGaugeDesc::GetId()
{
    return static_cast<int>(ReadLong(m_properties["id"]));
}
wxString DiffGaugeDesc::GetName()
{
    const wxVariant& v = m_properties["name"];
    return v.IsNull() ? wxString() : v.MakeString();
}
// An absent, null or unconvertible limit gives 0.0, the same as a stored zero.
double DiffGaugeDesc::GetMinValue()
{
    double d = 0;
    const wxVariant& v = m_properties["min_value"];
    return v.IsNull() || !v.Convert(&d) ? 0.0 : d;
}
double DiffGaugeDesc::GetMaxValue()
{
    double d = 0;
    const wxVariant& v = m_properties["max_value"];
    return v.IsNull() || !v.Convert(&d) ? 0.0 : d;
}

// Unlike the lookup in MultiSymbolGaugeDesc, a row lacking "id" counts as id 0 here and gains a
// null entry.
wxVariantHash* DiffGaugeDesc::GetSymbol(int id)
{
    for (size_t i = 0; i < m_symbols.GetCount(); ++i)
        if (ReadLong(m_symbols[i]["id"]) == id)
            return &m_symbols[i];
    return &m_emptySymbol;
}

bool DiffGaugeDesc::SetPropW(const wxString& name, const wxVariant& value)
{
    m_properties[name] = value;
    return true;
}

DiffGaugeDescManager::DiffGaugeDescManager() : m_defaultProfile(0, "dafault", 0.7, 1.3)
{
    wxVariantHash first = SymbolRow("lambdatarget");
    wxVariantHash second = SymbolRow("lambda");
    m_defaultProfile.m_symbols.Add(first);
    m_defaultProfile.m_symbols.Add(second);
}

// Derives the older schema from the shared one by taking a column out. The tables are a local
// copy, so the other stores are not affected.
bool DiffGaugeDescManager::CheckDB()
{
    if (!m_db.IsOpen())
        return false;
    ColumnDescArrayHash tables = MultiSymbolGaugeTables();
    ColumnDescArray& symbols = tables["symbols"];
    for (size_t i = 0; i < symbols.GetCount(); ++i)
        if (symbols[i].m_name == "custom_symbol_title")
        {
            symbols.RemoveAt(i);
            // Leaving at once matters because RemoveAt shifts the later indices.
            break;
        }
    wxSqliteHelper::DatabaseCheck(m_db, tables, wxString());
    return true;
}

// Same order as the other loader: a failed open throws before the map is cleared and before
// m_fileName changes.
bool DiffGaugeDescManager::LoadFromFile(const wxString& fileName)
{
    if (m_db.IsOpen())
        m_db.Close();
    try
    {
        wxSqliteHelper::OpenConnection(m_db, fileName);
    }
    catch (wxSQLite3Exception& e)
    {
        LOG_HERE("SQlite3Exception catched");
        throw;
    }
    CheckDB();
    m_profiles.clear();
    wxSQLite3ResultSet rows = m_db.ExecuteQuery("select * from profiles;");
    while (rows.NextRow())
    {
        DiffGaugeDesc profile(rows);
        const int id = profile.GetId();
        ReadSymbols(m_db, id, profile.m_symbols);
        m_profiles[id] = profile;
    }
    m_fileName = fileName;
    return true;
}

DiffGaugeDesc* DiffGaugeDescManager::GetProfile(const wxString& name)
{
    for (auto& entry : m_profiles)
        if (entry.second.GetName() == name)
            return &entry.second;
    return &m_defaultProfile;
}

DiffGaugeDesc* DiffGaugeDescManager::GetProfile(int id)
{
    auto it = m_profiles.find(id);
    return it == m_profiles.end() ? &m_defaultProfile : &it->second;
}

bool DiffGaugeDescManager::IsProfileExists(const wxString& name) const
{
    for (const auto& entry : m_profiles)
    {
        // The map entry is const and GetName is not, so the bag is read directly.
        auto it = entry.second.m_properties.find("name");
        if (it != entry.second.m_properties.end() && !it->second.IsNull() && it->second.MakeString() == name)
            return true;
    }
    return false;
}

bool DiffGaugeDescManager::IsProfileExists(int id) const
{
    return m_profiles.find(id) != m_profiles.end();
}
