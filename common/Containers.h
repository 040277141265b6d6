// The shared name-keyed maps, sets and object arrays, the insertion-ordered OrderedStringHash and the
// variant-borne Int2IntHash. Hash maps create a default entry when indexed with an absent key; use find.
#pragma once

#include "common/ChangeCount.h"
#include "common/InsertionOrderHash.h"
#include "common/RecordSeries.h"
#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/hashset.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstdint>

WX_DECLARE_OBJARRAY(double, DoubleArray);
WX_DECLARE_OBJARRAY(wxRealPoint, RealPointArray);
WX_DECLARE_OBJARRAY(RealPointArray, RealPointArrayArray);

WX_DECLARE_STRING_HASH_MAP(double, DoubleHashBase);

// Name-to-value map that counts the changes which can free its entries (erase, clear, assignment), so a
// reader that keeps the address of a value knows when it must look the name up again. Inserting and
// overwriting never move an entry. Counts are unique across all maps of the process: a map made where a
// destroyed one lay never shows the count that a reader remembered.
class DoubleHash : public DoubleHashBase
{
public:
    using DoubleHashBase::DoubleHashBase;
    DoubleHash() = default;
    DoubleHash(const DoubleHash& other) : DoubleHashBase(other) {}
    DoubleHash& operator=(const DoubleHash& other)
    {
        if (this != &other)
        {
            DoubleHashBase::operator=(other);
            m_generation = nextChangeCount();
        }
        return *this;
    }

    void clear()
    {
        DoubleHashBase::clear();
        m_generation = nextChangeCount();
    }
    size_type erase(const key_type& key)
    {
        size_type erased = DoubleHashBase::erase(key);
        if (erased)
        {
            m_generation = nextChangeCount();
        }
        return erased;
    }
    void erase(const iterator& it) { erase(wxString(it->first)); }

    /// Changes whenever an address of a value taken before may have become invalid.
    const uint64_t& generation() const { return m_generation; }

private:
    uint64_t m_generation = nextChangeCount();
};
WX_DECLARE_STRING_HASH_MAP(wxString, StringHash);
WX_DECLARE_STRING_HASH_MAP(bool, BoolHash);
WX_DECLARE_STRING_HASH_MAP(int, String2IntHash);
WX_DECLARE_STRING_HASH_MAP(DoubleArray, DoubleArrayHash);
// The two maps of array pointers never delete the arrays; their owners do.
WX_DECLARE_STRING_HASH_MAP(DoubleArray*, DoubleArrayPtrHash);
WX_DECLARE_STRING_HASH_MAP(DoubleArray*, TableHash);

WX_DECLARE_HASH_MAP(int, wxString, wxIntegerHash, wxIntegerEqual, Int2StringHash);
WX_DECLARE_HASH_MAP(int, int, wxIntegerHash, wxIntegerEqual, Int2IntHashBase);
WX_DECLARE_HASH_MAP(int, wxArrayString, wxIntegerHash, wxIntegerEqual, Int2ArrayStringHash);
WX_DECLARE_HASH_MAP(int, double, wxIntegerHash, wxIntegerEqual, Int2DoubleHash);

// Value history of a span of log records: symbol name to (record index to value), a column per name.
WX_DECLARE_STRING_HASH_MAP(RecordSeries, wxString2Int2DoubleHash);

WX_DECLARE_HASH_SET(wxString, wxStringHash, wxStringEqual, StringSet);
WX_DECLARE_HASH_SET(wxString, wxStringHash, wxStringEqual, StringHashSet);

WX_DECLARE_OBJARRAY(StringHash, StringHashArray);

// Int-to-int map that can travel inside a wxVariant (type name "Int2IntHash").
class Int2IntHash : public wxObject, public Int2IntHashBase
{
public:
    Int2IntHash() = default;
    // The map held by `variant`; empty when the variant holds no Int2IntHash.
    Int2IntHash(const wxVariant& variant);

    bool operator==(const Int2IntHash& other) const;
    bool operator!=(const Int2IntHash& other) const { return !(*this == other); }

    wxDECLARE_DYNAMIC_CLASS(Int2IntHash);
};

QUOR_VARIANT_TYPE(Int2IntHash)

// Text-to-text map that remembers the order in which keys were first added.
class OrderedStringHash
{
public:
    OrderedStringHash() = default;
    virtual ~OrderedStringHash() = default;

    // Sets the value; a new key goes to the end of the order, a known one keeps its place.
    void add(const wxString& key, const wxString& value);
    // Removes the key and its value; an absent key changes nothing.
    void remove(const wxString& key);
    void clear();

    const wxArrayString& keys() const { return m_keys; }
    const StringHash& values() const { return m_values; }

private:
    wxArrayString m_keys;
    StringHash m_values;
};

// Whether two history tables hold the same names, record indexes and values (doubles compared exactly).
// A diagnostic for the log history's self-test: logs the first difference of each differing name, or
// "EQUAL".
bool compare(const wxString2Int2DoubleHash& hash1, const wxString2Int2DoubleHash& hash2);
