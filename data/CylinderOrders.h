// The usual firing orders per cylinder count and the mapping between the ECU's per-entry knock and
// individual-power values and the cylinders they belong to, for the configured order and rotation.
#pragma once

#include "common/InstanceScope.h"
#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <vector>

class CylinderOrders
{
public:
    static constexpr unsigned MIN_SUPPORTED_CYLINDER_COUNT = 3;
    static constexpr unsigned MAX_SUPPORTED_CYLINDER_COUNT = 8;
    static constexpr unsigned MAX_KNOCK_ENTRY_COUNT = 8;

    CylinderOrders() = delete;

    /// Stores the configuration's choice; an order index above 0 counts as a selected order.
    static void update(int ignChMax, unsigned int cylinders, int orderIdx, int rotation, bool available);
    /// The firing orders listed for an ignition channel count (entry 0 stands for no order); a count
    /// without a list gets an empty one.
    static wxArrayString& get(int count);
    /// The cylinder count, -1 before the first update.
    static int getCylinderCount();

    static bool isFirmwareVersionSupported();
    static bool isCylinderOrderSelected();
    static bool isCylinderOrderAvailable();
    static bool isCylinderCountSupported();
    static bool isAvailable();

    static int convertIndividualPowerEntryToIgnEntry(int entry, int shift);
    static int convertKnockValueEntryToIgnEntry(int entry, int shift);
    static int convertIgnEntryToRealCyilinderOrderEntry(int ign);
    static int convertRealCyilinderOrderEntryToIgnEntry(int pos);
    static int convertIgnEntryToKnockValueEntry(int ign, int shift);
    static int convertCylinderNoToRealCyilinderOrderEntry(int cylinder);

    /// The cylinder of an individual-power entry as text, "X" when the entry maps to none.
    static wxString getCylinderAsStrToIndividualPower(int entry);
    /// The cylinder of a knock entry as text, "X" when the entry maps to none.
    static wxString getCylinderAsStrToKnockValue(int entry);
    /// The knock entry that watches cylinder i + 1.
    static int getKnockEntryToCylinderNumber(int i);
    /// The knock entries of cylinders 1 to the cylinder count; empty before the first update.
    static std::vector<int> getUsedKnockEntries();
    static int getUsedKnockEntryCount();
    /// The cylinder number of a knock entry, -1 when it has none.
    static int getCylinderNumberToKnockEntry(int entry);
    /// Knock entry 0 to 7 to its cylinder text; empty unless an order is available and selected.
    static std::map<int, wxString> getCylinderStrToKnockEntry(bool withUnused);

    /// Installs the initial state for its lifetime (tests) and restores the previous one afterwards.
    class Scope : public InstanceScope<struct State>
    {
    public:
        Scope();
        ~Scope();
    };

private:
    static wxArrayString getSelectedOrderTokens();
    static wxString getCylinderAsStr(int ign);
    static int readShift(const wxString& key);
};
