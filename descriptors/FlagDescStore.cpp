/*
 * Holds flags, the states of each flag and the flag groups in memory, answers lookups by name or
 * id and fills itself from an SQLite file. Flags and states are hashes of variants keyed by column
 * name, so a missing key and a NULL column both have to be handled, and the getters do that by
 * returning a default. The const lookups fall back to built-in objects, while the Find methods
 * return null. Flags sit behind unique_ptrs, so a pointer to one survives later additions but not
 * Clear, RemoveFlag or a successful load.
 */
#include "descriptors/FlagDescStore.h"

#include "common/Logger.h"
#include "config/wxSqliteHelper.h"
#include "drawing/DrawHelper.h"

#include <wx/filefn.h>

#include <algorithm>

namespace {
wxVariant colourValue(const wxColour& colour)
{
    wxVariant value;
    value << colour;
    return value;
}
} // namespace

QuorFlagStateDesc::QuorFlagStateDesc() : QuorFlagStateDesc(0, "text") {}

QuorFlagStateDesc::QuorFlagStateDesc(long value, const wxString& text)
{
    m_props["fgcolor"] = colourValue(wxColour(255, 255, 255));
    m_props["bgcolor"] = colourValue(wxColour(0, 0, 0));
    m_props["value"] = value;
    m_props["text"] = text;
}

bool QuorFlagStateDesc::held(const wxString& key) const
{
    const auto it = m_props.find(key);
    return it != m_props.end() && !it->second.IsNull();
}

wxString QuorFlagStateDesc::text(const wxString& key) const
{
    return held(key) ? m_props.find(key)->second.MakeString() : wxString();
}

// Accepts both forms a colour can be stored in: a colour value is unpacked, a text is parsed on
// each call. An absent or NULL key, or a variant of another type, gives an invalid wxColour, which
// IsOk tells apart.
wxColour QuorFlagStateDesc::colour(const wxString& key) const
{
    if (!held(key))
        return wxColour();
    const wxVariant& value = m_props.find(key)->second;
    if (value.GetType() == "wxColour")
    {
        wxColour colour;
        colour << value;
        return colour;
    }
    if (value.GetType() == "string")
        return DrawHelper::ParseExtColorStr(value.GetString());
    return wxColour();
}

bool QuorFlagStateDesc::setColour(const wxString& key, const wxString& text)
{
    // The editor's fields take names, "#RRGGBB" and "rgb(...)"; a colour with alpha is not theirs.
    wxColour colour;
    // Set runs last and on a local, so a refused text leaves m_props as it was; lowering the case
    // first makes "RGBA(1,2,3,0.5)" fail as well.
    if (text.empty() || text.Lower().StartsWith("rgba") || !colour.Set(text))
        return false;
    m_props[key] = colourValue(colour);
    return true;
}

void QuorFlagStateDesc::ParseColors()
{
    // Even a text that names no colour is replaced by a colour variant, not by null. held stays
    // true for its key, so IsFlash gives the same answer before and after the conversion.
    for (const char* key : {"bgcolor", "fgcolor", "bgcolor2", "fgcolor2"})
        if (held(key) && m_props[key].GetType() == "string")
            m_props[key] = colourValue(colour(key));
}

long QuorFlagStateDesc::GetValue() const
{
    if (!held("value"))
        return 0;
    const wxVariant& value = m_props.find("value")->second;
    long number = 0;
    if (value.Convert(&number))
        return number;
    value.GetString().ToLong(&number);
    return number;
}

bool QuorFlagStateDesc::SetText(const wxString& text)
{
    m_props["text"] = text;
    return true;
}

bool QuorFlagStateDesc::SetValue(long value)
{
    m_props["value"] = value;
    return true;
}

bool QuorFlagStateDesc::SetValue(const wxString& value)
{
    long number = 0;
    // Base 10 is given so that a prefix is not interpreted: "010" is stored as 10 and "0x10" is
    // refused. ToLong also rejects trailing characters, as in "5a".
    if (value.empty() || !value.ToLong(&number, 10))
        return false;
    m_props["value"] = number;
    return true;
}

wxBitmap QuorFlagStateDesc::GetImage() const
{
    const auto it = m_props.find("image");
    if (it == m_props.end() || it->second.IsNull() || it->second.GetType() != "wxBitmap")
        return wxNullBitmap;
    wxBitmap bitmap;
    bitmap << it->second;
    return bitmap;
}

int QuorFlagStateDesc::GetFlashInterval() const
{
    long ms = 0;
    if (!held("flash_time_ms"))
        return 500;
    const wxVariant& value = m_props.find("flash_time_ms")->second;
    if (!value.Convert(&ms) && !value.GetString().ToLong(&ms))
        return 500;
    // A stored 0 or -20 gives 500, and a stored "250" gives 250.
    return ms <= 0 ? 500 : static_cast<int>(ms);
}

QuorFlagDesc::QuorFlagDesc(int id, const wxString& name)
{
    (*this)["id"] = static_cast<long>(id);
    (*this)["name"] = name;
    (*this)["autosize"] = 0L;
}

// The fallback covers an absent key, a NULL and a value Convert cannot turn into a number. A bool
// converts too, so an "autosize" loaded as true reads as 1.
long QuorFlagDesc::GetLong(const wxString& key, long fallback) const
{
    const auto it = find(key);
    if (it == end() || it->second.IsNull())
        return fallback;
    long value = fallback;
    if (!it->second.Convert(&value))
        return fallback;
    return value;
}

wxString QuorFlagDesc::GetText(const wxString& key) const
{
    const auto it = find(key);
    return it == end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

int flag_compare_function_title(const QuorFlagDesc* a, const QuorFlagDesc* b)
{
    return a->GetText("title").CmpNoCase(b->GetText("title"));
}

QuorFlagDescManager::QuorFlagDescManager()
    : m_nullDesc(0, "nulldesc"), m_defaultState(-1, "default"), m_disabledState(-1, "N/A")
{
    m_disabledState.SetBackgroundColor("#808080");
    m_disabledState.SetForegroundColor("#CCCCCC");
    m_nullDesc["title"] = wxString("nulldesc");
    m_nullDesc["group_title"] = wxString();
    // States 0 and 1 exist so that a lookup in nulldesc by either value finds "nulltext:0" or
    // "nulltext:1"; another value finds none.
    for (long value : {0L, 1L})
        m_nullDesc.m_states[static_cast<int>(value)] =
            QuorFlagStateDesc(value, wxString::Format("nulltext:%ld", value));
}

QuorFlagDescManager& QuorFlagDescManager::Builtin()
{
    static QuorFlagDescManager store;
    return store;
}

void QuorFlagDescManager::AddGroup(const wxString& title)
{
    wxVariantHash group;
    group["title"] = title;
    // Equal titles are skipped as well, so a repeated title goes after its twin. The comparison is
    // case-sensitive: with "A" and "C" held, "B" goes in at 1 and "b" at 2.
    size_t at = 0;
    while (at < m_flagGroups.GetCount() && m_flagGroups[at]["title"].GetString() <= title)
        ++at;
    m_flagGroups.Insert(group, at);
}

void QuorFlagDescManager::AddFlag(const QuorFlagDesc& flag)
{
    const wxString name = flag.GetText("name");
    // A known flag is overwritten in its place, so its position and address stay the same and
    // pointers to it see the new content. Its state map is replaced too, so pointers to single
    // states must be looked up again.
    for (auto& held : m_flags)
        if (held->GetText("name") == name)
        {
            *held = flag;
            return;
        }
    m_flags.push_back(std::make_unique<QuorFlagDesc>(flag));
}

void QuorFlagDescManager::Clear()
{
    m_flags.clear();
    m_flagGroups.Clear();
}

const QuorFlagDesc* QuorFlagDescManager::GetQuorFlagDesc(const wxString& name) const
{
    for (const auto& flag : m_flags)
        if (flag->GetText("name") == name)
            return flag.get();
    return &m_nullDesc;
}

const QuorFlagDesc* QuorFlagDescManager::GetQuorFlagDesc(int id) const
{
    // Flags without a usable "id" read as -1 here, so they are not mistaken for id 0.
    for (const auto& flag : m_flags)
        if (flag->GetLong("id", -1) == id)
            return flag.get();
    return &m_nullDesc;
}

int QuorFlagDescManager::GetAllDesc(QuorFlagDescArray& array) const
{
    for (const auto& flag : m_flags)
        array.push_back(flag.get());
    return static_cast<int>(array.size());
}

const QuorFlagStateDesc& QuorFlagDescManager::GetQuorFlagStateDescById(int id) const
{
    const QuorFlagStateDesc* state = const_cast<QuorFlagDescManager*>(this)->FindQuorFlagStateDescById(id);
    return state ? *state : m_defaultState;
}

QuorFlagDesc* QuorFlagDescManager::FindQuorFlagDesc(const wxString& name)
{
    for (const auto& flag : m_flags)
        if (flag->GetText("name") == name)
            return flag.get();
    return nullptr;
}

// Searches the states of all flags and returns the first match. A state whose "id" is absent, NULL
// or not convertible is skipped instead of counting as id 0.
QuorFlagStateDesc* QuorFlagDescManager::FindQuorFlagStateDescById(int id)
{
    for (const auto& flag : m_flags)
        for (auto& state : flag->m_states)
        {
            const auto it = state.second.m_props.find("id");
            long stateId = 0;
            if (it != state.second.m_props.end() && !it->second.IsNull() && it->second.Convert(&stateId) &&
                stateId == id)
                return &state.second;
        }
    return nullptr;
}

bool QuorFlagDescManager::RemoveFlag(const wxString& name)
{
    const auto it = std::find_if(m_flags.begin(), m_flags.end(),
                                 [&](const auto& flag) { return flag->GetText("name") == name; });
    if (it == m_flags.end())
        return false;
    m_flags.erase(it);
    return true;
}

// LoadDescriptorFromFile runs DatabaseCheck with these definitions, so every column its queries
// name must be listed here.
ColumnDescArrayHash QuorFlagDescManager::FlagTables()
{
    ColumnDescArrayHash tables;
    ColumnDescArray& flags = tables["flags"];
    flags.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    flags.Add(ColumnDesc("name", "VARCHAR(64)"));
    flags.Add(ColumnDesc("title", "VARCHAR(32)"));
    flags.Add(ColumnDesc("autosize", "TINYINT", wxVariant(0L)));
    flags.Add(ColumnDesc("group_id", "INTEGER", wxVariant(1L)));
    flags.Add(ColumnDesc("help_file", "VARCHAR(255)"));
    ColumnDescArray& states = tables["states"];
    states.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    states.Add(ColumnDesc("flag_id", "INTEGER"));
    states.Add(ColumnDesc("value", "TINYINT"));
    for (const char* text : {"text", "fgcolor", "bgcolor", "fgcolor2", "bgcolor2"})
        states.Add(ColumnDesc(text, "VARCHAR(32)"));
    states.Add(ColumnDesc("img", "VARCHAR(64)"));
    states.Add(ColumnDesc("img2", "VARCHAR(64)"));
    states.Add(ColumnDesc("flash_time_ms", "INTEGER", wxVariant(0L)));
    ColumnDescArray& groups = tables["groups"];
    groups.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    groups.Add(ColumnDesc("title", "VARCHAR(32)"));
    return tables;
}

bool QuorFlagDescManager::LoadDescriptorFromFile(const wxString& filePath)
{
    if (filePath.empty())
    {
        Logger::logf(0, "QuorFlagDescManager::LoadDescriptorFromFile filepath is empty");
        return false;
    }
    if (wxDirExists(filePath))
    {
        // No "flagFile" setting leaves the device's folder: that is no database.
        Logger::logf(0, "QuorFlagDescManager::LoadDescriptorFromFile %s is a folder", filePath);
        return false;
    }
    std::vector<std::unique_ptr<QuorFlagDesc>> flags;
    wxVariantHashArray groups;
    try
    {
        // A file that exists must read as a database; a missing one in an existing folder starts empty.
        if (wxFileExists(filePath) && !wxSqliteHelper::CheckDBFile(filePath))
        {
            Logger::logf(0, "QuorFlagDescManager::LoadDescriptorFromFile %s is no SQLite database", filePath);
            return false;
        }
        wxSQLite3Database db;
        wxSqliteHelper::OpenConnection(db, filePath);
        ColumnDescArrayHash tables = FlagTables();
        // Has to run before the queries: they name columns such as help_file that a new or partial
        // file may lack, and a missing one would raise an error.
        wxSqliteHelper::DatabaseCheck(db, tables, wxString());

        wxSQLite3ResultSet groupRows = db.ExecuteQuery("select * from groups order by title asc;");
        while (groupRows.NextRow())
        {
            wxVariantHash group;
            wxSqliteHelper::SQLLineToVariantHash(groupRows, group);
            groups.Add(group);
        }
        groupRows.Finalize();

        // The inner join leaves out flags with no matching group. The group title gets its own
        // alias because both tables have a title column. The sorting also sets the order of the
        // flags in the store and decides which of two equal names comes last.
        wxSQLite3ResultSet rows = db.ExecuteQuery(
            "select f.help_file,group_id,f.id,name,f.title,autosize,g.title group_title from flags f inner "
            "join groups g on g.id = f.group_id order by group_title,UPPER(f.title) asc;");
        while (rows.NextRow())
        {
            auto flag = std::make_unique<QuorFlagDesc>();
            const long id = rows.GetInt("id", 0);
            (*flag)["id"] = id;
            (*flag)["name"] = wxSqliteHelper::Text(rows, "name", wxString());
            (*flag)["autosize"] = rows.GetInt("autosize", 0) != 0;
            (*flag)["title"] = wxSqliteHelper::Text(rows, "title", wxString());
            (*flag)["group_id"] = static_cast<long>(rows.GetInt("group_id", 0));
            (*flag)["group_title"] = wxSqliteHelper::Text(rows, "group_title", wxString());
            (*flag)["help_file"] = wxSqliteHelper::Text(rows, "help_file", wxString());

            wxSQLite3Statement stateQuery = db.PrepareStatement("select * from states where flag_id=?;");
            stateQuery.Bind(1, wxLongLong(id));
            wxSQLite3ResultSet stateRows = stateQuery.ExecuteQuery();
            while (stateRows.NextRow())
            {
                wxVariantHash props;
                wxSqliteHelper::SQLLineToVariantHash(stateRows, props);
                // A NULL value is filed under 0, and a later row with the same value replaces the
                // earlier one: two rows with value 1 leave one state.
                flag->m_states[stateRows.GetInt("value", 0)] = QuorFlagStateDesc(props);
            }
            stateRows.Finalize();
            stateQuery.Finalize();

            const wxString name = flag->GetText("name");
            auto same = std::find_if(flags.begin(), flags.end(),
                                     [&](const auto& held) { return held->GetText("name") == name; });
            // The later flag takes the slot of the earlier one: names A, B, A give the second A at
            // 0 and B at 1. Searching the local list, not m_flags, keeps flags of the previous
            // file out of it.
            if (same != flags.end())
                *same = std::move(flag);
            else
                flags.push_back(std::move(flag));
        }
        rows.Finalize();
        db.Close();
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::logf(0, "QuorFlagDescManager::LoadDescriptorFromFile %s: %s", filePath, e.GetMessage());
        return false;
    }
    // Reached only after the database has been read and closed without an error. The assignment
    // destroys the previous flags, so pointers taken before a load must be fetched again.
    m_flags = std::move(flags);
    m_flagGroups = groups;
    m_filePath = filePath;
    return true;
}
