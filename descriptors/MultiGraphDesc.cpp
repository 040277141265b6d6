/*
 * Holds the log graph's lanes and theme values in memory and answers lookups on them. A descriptor
 * is walked lane by lane and entry by entry, so every search follows display order. A theme keeps
 * variants under names, and the name decides whether a value is treated as a colour. Missing names
 * give the caller's default, while a value that is present but unreadable does not fall back to
 * it.
 */
#include "descriptors/MultiGraphDesc.h"

#include "drawing/DrawHelper.h"

MultiGraphDesc::MultiGraphDesc(const MultiGraphDesc& source)
{
    Set(&source);
}

// `source` must not be null. The temporary-id counter travels with the nodes, so new ids cannot
// collide with copied ones: with the counter at -3, the copy hands out -4 next.
void MultiGraphDesc::Set(const MultiGraphDesc* source)
{
    // Copying onto itself returns before `m_changed` is cleared, so pending edits stay marked.
    if (source == this)
        return;
    m_nodes = source->m_nodes;
    m_deletedSymbolIds = source->m_deletedSymbolIds;
    m_deletedNodeIds = source->m_deletedNodeIds;
    m_id = source->m_id;
    m_newItemId = source->m_newItemId;
    m_changed = false;
}

namespace {
wxString nameOf(const wxVariantHash& entry)
{
    const auto it = entry.find("name");
    return it == entry.end() ? wxString() : it->second.GetString();
}
} // namespace

void MultiGraphDesc::GetSymbolNameList(wxArrayString& names) const
{
    for (const MultiGraphDescNode& node : m_nodes)
        for (const wxVariantHash& entry : node.m_symbols)
            names.Add(nameOf(entry));
}

wxString MultiGraphDesc::GetFirstSymbol() const
{
    for (const MultiGraphDescNode& node : m_nodes)
        if (!node.m_symbols.empty())
            return nameOf(node.m_symbols.front());
    return wxString();
}

wxString MultiGraphDesc::GetLastSymbol() const
{
    for (auto node = m_nodes.rbegin(); node != m_nodes.rend(); ++node)
        if (!node->m_symbols.empty())
            return nameOf(node->m_symbols.back());
    return wxString();
}

// Values are compared as variants, type included, so a long 5 does not match the text "5".
const wxVariantHash* MultiGraphDesc::FindBy(const wxVariant& value, const wxString& key,
                                            const wxVariant& exceptValue, const wxString& exceptKey) const
{
    for (const MultiGraphDescNode& node : m_nodes)
        for (const wxVariantHash& entry : node.m_symbols)
        {
            const auto it = entry.find(key);
            if (it == entry.end())
                continue;
            if (!exceptValue.IsNull())
            {
                const auto except = entry.find(exceptKey);
                if (except == entry.end() || except->second == exceptValue)
                    continue;
            }
            if (it->second == value)
                return &entry;
        }
    return nullptr;
}

// The search itself leaves the object unchanged; the cast only gives back the write access that
// this non-const object already grants.
wxVariantHash* MultiGraphDesc::FindBy(const wxVariant& value, const wxString& key,
                                      const wxVariant& exceptValue, const wxString& exceptKey)
{
    const MultiGraphDesc& self = *this;
    return const_cast<wxVariantHash*>(self.FindBy(value, key, exceptValue, exceptKey));
}

wxColour MultiGraphTheme::GetColor(const wxString& name, const wxColour& def) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return def;
    wxColour colour;
    if (it->second.GetType() == "wxColour")
        colour << it->second;
    else
        colour = DrawHelper::ParseExtColorStr(it->second.GetString());
    return colour;
}

double MultiGraphTheme::GetDouble(const wxString& name, double def) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return def;
    // Text the variant conversion refuses is read again by ToCDouble, which expects a decimal
    // point whatever the user's locale.
    double v = 0;
    if (it->second.Convert(&v))
        return v;
    it->second.GetString().ToCDouble(&v);
    return v;
}

int MultiGraphTheme::GetInt(const wxString& name, int def) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return def;
    // SetByString keeps numbers as doubles, so this is the usual path; the fraction is cut off and
    // 2.9 gives 2.
    if (it->second.GetType() == "double")
        return static_cast<int>(it->second.GetDouble());
    long v = 0;
    return it->second.Convert(&v) ? static_cast<int>(v) : static_cast<int>(GetDouble(name, 0));
}

wxString MultiGraphTheme::GetString(const wxString& name, const wxString& def) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? def : it->second.GetString();
}

wxString MultiGraphTheme::MakeString(const wxString& name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return wxString();
    // Going through GetColor brings a colour held as text into the same written form as one held
    // as wxColour.
    if (IsColorName(name))
        return DrawHelper::GetColorAsString(GetColor(name, wxNullColour), wxC2S_HTML_SYNTAX);
    return it->second.MakeString();
}

// The name is tested before the text, so "12" becomes a colour under a name containing "color" and
// the number 12.0 under others. `m_changed` is left alone; SaveMultiGraphTheme skips a theme until
// the caller sets it.
void MultiGraphTheme::SetByString(const wxString& name, const wxString& text)
{
    wxVariant value;
    double number = 0;
    if (IsColorName(name))
        value << DrawHelper::ParseExtColorStr(text);
    else if (text.ToCDouble(&number))
        value = number;
    else
        value = text;
    m_values[name] = value;
}
