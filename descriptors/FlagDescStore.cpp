#include "descriptors/FlagDescStore.h"

#include "common/Logger.h"
#include "drawing/DrawHelper.h"

#include <wx/filefn.h>

#include <algorithm>

wxString QuorFlagStateDesc::text(const wxString& key) const
{
    const auto it = m_props.find(key);
    return it == m_props.end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

wxColour QuorFlagStateDesc::colour(const wxString& key) const
{
    const wxString value = text(key);
    // Colours come as the database holds them: names, "#RRGGBB", "rgb(...)" and "rgba(...)".
    return value.empty() ? wxColour() : DrawHelper::ParseExtColorStr(value);
}

int QuorFlagStateDesc::GetFlashInterval() const
{
    long ms = 0;
    if (!text("flash_time_ms").ToLong(&ms) || ms <= 0)
        return 500;
    return static_cast<int>(ms);
}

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

namespace {
QuorFlagStateDesc makeState(const wxString& text, const wxString& bg = wxString(),
                            const wxString& fg = wxString())
{
    wxVariantHash props;
    props["value"] = -1L;
    props["text"] = text;
    if (!bg.empty())
        props["bgcolor"] = bg;
    if (!fg.empty())
        props["fgcolor"] = fg;
    return QuorFlagStateDesc(props);
}
} // namespace

QuorFlagDescManager::QuorFlagDescManager()
    : m_defaultState(makeState("default")), m_disabledState(makeState("N/A", "#808080", "#CCCCCC"))
{
    m_nullDesc["id"] = -1L;
    m_nullDesc["name"] = wxString("nulldesc");
    m_nullDesc["title"] = wxString("nulldesc");
    m_nullDesc["group_title"] = wxString();
    m_nullDesc["autosize"] = 0L;
    for (int value : {0, 1})
    {
        wxVariantHash props;
        props["value"] = static_cast<long>(value);
        props["text"] = wxString::Format("nulltext:%d", value);
        m_nullDesc.m_states[value] = QuorFlagStateDesc(props);
    }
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
    size_t at = 0;
    while (at < m_flagGroups.GetCount() && m_flagGroups[at]["title"].GetString() <= title)
        ++at;
    m_flagGroups.Insert(group, at);
}

void QuorFlagDescManager::AddFlag(const QuorFlagDesc& flag)
{
    const wxString name = flag.GetText("name");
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
    for (const auto& flag : m_flags)
        if (flag->GetLong("id", -1) == id)
            return flag.get();
    return &m_nullDesc;
}

void QuorFlagDescManager::GetAllDesc(QuorFlagDescArray& array) const
{
    for (const auto& flag : m_flags)
        array.push_back(flag.get());
}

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
        wxSqliteHelper::DatabaseCheck(db, tables, wxString());

        wxSQLite3ResultSet groupRows = db.ExecuteQuery("select * from groups order by title asc;");
        while (groupRows.NextRow())
        {
            wxVariantHash group;
            wxSqliteHelper::SQLLineToVariantHash(groupRows, group);
            groups.Add(group);
        }
        groupRows.Finalize();

        wxSQLite3ResultSet rows = db.ExecuteQuery(
            "select f.help_file,group_id,f.id,name,f.title,autosize,g.title group_title from flags f inner "
            "join groups g on g.id = f.group_id order by group_title,UPPER(f.title) asc;");
        while (rows.NextRow())
        {
            auto flag = std::make_unique<QuorFlagDesc>();
            const long id = rows.GetInt("id", 0);
            (*flag)["id"] = id;
            (*flag)["name"] = rows.GetString("name", wxString());
            (*flag)["autosize"] = rows.GetInt("autosize", 0) != 0;
            (*flag)["title"] = rows.GetString("title", wxString());
            (*flag)["group_id"] = static_cast<long>(rows.GetInt("group_id", 0));
            (*flag)["group_title"] = rows.GetString("group_title", wxString());
            (*flag)["help_file"] = rows.GetString("help_file", wxString());

            wxSQLite3Statement stateQuery = db.PrepareStatement("select * from states where flag_id=?;");
            stateQuery.Bind(1, wxLongLong(id));
            wxSQLite3ResultSet stateRows = stateQuery.ExecuteQuery();
            while (stateRows.NextRow())
            {
                wxVariantHash props;
                wxSqliteHelper::SQLLineToVariantHash(stateRows, props);
                flag->m_states[stateRows.GetInt("value", 0)] = QuorFlagStateDesc(props);
            }
            stateRows.Finalize();
            stateQuery.Finalize();

            const wxString name = flag->GetText("name");
            auto same = std::find_if(flags.begin(), flags.end(),
                                     [&](const auto& held) { return held->GetText("name") == name; });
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
    m_flags = std::move(flags);
    m_flagGroups = groups;
    m_filePath = filePath;
    return true;
}
