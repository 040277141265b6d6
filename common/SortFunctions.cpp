/*
 * Orders list rows by text, number or firmware version, and compares two keyed tables. The public
 * row comparators are stamped out by a macro and forward to three helpers, which read cells
 * through ItemText and ItemLong; the descending order is obtained by swapping the arguments.
 * Version texts are cut out by a regular expression and compared as number triples. The table
 * comparison walks the second table, grades each pair with compareValue and collects the keys that
 * fail.
 */
#include "common/SortFunctions.h"

#include "common/Logger.h"

#include <wx/regex.h>

#include <climits>

namespace {
// A version triple parsed from "major.minor.patch"; missing or non-numeric parts are 0.
struct VersionTriple
{
    long part[3] = {0, 0, 0};

    explicit VersionTriple(const wxString& text)
    {
        // The '\0' escape character switches off wxSplit's escaping. Pieces after the third are
        // ignored.
        wxArrayString pieces = wxSplit(text, '.', '\0');
        for (size_t i = 0; i < pieces.GetCount() && i < 3; ++i)
            part[i] = SortFunctions::ItemLong(wxVariant(pieces[i]));
    }
    bool operator<(const VersionTriple& o) const
    {
        // The first differing part decides, and parts compare as numbers, so 1.2.9 is less than
        // 1.2.10 although plain text order says otherwise.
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

// Case is ignored, so "abc" and "ABC" rank as equal.
int compareText(wxVariantIntHash** a, wxVariantIntHash** b, int item)
{
    return SortFunctions::ItemText((**a)[item]).CmpNoCase(SortFunctions::ItemText((**b)[item]));
}

int compareLong(wxVariantIntHash** a, wxVariantIntHash** b, int item)
{
    const long va = SortFunctions::ItemLong((**a)[item]);
    const long vb = SortFunctions::ItemLong((**b)[item]);
    // Comparing instead of subtracting avoids overflow when the two values are far apart.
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

// Example: a = "1.2.9" and b = "1.2.10" return 1, which puts b first. With "1.2.3a" and "1.2.3b"
// the versions tie and the reversed suffix comparison again puts b first.
int CompareFirmwareString(const wxString& a, const wxString& b)
{
    // One digit, a dot, one digit, a dot and one or two digits, then the suffix; the first match
    // anywhere in the text counts.
    // A compiled expression keeps the state of its last match, so each thread has its own.
    static thread_local wxRegEx re("([0-9]\\.[0-9]\\.[0-9]{1,2})(.*)", wxRE_EXTENDED);
    if (!re.IsValid() || !re.Matches(a))
        return b.Cmp(a);
    // Both pieces of a must be fetched before the next Matches call, which overwrites the
    // positions that GetMatch reads.
    const wxString versionA = re.GetMatch(a, 1);
    const wxString suffixA = re.GetMatch(a, 2);
    if (!re.Matches(b))
        return b.Cmp(a);
    const VersionTriple va(versionA);
    const VersionTriple vb(re.GetMatch(b, 1));
    if (va < vb)
        return 1;
    if (va == vb)
        return re.GetMatch(b, 2).Cmp(suffixA);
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
    // Both texts are in the same group here, so the version alone decides.
    return CompareFirmwareString(a, b);
}

wxString SortFunctions::ItemText(const wxVariant& value)
{
    return value.IsNull() ? wxString() : value.MakeString();
}

// Example: the text " -42abc" skips the blank, notes the sign, reads 42 and stops at "a", giving
// -42. An empty text gives 0.
long SortFunctions::ItemLong(const wxVariant& value)
{
    if (value.IsNull())
        return 0;
    const wxString type = value.GetType();
    if (type == "long")
        return value.GetLong();
    if (type == "bool")
        return value.GetBool() ? 1 : 0;
    // The cast drops the fraction, so 2.9 reads as 2 and -2.9 as -2.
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
        // The limit is tested after each digit, so magnitude is at most 0x7FFFFFFFFFFF before the
        // next multiplication by ten and cannot overflow a long long. Digits after the break are
        // not read.
        magnitude = magnitude * 10 + (text[i].GetValue() - '0');
        if (magnitude > 0x7FFFFFFFFFFFLL)
            break;
    }
    long long result = negative ? -magnitude : magnitude;
    // These clamps matter where long has 32 bits: "3000000000" then becomes 2147483647. With a
    // 64-bit long the digit limit above keeps the value well inside the range.
    if (result > LONG_MAX)
        return LONG_MAX;
    if (result < LONG_MIN)
        return LONG_MIN;
    return static_cast<long>(result);
}

// Makes the six comparators of item N. The _fwv pair looks swapped against the others because
// compareVersion already puts the newest first: ascending passes (b, a) to get the oldest first,
// descending passes (a, b).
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
// The item numbers must match the list in the class declaration, which declares the same six names
// for each.
QUOR_SORT_FUNCTIONS_FOR_ITEM(0)
QUOR_SORT_FUNCTIONS_FOR_ITEM(1)
QUOR_SORT_FUNCTIONS_FOR_ITEM(2)
#undef QUOR_SORT_FUNCTIONS_FOR_ITEM

namespace {
template <class Hash> HashCompareResult* compareHashes(Hash& first, Hash& second)
{
    auto* result = new HashCompareResult;
    // This is the size of the second table, not the number of mismatches.
    result->count = static_cast<wxUint32>(second.size());
    for (typename Hash::iterator it = second.begin(); it != second.end(); ++it)
    {
        // find is used because operator[] would insert the missing key into the first table.
        typename Hash::iterator found = first.find(it->first);
        if (found == first.end())
        {
            Logger::log(LOG_MESSAGE, "HashCompare::compare() Key not found: " + it->first);
            result->missing.Add(it->first);
        }
        else if (HashCompare::compareValue(it->first, found->second, it->second) == 1)
        {
            // A grade of 2, different but tolerated, is neither logged nor listed; the hash's
            // value type selects which compareValue runs.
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

// The unnamed last parameter has no effect on the result.
HashCompareResult* HashCompare::compare(String2Uint32Hash& first, String2Uint32Hash& second, unsigned int)
{
    return compareHashes(first, second);
}

// Texts that differ only in case count as equal. For a key starting with "j", the same first two
// characters are enough for a tolerated difference: "1200" and "1234" give 2, while under another
// key they give 1.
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
    // norm shifts values of 256 and above right by eight bits, and the remainder keeps one byte:
    // 0x1234 becomes 0x12, and 5 stays 5.
    const unsigned int ra = norm(a) % 256;
    const unsigned int rb = norm(b) % 256;
    // Values that differ in the dropped low byte alone, such as 0x1234 and 0x1299, count as equal
    // for these keys.
    if (ra == rb)
        return 0;
    // The smaller is taken from the larger because an unsigned difference would otherwise wrap.
    // Example: 0x1234 and 0x1434 reduce to 18 and 20, a distance of 2, so the result is 2; a
    // distance of 3 gives 1.
    return (ra > rb ? ra - rb : rb - ra) <= 2 ? 2 : 1;
}
