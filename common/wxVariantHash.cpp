/*
 * Gives bags and arrays of variants deep copies on top of wxVariant's reference counting. The copy
 * constructors send each value through DeepCopyVariant, which picks a route by type: null, list,
 * registered copier, or the data's own Clone. A nested bag takes the Clone route, which
 * copy-constructs it and so returns to DeepCopyVariant for the values inside. Merge, SetParam and
 * GetParam assign variants plainly, so those values stay shared with their source. Copiers sit in
 * one process-wide registry behind a mutex.
 */
#include "common/wxVariantHash.h"

#include "common/Logger.h"

#include <map>
#include <mutex>

#include <wx/arrimpl.cpp>

// These macros need arrimpl.cpp included above them and the complete element types, because the
// arrays own heap copies of their elements and delete them.
WX_DEFINE_OBJARRAY(wxVariantArrayBase)
WX_DEFINE_OBJARRAY(wxVariantHashArray)
WX_DEFINE_OBJARRAY(wxVariantHashArrayArray)
WX_DEFINE_OBJARRAY(wxVariantIntHashArray)

wxIMPLEMENT_DYNAMIC_CLASS(wxVariantHash, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxVariantArray, wxObject);

namespace {
struct CopierRegistry
{
    std::mutex mutex;
    std::map<wxString, VariantDeepCopier> copiers;
};

// Built on first use, so another file's static initialiser can register a copier whatever the
// initialisation order.
CopierRegistry& copierRegistry()
{
    static CopierRegistry registry;
    return registry;
}

// The lock ends on return, before the copier runs. A copier may therefore call DeepCopyVariant,
// which comes back here, without deadlocking on the non-recursive mutex.
VariantDeepCopier findCopier(const wxString& type)
{
    CopierRegistry& registry = copierRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.copiers.find(type);
    return it == registry.copiers.end() ? nullptr : it->second;
}

// Values of the program's own types have no text form, so they add nothing between the commas.
void appendValue(wxString& text, const wxVariant& value, const wxString& nestedType)
{
    // Only the container's own kind gets a marker: an array inside a bag takes the other branch.
    if (value.GetType() == nestedType)
        text << "(" << nestedType << "),";
    else
        text << value.MakeString() << ",";
}

// Values 1 and 2 arrive as "1,2," and leave as "1,2". A single value without text arrives as ","
// and leaves empty, just like a container with no values.
wxString withoutLastComma(wxString text)
{
    if (!text.empty())
        text.RemoveLast();
    return text;
}
} // namespace

wxVariant DeepCopyVariant(const wxVariant& variant)
{
    const wxString name = variant.GetName();
    if (variant.IsNull())
    {
        wxVariant copy;
        copy.SetName(name);
        return copy;
    }
    const wxString type = variant.GetType();
    // A list's own clone would copy its element variants by reference count.
    if (type == "list")
    {
        wxVariant copy;
        // Append needs list data to work on, and this also keeps an empty list a list instead of
        // turning it into a null variant.
        copy.NullList();
        for (auto node = variant.GetList().GetFirst(); node; node = node->GetNext())
            copy.Append(DeepCopyVariant(*node->GetData()));
        copy.SetName(name);
        return copy;
    }
    if (VariantDeepCopier copier = findCopier(type))
    {
        wxVariant copy = copier(variant);
        copy.SetName(name);
        return copy;
    }
    wxVariantData* clone = variant.GetData()->Clone();
    // A foreign data type that cannot clone itself can only be shared.
    if (clone == nullptr)
        return variant;
    // The new variant takes over the clone's reference, so nothing here deletes it.
    return wxVariant(clone, name);
}

// A later registration for the same type replaces the earlier one, and null removes it. Copiers
// for "null" or "list" would not be reached, since DeepCopyVariant handles both before it looks
// here.
void RegisterVariantDeepCopier(const wxString& type, VariantDeepCopier copier)
{
    CopierRegistry& registry = copierRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (copier == nullptr)
        registry.copiers.erase(type);
    else
        registry.copiers[type] = copier;
}

void VariantTransport::ReportMismatch(const wxString& expected, const wxVariant& variant)
{
    Logger::log(LOG_WARNING,
                wxString::Format("a variant of type '%s' was read as '%s'; the value is left empty",
                                 variant.IsNull() ? wxString("null") : variant.GetType(), expected));
}

// The map base starts empty because copying it would carry the variants over by reference count.
wxVariantHash::wxVariantHash(const wxVariantHash& other) : wxObject(), wxVariantHashBase()
{
    for (const auto& entry : other)
        (*this)[entry.first] = DeepCopyVariant(entry.second);
}

wxVariantHash::wxVariantHash(const wxVariant& variant)
{
    *this << variant;
}

wxVariantHash& wxVariantHash::operator=(const wxVariantHash& other)
{
    if (this != &other)
    {
        // `other` may live inside one of this bag's own values, so it is copied before any is released.
        const wxVariantHash copy(other);
        clear();
        // Plain assignment is enough: the values were already copied deeply into `copy`, whose own
        // references end with this block.
        for (const auto& entry : copy)
            (*this)[entry.first] = entry.second;
    }
    return *this;
}

// Merging {a=2, b=3} into {a=1} gives a=1, b=3, or a=2, b=3 with `overwrite`. Merging a bag into
// itself inserts nothing while iterating, as each name is found.
void wxVariantHash::Merge(const wxVariantHash& other, bool overwrite)
{
    for (const auto& entry : other)
    {
        auto it = find(entry.first);
        if (it == end())
            (*this)[entry.first] = entry.second;
        else if (overwrite)
            it->second = entry.second;
    }
}

wxString wxVariantHash::ToString() const
{
    wxString text;
    for (const auto& entry : *this)
        appendValue(text, entry.second, "wxVariantHash");
    return withoutLastComma(text);
}

bool wxVariantHash::operator==(const wxVariantHash& other) const
{
    if (size() != other.size())
        return false;
    // With equal sizes, finding each of this bag's names in `other` also proves that `other` has
    // no extra name.
    for (const auto& entry : *this)
    {
        auto it = other.find(entry.first);
        if (it == other.end() || !(it->second == entry.second))
            return false;
    }
    return true;
}

wxVariantArray::wxVariantArray(const wxVariantArray& other) : wxObject(), wxVariantArrayBase()
{
    Alloc(other.GetCount());
    for (size_t i = 0; i < other.GetCount(); ++i)
        Add(DeepCopyVariant(other[i]));
}

wxVariantArray::wxVariantArray(const wxVariant& variant)
{
    *this << variant;
}

wxVariantArray& wxVariantArray::operator=(const wxVariantArray& other)
{
    if (this != &other)
    {
        // `other` may live inside one of this array's own elements, so it is copied before any is released.
        const wxVariantArray copy(other);
        Clear();
        Alloc(copy.GetCount());
        for (size_t i = 0; i < copy.GetCount(); ++i)
            Add(copy[i]);
    }
    return *this;
}

wxString wxVariantArray::ToString() const
{
    wxString text;
    for (size_t i = 0; i < GetCount(); ++i)
        appendValue(text, (*this)[i], "wxVariantArray");
    return withoutLastComma(text);
}

bool wxVariantArray::operator==(const wxVariantArray& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (size_t i = 0; i < GetCount(); ++i)
    {
        if (!((*this)[i] == other[i]))
            return false;
    }
    return true;
}

void Paramable::SetParam(const wxString& name, const wxVariant& value)
{
    m_params[name] = value;
}

// The result shares its data with the stored value, so it needs DeepCopyVariant before it goes to
// another thread.
wxVariant Paramable::GetParam(const wxString& name, const wxVariant& defaultValue) const
{
    auto it = m_params.find(name);
    return it == m_params.end() ? defaultValue : it->second;
}

// Unlike MergeParams, this drops the present parameters and copies the new ones deeply.
void Paramable::SetParams(const wxVariantHash& params)
{
    m_params = params;
}

void Paramable::MergeParams(const wxVariantHash& params, bool overwrite)
{
    m_params.Merge(params, overwrite);
}
