#include "common/Containers.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_OBJARRAY(DoubleArray)
WX_DEFINE_OBJARRAY(RealPointArray)
WX_DEFINE_OBJARRAY(RealPointArrayArray)
WX_DEFINE_OBJARRAY(StringHashArray)

wxIMPLEMENT_DYNAMIC_CLASS(Int2IntHash, wxObject);

Int2IntHash::Int2IntHash(const wxVariant& variant)
{
    *this << variant;
}

bool Int2IntHash::operator==(const Int2IntHash& other) const
{
    if (size() != other.size())
        return false;
    for (const auto& entry : *this)
    {
        auto it = other.find(entry.first);
        if (it == other.end() || it->second != entry.second)
            return false;
    }
    return true;
}

void OrderedStringHash::add(const wxString& key, const wxString& value)
{
    if (m_values.find(key) == m_values.end())
        m_keys.Add(key);
    m_values[key] = value;
}

void OrderedStringHash::remove(const wxString& key)
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return;
    m_values.erase(it);
    m_keys.Remove(key);
}

void OrderedStringHash::clear()
{
    m_values.clear();
    m_keys.Clear();
}
