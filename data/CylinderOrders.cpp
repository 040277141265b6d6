// Firing orders and the entry/cylinder conversions.
#include "data/CylinderOrders.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdlib>

// What the configuration says about the cylinders, as last passed to update(). ignChMax is the
// modulus of the entry conversions, while alternateCyl is the cylinder count behind the support
// check and the knock entry lists. cylOrderH maps a count to its order texts and is filled on
// first use.
struct State
{
    int ignChMax = -1;
    unsigned alternateCyl = static_cast<unsigned>(-1);
    int cylinderOrderIdx = -1;
    int rotation = -1;
    bool isUpdated = false;
    bool isCylinderOrderAvailable = false;
    bool isCylinderOrderSelected = false;
    std::map<int, wxArrayString> cylOrderH;
};

namespace {
State s_programState;
// The functions below reach the state through this pointer, which Scope also hands to its base, so
// new code should not name s_programState directly.
State* s_state = &s_programState;

// The cylinder count is one configuration byte plus one, so no real count exceeds this.
constexpr unsigned MAX_CYLINDER_COUNT_FROM_BYTE = 256;

/// Remainder of truncating division; the callers have checked that n is not 0.
int rem(int x, int n)
{
    return x % n;
}

// Index 0 of each list is a placeholder, so only an index above 0 names a real order, which is the
// test update() makes. Texts are appended, so filling a table twice would double its lists;
// callers fill only an empty one.
void fillOrders(std::map<int, wxArrayString>& table)
{
    const std::map<int, std::vector<const char*>> orders = {
        {1, {"Not Available"}},
        {2, {"Not Available"}},
        {3, {"Not Selected", "1-2-3", "1-3-2"}},
        {4, {"Not Selected", "1-3-4-2", "1-2-4-3", "1-3-2-4", "1-4-3-2", "1-2-3-4"}},
        {5, {"Not Selected", "1-2-4-5-3"}},
        {6,
         {"Not Selected", "1-5-3-6-2-4", "1-4-3-6-2-5", "1-6-5-4-3-2", "1-2-3-4-5-6", "1-4-2-5-3-6",
          "1-4-5-2-3-6", "1-6-3-2-5-4", "1-6-2-4-3-5"}},
        {7, {"Not Selected", "1-3-5-7-2-4-6"}},
        {8,
         {"Not Selected", "1-8-4-3-6-5-7-2", "1-8-7-2-6-5-4-3", "1-3-7-2-6-5-4-8", "1-5-4-8-7-2-6-3",
          "1-6-2-5-8-3-7-4", "1-8-7-3-6-5-4-2", "1-5-4-2-6-3-7-8", "1-5-6-3-4-2-7-8", "1-5-3-7-4-8-2-6",
          "1-2-7-8-4-5-6-3", "1-2-7-3-4-5-6-8", "1-5-4-8-6-3-7-2"}},
    };
    for (const auto& entry : orders)
    {
        wxArrayString& list = table[entry.first];
        for (const char* text : entry.second)
            list.Add(text);
    }
}
} // namespace

void CylinderOrders::update(int ignChMax, unsigned int cylinders, int orderIdx, int rotation, bool available)
{
    s_state->ignChMax = ignChMax;
    s_state->alternateCyl = cylinders;
    s_state->cylinderOrderIdx = orderIdx;
    s_state->rotation = rotation;
    s_state->isCylinderOrderAvailable = available;
    s_state->isUpdated = true;
    s_state->isCylinderOrderSelected = orderIdx > 0;
}

// The fill has to come before the lookup: operator[] adds an empty list for an unknown count, and
// after that the table would no longer look empty and would never get its orders.
wxArrayString& CylinderOrders::get(int count)
{
    if (s_state->cylOrderH.empty())
        fillOrders(s_state->cylOrderH);
    return s_state->cylOrderH[count];
}

int CylinderOrders::getCylinderCount()
{
    return static_cast<int>(s_state->alternateCyl);
}

bool CylinderOrders::isFirmwareVersionSupported()
{
    return s_state->isCylinderOrderAvailable;
}

bool CylinderOrders::isCylinderOrderSelected()
{
    return s_state->isCylinderOrderSelected;
}

// Needs a chosen order on top of the flag that isFirmwareVersionSupported reports alone;
// isAvailable adds the cylinder count check to both.
bool CylinderOrders::isCylinderOrderAvailable()
{
    return s_state->isCylinderOrderAvailable && s_state->isCylinderOrderSelected;
}

bool CylinderOrders::isCylinderCountSupported()
{
    return s_state->alternateCyl >= MIN_SUPPORTED_CYLINDER_COUNT &&
           s_state->alternateCyl <= MAX_SUPPORTED_CYLINDER_COUNT;
}

bool CylinderOrders::isAvailable()
{
    return s_state->isCylinderOrderAvailable && isCylinderCountSupported() &&
           s_state->isCylinderOrderSelected;
}

// Every conversion divides by the channel count; a count of 0 would be a division by zero, so it maps
// every entry to none.
int CylinderOrders::convertIndividualPowerEntryToIgnEntry(int entry, int shift)
{
    const int n = s_state->ignChMax;
    if (n == 0 || entry >= n)
        return -1;
    // The shift wraps round the channel count: with 6 channels and shift 2, entry 5 becomes (5 +
    // 2) % 6 = 1.
    return rem(entry + rem(shift, n), n);
}

int CylinderOrders::convertKnockValueEntryToIgnEntry(int entry, int shift)
{
    return convertIndividualPowerEntryToIgnEntry(entry, shift);
}

// Positions run against the ignition entries: with 6 channels and rotation 1, entry 4 gives (6 + 1
// - 4) % 6 = 3 and entry 5 gives 2. An entry of -1 passes through as -1, so a failed conversion
// before this one stays failed.
int CylinderOrders::convertIgnEntryToRealCyilinderOrderEntry(int ign)
{
    const int n = s_state->ignChMax;
    if (n == 0 || ign == -1 || ign >= n)
        return -1;
    return rem(n + rem(s_state->rotation, n) - ign, n);
}

int CylinderOrders::convertRealCyilinderOrderEntryToIgnEntry(int pos)
{
    const int n = s_state->ignChMax;
    if (n == 0)
        return -1;
    return rem(n - pos, n);
}

// Undoes convertKnockValueEntryToIgnEntry for the same shift: with 6 channels and shift 2, 1 goes
// back to (1 + 6 - 2) % 6 = 5. Adding n first keeps the dividend from going negative when the
// shift is larger than the entry.
int CylinderOrders::convertIgnEntryToKnockValueEntry(int ign, int shift)
{
    const int n = s_state->ignChMax;
    if (n == 0)
        return -1;
    return rem(ign + n - rem(shift, n), n);
}

int CylinderOrders::convertCylinderNoToRealCyilinderOrderEntry(int cylinder)
{
    const int n = s_state->ignChMax;
    if (n == 0)
        return -1;
    // A cylinder missing from the order (or no usable order) has no position; adding the rotation to
    // "not found" would name some other cylinder's position.
    const int k = getSelectedOrderTokens().Index(wxString::Format("%d", cylinder));
    if (k == wxNOT_FOUND)
        return -1;
    // In order 1-3-4-2 with rotation 1, cylinder 2 is found at index 3 and wraps to position (3 +
    // 1) % 4 = 0.
    return rem(k + rem(s_state->rotation, n), n);
}

wxArrayString CylinderOrders::getSelectedOrderTokens()
{
    // Callers may ask while the configuration names an order the list of this channel count lacks
    // (another firmware, a damaged byte): that order has no tokens rather than reading past the list.
    wxArrayString tokens;
    const int n = s_state->ignChMax;
    if (s_state->cylOrderH.empty())
        fillOrders(s_state->cylOrderH);
    auto it = s_state->cylOrderH.find(n);
    const int idx = s_state->cylinderOrderIdx;
    if (it == s_state->cylOrderH.end() || idx < 0 || static_cast<size_t>(idx) >= it->second.GetCount())
        return tokens;
    wxStringTokenizer tokenizer(it->second[idx], "-", wxTOKEN_RET_EMPTY_ALL);
    while (tokenizer.HasMoreTokens())
        tokens.Add(tokenizer.GetNextToken());
    return tokens;
}

// Text that does not start with a number counts as shift 0, because atoi returns 0 for it.
int CylinderOrders::readShift(const wxString& key)
{
    const wxString text = ConfigHelper2::getConfig(0)->getValue("/testing/", key, "0");
    return std::atoi(text.utf8_str());
}

// "X" stands for no cylinder, and callers rely on it: getCylinderStrToKnockEntry filters by it,
// and getCylinderNumberToKnockEntry fails to read it as a number. With order 1-3-4-2 and rotation
// 0, entry 1 is position 3, so "2".
wxString CylinderOrders::getCylinderAsStr(int ign)
{
    const int pos = convertIgnEntryToRealCyilinderOrderEntry(ign);
    const wxArrayString tokens = getSelectedOrderTokens();
    if (pos >= 0 && static_cast<size_t>(pos) < tokens.GetCount())
        return tokens[pos];
    return "X";
}

wxString CylinderOrders::getCylinderAsStrToIndividualPower(int entry)
{
    return getCylinderAsStr(convertIndividualPowerEntryToIgnEntry(entry, readShift("IndividualPowerShift")));
}

wxString CylinderOrders::getCylinderAsStrToKnockValue(int entry)
{
    return getCylinderAsStr(convertKnockValueEntryToIgnEntry(entry, readShift("KnockValueShift")));
}

// Takes a cylinder counted from 0 and returns its knock entry, or -1 for none. With order 1-3-4-2,
// rotation 0 and shift 1, i = 2 is cylinder 3 at position 1, ignition entry 3, knock entry (4 + 3
// - 1) % 4 = 2. Without a usable order the index maps to itself; the unsigned cast turns a
// negative one into a huge number, so it gives -1 too.
int CylinderOrders::getKnockEntryToCylinderNumber(int i)
{
    if (!isAvailable())
        return static_cast<unsigned>(i) < MAX_KNOCK_ENTRY_COUNT ? i : -1;
    const int n = s_state->ignChMax;
    if (n == 0)
        return -1;
    const int shift = readShift("KnockValueShift");
    const int pos = convertCylinderNoToRealCyilinderOrderEntry(i + 1);
    if (pos < 0)
        return -1;
    const int ign = rem(n - pos, n);
    return rem(n + ign - rem(shift, n), n);
}

// The place in the list is the cylinder counted from 0, so a cylinder without an entry keeps its
// place as -1 instead of being left out.
std::vector<int> CylinderOrders::getUsedKnockEntries()
{
    std::vector<int> entries;
    // Before the first update the count is all ones; counting up to it would run for hours.
    if (!s_state->isUpdated)
        return entries;
    const unsigned count = std::min(s_state->alternateCyl, MAX_CYLINDER_COUNT_FROM_BYTE);
    for (unsigned i = 0; i < count; ++i)
        entries.push_back(getKnockEntryToCylinderNumber(static_cast<int>(i)));
    return entries;
}

int CylinderOrders::getUsedKnockEntryCount()
{
    const int count = getCylinderCount();
    if (isAvailable())
        return count;
    return std::min(count, static_cast<int>(MAX_KNOCK_ENTRY_COUNT));
}

int CylinderOrders::getCylinderNumberToKnockEntry(int entry)
{
    if (!isAvailable())
        return static_cast<unsigned>(entry) < MAX_KNOCK_ENTRY_COUNT ? entry : -1;
    long number = -1;
    if (!getCylinderAsStrToKnockValue(entry).ToLong(&number))
        return -1;
    return static_cast<int>(number);
}

// Keyed by knock entry. Entries at or past the channel count convert to -1 and so read "X"; they
// are listed only with `withUnused`.
std::map<int, wxString> CylinderOrders::getCylinderStrToKnockEntry(bool withUnused)
{
    std::map<int, wxString> result;
    if (!isCylinderOrderAvailable())
        return result;
    for (int entry = 0; entry < static_cast<int>(MAX_KNOCK_ENTRY_COUNT); ++entry)
    {
        const wxString text = getCylinderAsStrToKnockValue(entry);
        if (withUnused || text != "X")
            result[entry] = text;
    }
    return result;
}

CylinderOrders::Scope::Scope() : InstanceScope(s_state) {}

CylinderOrders::Scope::~Scope() = default;
