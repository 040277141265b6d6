/*
 * Supplies the code behind the shared containers: the element handling of the object arrays, and
 * the comparing and ordering logic of the maps. OrderedStringHash keeps a key list beside its
 * value map, and its methods change both together so that they hold the same keys. Both
 * comparisons check sizes first, then look up one side's keys in the other.
 */
#include "common/Containers.h"

#include "common/Logger.h"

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
    // Keys are unique, so with equal sizes one pass suffices: {1:5} against {2:5} gets past this
    // test and fails when key 1 is not found.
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
    // The lookup has to come before the assignment, because indexing creates the entry and a new
    // key would then never reach m_keys.
    if (m_values.find(key) == m_values.end())
        m_keys.Add(key);
    m_values[key] = value;
}

void OrderedStringHash::remove(const wxString& key)
{
    auto it = m_values.find(key);
    // Returning here also keeps wxArrayString::Remove from asserting, as it does for a string it
    // does not hold.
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

bool compare(const wxString2Int2DoubleHash& hash1, const wxString2Int2DoubleHash& hash2)
{
    if (hash1.size() != hash2.size())
    {
        LOG_HERE(wxString::Format("NOT EQUAL, hash1.size() = %d, hash2.size() = %d", int(hash1.size()),
                                  int(hash2.size())));
        return false;
    }
    bool equal = true;
    // A missing name or a different record count ends the whole comparison, while a differing
    // record ends only its own name.
    for (const auto& named : hash1)
    {
        auto other = hash2.find(named.first);
        if (other == hash2.end())
        {
            LOG_HERE(" NOT EQUAL, key not found : " + named.first);
            return false;
        }
        const RecordSeries& inner1 = named.second;
        const RecordSeries& inner2 = other->second;
        if (inner1.size() != inner2.size())
        {
            LOG_HERE(wxString::Format(
                "NOT EQUAL, key = %s, itHash1->second.size() = %d, itHash2->second.size() = %d", named.first,
                int(inner1.size()), int(inner2.size())));
            return false;
        }
        // One line per differing name is enough for the self-test; the rest of that name is skipped.
        for (const auto& record : inner1)
        {
            auto value2 = inner2.find(record.first);
            if (value2 == inner2.end())
            {
                LOG_HERE(wxString::Format(" NOT EQUAL, key not found : %d", record.first));
                equal = false;
                break;
            }
            if (record.second != value2->second)
            {
                LOG_HERE(wxString::Format(
                    " NOT EQUAL, key1 = %s, key2 = %d, different values : hash1 = %f , hash2 = %f",
                    named.first, record.first, record.second, value2->second));
                equal = false;
                break;
            }
        }
    }
    if (equal)
        LOG_HERE("EQUAL");
    return equal;
}
