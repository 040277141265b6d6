// The property bag wxVariantHash with its array and map companions, and the one way the program's own
// value types travel inside a wxVariant: a variant-data class per type whose GetType() is the type's name.
#pragma once

#include <wx/clntdata.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/variant.h>

// Returns a copy of `variant` that shares no reference-counted data with it, however deeply bags,
// arrays and lists nest. wx reference counts are not atomic, so anything that crosses to another thread
// (an event clone, a job's result) must be copied this way on the sending thread.
wxVariant DeepCopyVariant(const wxVariant& variant);

// Copies the value of one variant type deeply; see RegisterVariantDeepCopier.
using VariantDeepCopier = wxVariant (*)(const wxVariant& variant);

// Installs the deep copier for variants whose GetType() is `type`. Types whose variant data clones
// deeply need none; this is for types whose copies share reference-counted data (the GUI side registers
// "wxColour" and "wxBitmap", which this headless layer cannot construct).
void RegisterVariantDeepCopier(const wxString& type, VariantDeepCopier copier);

// Holds one T inside a wxVariant. GetType() is T's registered class name, which is how readers recognise
// the value before taking it out. T must be a wxObject with wx class information, copy deeply, and
// have operator== (variants holding T compare by content).
template <class T> class ValueVariantData : public wxVariantData
{
public:
    explicit ValueVariantData(const T& value) : m_value(value) {}

    const T& GetValue() const { return m_value; }

    bool Eq(wxVariantData& other) const override
    {
        const auto* same = dynamic_cast<const ValueVariantData<T>*>(&other);
        return same != nullptr && same->m_value == m_value;
    }
    wxString GetType() const override { return wxCLASSINFO(T)->GetClassName(); }
    wxClassInfo* GetValueClassInfo() override { return wxCLASSINFO(T); }
    wxVariantData* Clone() const override { return new ValueVariantData<T>(m_value); }

private:
    T m_value;
};

namespace VariantTransport {
// Logs that a variant of the wrong type was asked for a value of type `expected`.
void ReportMismatch(const wxString& expected, const wxVariant& variant);

template <class T> wxVariant& Put(wxVariant& variant, const T& value)
{
    variant.SetData(new ValueVariantData<T>(value));
    return variant;
}

// A variant that is null or holds another type yields an empty (default) value, never a crash.
template <class T> T& Take(T& value, const wxVariant& variant)
{
    const auto* data = dynamic_cast<const ValueVariantData<T>*>(variant.GetData());
    if (data == nullptr)
    {
        ReportMismatch(wxCLASSINFO(T)->GetClassName(), variant);
        value = T();
    }
    else if (&data->GetValue() != &value)
    {
        value = data->GetValue();
    }
    return value;
}
} // namespace VariantTransport

// Declares the variant transport of a program value type T: T##VariantData and the pair of operators
// `variant << value` (stores a copy) and `value << variant` (takes a copy out).
#define QUOR_VARIANT_TYPE(T)                                                                                 \
    using T##VariantData = ValueVariantData<T>;                                                              \
    inline wxVariant& operator<<(wxVariant& variant, const T& value)                                         \
    {                                                                                                        \
        return VariantTransport::Put(variant, value);                                                        \
    }                                                                                                        \
    inline T& operator<<(T& value, const wxVariant& variant)                                                 \
    {                                                                                                        \
        return VariantTransport::Take(value, variant);                                                       \
    }

WX_DECLARE_STRING_HASH_MAP(wxVariant, wxVariantHashBase);

// Map from case-sensitive names to variants, without order. Copying a bag copies every value deeply,
// so two bags never share data and a copy may be handed to another thread.
class wxVariantHash : public wxObject, public wxVariantHashBase
{
public:
    wxVariantHash() = default;
    wxVariantHash(const wxVariantHash& other);
    // The bag held by `variant`; empty when the variant holds no bag.
    wxVariantHash(const wxVariant& variant);
    wxVariantHash& operator=(const wxVariantHash& other);

    // Adds the entries of `other`; for a name both hold, `other`'s value wins only when `overwrite`.
    void Merge(const wxVariantHash& other, bool overwrite);

    // The values (not the names) joined by commas; a nested bag shows as "(wxVariantHash)".
    wxString ToString() const;

    bool operator==(const wxVariantHash& other) const;
    bool operator!=(const wxVariantHash& other) const { return !(*this == other); }

    wxDECLARE_DYNAMIC_CLASS(wxVariantHash);
};

QUOR_VARIANT_TYPE(wxVariantHash)

WX_DECLARE_OBJARRAY(wxVariant, wxVariantArrayBase);

// An ordered array of variants that can itself travel inside a variant. Copies are deep, as for bags.
class wxVariantArray : public wxObject, public wxVariantArrayBase
{
public:
    wxVariantArray() = default;
    wxVariantArray(const wxVariantArray& other);
    // The array held by `variant`; empty when the variant holds no array.
    wxVariantArray(const wxVariant& variant);
    wxVariantArray& operator=(const wxVariantArray& other);

    // The elements joined by commas; a nested array shows as "(wxVariantArray)".
    wxString ToString() const;

    bool operator==(const wxVariantArray& other) const;
    bool operator!=(const wxVariantArray& other) const { return !(*this == other); }

    wxDECLARE_DYNAMIC_CLASS(wxVariantArray);
};

QUOR_VARIANT_TYPE(wxVariantArray)

WX_DECLARE_OBJARRAY(wxVariantHash, wxVariantHashArray);
WX_DECLARE_OBJARRAY(wxVariantHashArray, wxVariantHashArrayArray);

// One row of list data keyed by column number.
WX_DECLARE_HASH_MAP(int, wxVariant, wxIntegerHash, wxIntegerEqual, wxVariantIntHash);
WX_DECLARE_OBJARRAY(wxVariantIntHash, wxVariantIntHashArray);
WX_DECLARE_HASH_MAP(int, wxVariantIntHash, wxIntegerHash, wxIntegerEqual, Int2wxVariantIntHash);

// Bags kept by name (the font sizes of a gauge's text elements, the statistics of a symbol).
WX_DECLARE_STRING_HASH_MAP(wxVariantHash, wxVariantHashHash);

// Bags kept by an integer id; subscripting an absent id stores an empty bag.
WX_DECLARE_HASH_MAP(int, wxVariantHash, wxIntegerHash, wxIntegerEqual, Int2wxVariantHashHash);

// A bag attached to a list-control item, which owns and deletes it.
class wxVariantHashClientData : public wxClientData
{
public:
    explicit wxVariantHashClientData(const wxVariantHash& data = wxVariantHash()) : m_data(data) {}

    void SetData(const wxVariantHash& data) { m_data = data; }
    const wxVariantHash& GetData() const { return m_data; }

private:
    wxVariantHash m_data;
};

// Mix-in that gives a class a bag of named parameters.
class Paramable
{
public:
    Paramable() = default;
    virtual ~Paramable() = default;

    void SetParam(const wxString& name, const wxVariant& value);
    // A copy of the stored value, or of `defaultValue` when the name is absent; never inserts.
    wxVariant GetParam(const wxString& name, const wxVariant& defaultValue) const;
    void SetParams(const wxVariantHash& params);
    void MergeParams(const wxVariantHash& params, bool overwrite);
    const wxVariantHash& GetParams() const { return m_params; }

private:
    wxVariantHash m_params;
};
