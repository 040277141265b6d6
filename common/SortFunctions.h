// Comparators for sorting list rows (text, number and firmware-version order), the firmware version
// text order itself, and HashCompare, a diagnostic comparison of two name-keyed tables.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>

WX_DECLARE_STRING_HASH_MAP(wxUint32, String2Uint32Hash);

/// Newest first: positive when `a` is the older version (or, at equal versions, has the smaller
/// suffix); texts without a version are compared as plain text, reversed.
int CompareFirmwareString(const wxString& a, const wxString& b);
/// As CompareFirmwareString, but texts starting with "k7" or "K7" come before all others.
int CompareDeviceFirmwareString(const wxString& a, const wxString& b);

/// Every comparator takes two row pointers as the framework array's Sort passes them and reads item
/// N of each row (a missing item is inserted as a null value and read like any other).
class SortFunctions
{
public:
#define QUOR_SORT_FUNCTIONS_FOR_ITEM(N)                                                                      \
    static int compare_func_item_##N##_asc(wxVariantIntHash** a, wxVariantIntHash** b);                      \
    static int compare_func_item_##N##_desc(wxVariantIntHash** a, wxVariantIntHash** b);                     \
    static int compare_func_item_##N##_asc_num(wxVariantIntHash** a, wxVariantIntHash** b);                  \
    static int compare_func_item_##N##_desc_num(wxVariantIntHash** a, wxVariantIntHash** b);                 \
    static int compare_func_item_##N##_asc_fwv(wxVariantIntHash** a, wxVariantIntHash** b);                  \
    static int compare_func_item_##N##_desc_fwv(wxVariantIntHash** a, wxVariantIntHash** b);
    QUOR_SORT_FUNCTIONS_FOR_ITEM(0)
    QUOR_SORT_FUNCTIONS_FOR_ITEM(1)
    QUOR_SORT_FUNCTIONS_FOR_ITEM(2)
#undef QUOR_SORT_FUNCTIONS_FOR_ITEM

    /// A cell as text; a null value reads as the empty text.
    static wxString ItemText(const wxVariant& value);
    /// A cell as a long: numbers as they are, texts by their leading decimal integer (0 when there is none).
    static long ItemLong(const wxVariant& value);
};

/// What HashCompare::compare found; created with new, owned and deleted by the caller.
struct HashCompareResult
{
    wxUint32 count = 0;
    wxArrayString missing;
    wxArrayString differing;
};

class HashCompare
{
public:
    HashCompare() = default;
    virtual ~HashCompare() = default;

    /// Visits every key of `second`: keys that `first` lacks and keys whose values differ are
    /// logged and listed. Keys only `first` has are not reported.
    static HashCompareResult* compare(StringHash& first, StringHash& second);
    static HashCompareResult* compare(String2Uint32Hash& first, String2Uint32Hash& second, unsigned int);
    /// 0 equal, 1 different, 2 different but tolerated (keys starting with "j").
    static int compareValue(const wxString& key, const wxString& a, const wxString& b);
    static int compareValue(const wxString& key, unsigned int a, unsigned int b);
    static unsigned int norm(unsigned int v) { return v >= 256 ? v >> 8 : v; }
};
