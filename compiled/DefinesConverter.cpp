/*
 * Translates firmware define sets between names, a 32-bit field and test cases keyed by bit id.
 * The constructor fills two lookup maps from one table, and the conversions and lookups only read
 * those maps afterwards. Names absent from the table are dropped on the way to bits, and ids
 * absent from it on the way to names, without an error.
 */
#include "compiled/DefinesConverter.h"

#include "common/Logger.h"

namespace inifiles {

namespace {
struct DefineRow
{
    const char* name;
    int id;
};

// The firmware's defines and their bits. Bit 0x1000 converts back to "_12x12", the spelling the firmware
// headers use; both spellings name it.
const DefineRow kDefines[] = {
    {"PS2KEYBOARD", 0x1},
    {"N2O_RETARD", 0x2},
    {"WARNING_BEEP", 0x4},
    {"EXPENSIVE_MISC1OUT", 0x8},
    {"EXPENSIVE_MISC2OUT", 0x10},
    {"INJECTOR_DEADTIME_SIMPLE", 0x20},
    {"INJECTOR_TRIM", 0x40},
    {"KNOCK_ALTERNATIVE", 0x80},
    {"TOYOTA_1JZ_VVTI", 0x100},
    {"A340E", 0x200},
    {"ALTERNATIVE_AE_DE_FILM", 0x400},
    {"WOODGAS_CONTROLLER", 0x800},
    {"12X12", 0x1000},
    {"KPAUNIT_4", 0x2000},
    {"HIGHBOOST", 0x4000},
    {"CELSIUS", 0x8000},
    {"USE_RAW_LAMBDA_TABLE", 0x10000},
    {"NARROW_BAND_EGO", 0x20000},
    {"USEAFR147", 0x40000},
    {"KNOCK_DEBUG", 0x80000},
    {"EXPERIMENTALS", 0x100000},
    {"ALS", 0x200000},
    {"KPACONFRES_4", 0x400000},
};
} // namespace

DefinesConverter::DefinesConverter()
{
    mapDefinesIdsToNames();
    mapDefinesNamesToIds();
}

void DefinesConverter::mapDefinesIdsToNames()
{
    for (const DefineRow& row : kDefines)
        mNameToId[row.name] = row.id;
    // The table already holds "12X12", so this second key makes both spellings give 0x1000.
    mNameToId["_12x12"] = 0x1000;
}

void DefinesConverter::mapDefinesNamesToIds()
{
    for (const DefineRow& row : kDefines)
        mIdToName[row.id] = row.name;
    // Must follow the loop: it replaces the table's "12X12", so 0x1000 converts back to the header
    // spelling.
    mIdToName[0x1000] = "_12x12";
}

uint32_t DefinesConverter::convert(const BoolHash& defines) const
{
    uint32_t bits = 0;
    for (const auto& entry : defines)
    {
        auto found = mNameToId.find(entry.first);
        // For example PS2KEYBOARD and WARNING_BEEP true with A340E false give 0x1 | 0x4 = 0x5.
        if (entry.second && found != mNameToId.end())
            bits |= static_cast<uint32_t>(found->second);
    }
    return bits;
}

BoolHash DefinesConverter::convert(const Int2IntHash& ids) const
{
    BoolHash out;
    for (const auto& entry : ids)
    {
        // Each key must be one define's bit: 0x4 finds WARNING_BEEP, while a combined 0x5 finds
        // nothing. A known id with value 0 stays in the result as false.
        auto found = mIdToName.find(entry.first);
        if (found != mIdToName.end())
            out[found->second] = entry.second != 0;
    }
    return out;
}

std::vector<BoolHash> DefinesConverter::convert(const std::vector<Int2IntHash>& cases) const
{
    std::vector<BoolHash> out;
    out.reserve(cases.size());
    for (const Int2IntHash& c : cases)
        out.push_back(convert(c));
    return out;
}

void DefinesConverter::print(const BoolHash& defines) const
{
    Logger::log(LOG_MESSAGE, "---TESTCASE---");
    for (const auto& entry : defines)
        Logger::log(LOG_MESSAGE, wxString::Format("%s = %d", entry.first, entry.second ? 1 : 0));
}

void DefinesConverter::print(const std::vector<BoolHash>& sets) const
{
    for (const BoolHash& set : sets)
        print(set);
}

wxString DefinesConverter::nameOf(int id) const
{
    auto found = mIdToName.find(id);
    return found == mIdToName.end() ? wxString() : found->second;
}

uint32_t DefinesConverter::bitOf(const wxString& name) const
{
    // No define has bit 0, so a result of 0 can only mean an unknown name.
    auto found = mNameToId.find(name);
    return found == mNameToId.end() ? 0 : static_cast<uint32_t>(found->second);
}

} // namespace inifiles
