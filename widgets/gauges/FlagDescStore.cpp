/*
 * Keeps flag descriptions and their group titles in memory and reads typed values from their
 * property tables. A search that finds nothing returns the built-in null description instead of a
 * null pointer, so callers can read the result without a check. Search results point into the
 * store: those for added flags end with Clear, and AddFlag with a known name changes what they
 * show.
 */
#include "widgets/gauges/FlagDescStore.h"

#include <algorithm>

wxString QuorFlagStateDesc::text(const wxString& key) const
{
    const auto it = m_props.find(key);
    return it == m_props.end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

wxColour QuorFlagStateDesc::colour(const wxString& key) const
{
    const wxString value = text(key);
    // An absent or empty entry gives a default wxColour, whose IsOk is false.
    return value.empty() ? wxColour() : wxColour(value);
}

int QuorFlagStateDesc::GetFlashInterval() const
{
    long ms = 0;
    // Missing, non-numeric, zero and negative times give 500 ms; "250" gives 250.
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
    // Groups stay sorted by title, case-sensitively; <= puts an equal title after those already
    // held. B goes to index 1 between A and C.
    while (at < m_flagGroups.GetCount() && m_flagGroups[at]["title"].GetString() <= title)
        ++at;
    m_flagGroups.Insert(group, at);
}

void QuorFlagDescManager::AddFlag(const QuorFlagDesc& flag)
{
    const wxString name = flag.GetText("name");
    // Names are unique here. Assigning into the held object keeps its address, so pointers handed
    // out earlier stay valid; flags without a name share the empty one and replace each other.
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
    // A flag without an id counts as -1, the null description's own id.
    for (const auto& flag : m_flags)
        if (flag->GetLong("id", -1) == id)
            return flag.get();
    return &m_nullDesc;
}

void QuorFlagDescManager::GetAllDesc(QuorFlagDescArray& array) const
{
    // The pointers are appended in the order of adding; the array is not emptied first and the
    // null description is not included.
    for (const auto& flag : m_flags)
        array.push_back(flag.get());
}
