/*
 * Finds symbol entries, reads typed theme values by name and keeps the loaded profiles by id in
 * two ordered maps that own them. The plain getters return null for an unknown id, while the
 * Resolve pair goes on to profile 1 and then to a default member, so drawing code gets a reference
 * in every case. What is handed out points into the held objects and stays good until an Add call
 * replaces the profile of that id or the manager goes. UpdateSymbol changes an entry in place and
 * leaves the profile object where it is.
 */
#include "loghistory/graph/MultiGraphDesc.h"

#include <algorithm>

#include "common/Logger.h"

// The pointer leads into the node's own vector, so adding or removing lanes or entries can leave
// it dangling.
const wxVariantHash* MultiGraphDesc::FindBy(const wxVariant& value, const wxString& key,
                                            const wxVariant& value2, const wxString& key2) const
{
    for (const MultiGraphDescNode& node : nodes)
        for (const wxVariantHash& entry : node.symbols)
        {
            const auto it = entry.find(key);
            // wxVariant compares the type as well as the value: a long 5 does not match the string
            // "5".
            if (it == entry.end() || it->second != value)
                continue;
            if (!key2.empty())
            {
                const auto it2 = entry.find(key2);
                if (it2 == entry.end() || it2->second != value2)
                    continue;
            }
            return &entry;
        }
    return nullptr;
}

wxColour MultiGraphTheme::GetColor(const wxString& name, const wxColour& fallback) const
{
    const auto it = props.find(name);
    if (it == props.end())
        return fallback;
    wxColour colour;
    // A stored colour object is taken as it is, other values go through their text, such as
    // "#FF0000". Text that wxColour cannot parse leaves the colour not ok, and the fallback is
    // returned.
    if (it->second.GetType() == "wxColour")
        colour << it->second;
    else
        colour.Set(it->second.GetString());
    return colour.IsOk() ? colour : fallback;
}

double MultiGraphTheme::GetDouble(const wxString& name, double fallback) const
{
    const auto it = props.find(name);
    double v = 0;
    return it != props.end() && it->second.Convert(&v) ? v : fallback;
}

long MultiGraphTheme::GetInt(const wxString& name, long fallback) const
{
    const auto it = props.find(name);
    long v = 0;
    // Convert parses text too. A missing or unconvertible property gives the fallback and not the
    // 0 that v starts with.
    return it != props.end() && it->second.Convert(&v) ? v : fallback;
}

wxString MultiGraphTheme::GetString(const wxString& name, const wxString& fallback) const
{
    const auto it = props.find(name);
    return it == props.end() ? fallback : it->second.GetString();
}

void MultiGraphDescManager::AddDesc(std::unique_ptr<MultiGraphDesc> desc)
{
    const unsigned id = desc->id;
    // A profile already held under this id is destroyed here, and references to it go with it.
    m_descs[id] = std::move(desc);
}

void MultiGraphDescManager::AddTheme(std::unique_ptr<MultiGraphTheme> theme)
{
    const unsigned id = theme->id;
    m_themes[id] = std::move(theme);
}

const MultiGraphDesc* MultiGraphDescManager::GetMultiGraphDesc(unsigned id) const
{
    const auto it = m_descs.find(id);
    return it == m_descs.end() ? nullptr : it->second.get();
}

const MultiGraphTheme* MultiGraphDescManager::GetMultiGraphTheme(unsigned id) const
{
    const auto it = m_themes.find(id);
    return it == m_themes.end() ? nullptr : it->second.get();
}

const MultiGraphDesc& MultiGraphDescManager::ResolveDesc(unsigned id) const
{
    if (const MultiGraphDesc* d = GetMultiGraphDesc(id))
        return *d;
    if (const MultiGraphDesc* d = GetMultiGraphDesc(1))
    {
        Logger::log(LOG_WARNING, wxString::Format("log graph profile %u is not loaded, using profile 1", id));
        return *d;
    }
    Logger::log(LOG_WARNING,
                wxString::Format("log graph profile %u is not loaded, using an empty profile", id));
    // The default profile has id 0, so a caller that keeps the id of the result gets 0 in this
    // case.
    return m_defaultDesc;
}

const MultiGraphTheme& MultiGraphDescManager::ResolveTheme(unsigned id) const
{
    if (const MultiGraphTheme* t = GetMultiGraphTheme(id))
        return *t;
    if (const MultiGraphTheme* t = GetMultiGraphTheme(1))
    {
        Logger::log(LOG_WARNING, wxString::Format("log graph theme %u is not loaded, using theme 1", id));
        return *t;
    }
    Logger::log(LOG_WARNING, wxString::Format("log graph theme %u is not loaded, using built-in values", id));
    return m_defaultTheme;
}

namespace {
template <class Map> std::vector<std::pair<unsigned, wxString>> profilesByTitle(const Map& profiles)
{
    std::vector<std::pair<unsigned, wxString>> out;
    for (const auto& entry : profiles)
        out.emplace_back(entry.first, entry.second->title);
    // The map yields ascending ids and the stable sort keeps that order for equal titles: ids 3
    // and 8 with one title come out as 3, 8.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}
} // namespace

std::vector<std::pair<unsigned, wxString>> MultiGraphDescManager::GetMultiGraphDescProfiles() const
{
    return profilesByTitle(m_descs);
}

std::vector<std::pair<unsigned, wxString>> MultiGraphDescManager::GetMultiGraphThemeProfiles() const
{
    return profilesByTitle(m_themes);
}

bool MultiGraphDescManager::UpdateSymbol(unsigned descId, const wxVariantHash& entry)
{
    const auto desc = m_descs.find(descId);
    const auto id = entry.find("id");
    if (desc == m_descs.end() || id == entry.end())
        return false;
    for (MultiGraphDescNode& node : desc->second->nodes)
        for (wxVariantHash& stored : node.symbols)
        {
            const auto storedId = stored.find("id");
            if (storedId != stored.end() && storedId->second == id->second)
            {
                // The first entry with the id is overwritten and the search ends, so a second one
                // with the same id keeps its old content.
                stored = entry;
                return true;
            }
        }
    return false;
}
