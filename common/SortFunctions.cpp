#include "common/SortFunctions.h"

#include "common/Logger.h"

#include <climits>

namespace {
// The first "major.minor.patch" of a text, each a run of decimal digits of any length, and what follows it.
struct VersionTriple
{
    unsigned long part[3] = {0, 0, 0};
    wxString suffix;
    bool found = false;

    explicit VersionTriple(const wxString& text)
    {
        for (size_t start = 0; start < text.length() && !found; ++start)
        {
            if (!wxIsdigit(text[start]) || (start > 0 && wxIsdigit(text[start - 1])))
                continue;
            size_t i = start;
            int parts = 0;
            while (parts < 3 && i < text.length() && wxIsdigit(text[i]))
            {
                unsigned long number = 0;
                for (; i < text.length() && wxIsdigit(text[i]); ++i)
                {
                    const unsigned long digit = static_cast<unsigned long>(text[i].GetValue() - '0');
                    number = number > (ULONG_MAX - digit) / 10 ? ULONG_MAX : number * 10 + digit;
                }
                part[parts++] = number;
                if (parts < 3)
                {
                    if (i + 1 < text.length() && text[i] == '.' && wxIsdigit(text[i + 1]))
                        ++i;
                    else
                        break;
                }
            }
            if (parts == 3)
            {
                found = true;
                suffix = text.Mid(i);
            }
        }
    }
    bool operator<(const VersionTriple& o) const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (part[i] != o.part[i])
                return part[i] < o.part[i];
        }
        return false;
    }
    bool operator==(const VersionTriple& o) const
    {
        return part[0] == o.part[0] && part[1] == o.part[1] && part[2] == o.part[2];
    }
};

int compareText(wxVariantIntHash** a, wxVariantIntHash** b, int item)
{
    return SortFunctions::ItemText((**a)[item]).CmpNoCase(SortFunctions::ItemText((**b)[item]));
}

int compareLong(wxVariantIntHash** a, wxVariantIntHash** b, int item)
{
    const long va = SortFunctions::ItemLong((**a)[item]);
    const long vb = SortFunctions::ItemLong((**b)[item]);
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

int compareVersion(wxVariantIntHash** a, wxVariantIntHash** b, int item)
{
    return CompareDeviceFirmwareString(SortFunctions::ItemText((**a)[item]),
                                       SortFunctions::ItemText((**b)[item]));
}

bool isDeviceFirmware(const wxString& text)
{
    return text.StartsWith("k7") || text.StartsWith("K7");
}
} // namespace

int CompareFirmwareString(const wxString& a, const wxString& b)
{
    // Each number of the version is compared as a number, so 1.1.100 is newer than 1.1.99.
    const VersionTriple va(a);
    if (!va.found)
        return b.Cmp(a);
    const VersionTriple vb(b);
    if (!vb.found)
        return b.Cmp(a);
    if (va < vb)
        return 1;
    if (va == vb)
        return vb.suffix.Cmp(va.suffix);
    return -1;
}

int CompareDeviceFirmwareString(const wxString& a, const wxString& b)
{
    const bool ka = isDeviceFirmware(a);
    const bool kb = isDeviceFirmware(b);
    if (ka && !kb)
        return -1;
    if (kb && !ka)
        return 1;
    return CompareFirmwareString(a, b);
}

wxString SortFunctions::ItemText(const wxVariant& value)
{
    return value.IsNull() ? wxString() : value.MakeString();
}

long SortFunctions::ItemLong(const wxVariant& value)
{
    if (value.IsNull())
        return 0;
    const wxString type = value.GetType();
    if (type == "long")
        return value.GetLong();
    if (type == "bool")
        return value.GetBool() ? 1 : 0;
    if (type == "double")
        return static_cast<long>(value.GetDouble());
    // The framework's getter asserts on a text that is not a number, so the leading integer of the
    // text is read here: blanks, a sign, then decimal digits up to the first other character.
    const wxString text = value.MakeString();
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long magnitude = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        magnitude = magnitude * 10 + (text[i].GetValue() - '0');
        if (magnitude > 0x7FFFFFFFFFFFLL)
            break;
    }
    long long result = negative ? -magnitude : magnitude;
    if (result > LONG_MAX)
        return LONG_MAX;
    if (result < LONG_MIN)
        return LONG_MIN;
    return static_cast<long>(result);
}

#define QUOR_SORT_FUNCTIONS_FOR_ITEM(N)                                                                      \
    int SortFunctions::compare_func_item_##N##_asc(wxVariantIntHash** a, wxVariantIntHash** b)               \
    {                                                                                                        \
        return compareText(a, b, N);                                                                         \
    }                                                                                                        \
    int SortFunctions::compare_func_item_##N##_desc(wxVariantIntHash** a, wxVariantIntHash** b)              \
    {                                                                                                        \
        return compareText(b, a, N);                                                                         \
    }                                                                                                        \
    int SortFunctions::compare_func_item_##N##_asc_num(wxVariantIntHash** a, wxVariantIntHash** b)           \
    {                                                                                                        \
        return compareLong(a, b, N);                                                                         \
    }                                                                                                        \
    int SortFunctions::compare_func_item_##N##_desc_num(wxVariantIntHash** a, wxVariantIntHash** b)          \
    {                                                                                                        \
        return compareLong(b, a, N);                                                                         \
    }                                                                                                        \
    int SortFunctions::compare_func_item_##N##_asc_fwv(wxVariantIntHash** a, wxVariantIntHash** b)           \
    {                                                                                                        \
        return compareVersion(b, a, N);                                                                      \
    }                                                                                                        \
    int SortFunctions::compare_func_item_##N##_desc_fwv(wxVariantIntHash** a, wxVariantIntHash** b)          \
    {                                                                                                        \
        return compareVersion(a, b, N);                                                                      \
    }
QUOR_SORT_FUNCTIONS_FOR_ITEM(0)
QUOR_SORT_FUNCTIONS_FOR_ITEM(1)
QUOR_SORT_FUNCTIONS_FOR_ITEM(2)
#undef QUOR_SORT_FUNCTIONS_FOR_ITEM

namespace {
template <class Hash> HashCompareResult* compareHashes(Hash& first, Hash& second)
{
    auto* result = new HashCompareResult;
    result->count = static_cast<wxUint32>(second.size());
    for (typename Hash::iterator it = second.begin(); it != second.end(); ++it)
    {
        typename Hash::iterator found = first.find(it->first);
        if (found == first.end())
        {
            Logger::log(LOG_MESSAGE, "HashCompare::compare() Key not found: " + it->first);
            result->missing.Add(it->first);
        }
        else if (HashCompare::compareValue(it->first, found->second, it->second) == 1)
        {
            Logger::log(LOG_MESSAGE, "HashCompare::compare() Value is different in key: " + it->first);
            result->differing.Add(it->first);
        }
    }
    return result;
}
} // namespace

HashCompareResult* HashCompare::compare(StringHash& first, StringHash& second)
{
    return compareHashes(first, second);
}

HashCompareResult* HashCompare::compare(String2Uint32Hash& first, String2Uint32Hash& second, unsigned int)
{
    return compareHashes(first, second);
}

int HashCompare::compareValue(const wxString& key, const wxString& a, const wxString& b)
{
    if (a.CmpNoCase(b) == 0)
        return 0;
    if (!key.StartsWith("j"))
        return 1;
    return a.Left(2) == b.Left(2) ? 2 : 1;
}

int HashCompare::compareValue(const wxString& key, unsigned int a, unsigned int b)
{
    if (a == b)
        return 0;
    if (!key.StartsWith("j"))
        return 1;
    const unsigned int ra = norm(a) % 256;
    const unsigned int rb = norm(b) % 256;
    if (ra == rb)
        return 0;
    return (ra > rb ? ra - rb : rb - ra) <= 2 ? 2 : 1;
}
