/*
 * Turns the parsed drive groups into entries of the ECU description: symbols with page sizes, menu
 * items and dialogs. crateSymbolsMenusAndDialogs() runs the three steps and is the one that
 * accepts a null description; the steps themselves use the pointer unchecked.
 */
#include "modbus/QuorModbusHelper.h"

#include "data/symbols/Symbol.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"

#include <cmath>

namespace {
const char* GroupsMenu = "&Groups";

// The key shared by menu and dialogs: an item opens its dialog by this name, so both must build it
// here.
wxString dialogName(const VFDParameterGroup& group)
{
    return wxString::Format("group%d", group.id);
}
} // namespace

Symbol* QuorModbusHelper::createScalarFromModbusParam(const VFDParameter& p)
{
    auto* symbol = new Symbol;
    // The page is the group in the parameter's own id, not the heading it is listed under. Number
    // 3 gives byte offset 6, which the link maps back to register 6 / 2 = 3.
    symbol->setBasic(p.name, p.unit, true, static_cast<int>(p.group), static_cast<int>(2 * p.number));
    symbol->setType(false, 2, false);
    // The scale follows from the decimals: 2 decimals give 0.01.
    symbol->setFormat(std::pow(10.0, -static_cast<double>(p.decimals)), 0, p.minimum, p.maximum,
                      static_cast<int>(p.decimals));
    return symbol;
}

void QuorModbusHelper::crateGroupsSymbols(MTConfigData* data, const std::vector<VFDParameterGroup>& groups)
{
    for (const auto& group : groups)
        for (const auto& p : group.parameters)
        {
            data->getSymbolMgr().addSymbol(createScalarFromModbusParam(p));
            // The largest offset of the page: every parameter listed for it is read, in whatever order.
            const int offset = static_cast<int>(2 * p.number);
            // Numbers 3, 10 and 7 give offsets 6, 20 and 14; 20 is kept, and the link then reads
            // (20 + 2) / 2 = 11 registers.
            auto entry = data->m_maxUsedPageOffsets.find(static_cast<int>(p.group));
            if (entry == data->m_maxUsedPageOffsets.end() || entry->second < offset)
                data->m_maxUsedPageOffsets[static_cast<int>(p.group)] = offset;
        }
}

void QuorModbusHelper::crateGroupsMenu(MTConfigData* data, const std::vector<VFDParameterGroup>& groups)
{
    data->m_userMenus->addUserMenu(GroupsMenu);
    for (const auto& group : groups)
        data->m_userMenus->addUserMenuItem(GroupsMenu, dialogName(group), group.description, 0, "");
}

void QuorModbusHelper::crateGroupsDialogs(MTConfigData* data, const std::vector<VFDParameterGroup>& groups)
{
    for (const auto& group : groups)
    {
        const wxString name = dialogName(group);
        data->m_userDialogs->add(name, group.description, 0);
        data->registerEditor(name, "dialog", data->m_userDialogs->find(name));
        for (const auto& p : group.parameters)
            data->m_userDialogs->add(name, p.description, p.name, p.readOnly ? "{0}" : "{1}", "", "");
    }
}

void QuorModbusHelper::crateSymbolsMenusAndDialogs(MTConfigData* data,
                                                   const std::vector<VFDParameterGroup>& groups)
{
    if (!data)
        return;
    crateGroupsSymbols(data, groups);
    crateGroupsMenu(data, groups);
    crateGroupsDialogs(data, groups);
}

// The parser accepts an address only if it equals group × 256 + number, the same sum the link
// forms for a page write, so the two can be compared directly.
std::set<uint16_t> QuorModbusHelper::readOnlyRegisters(const std::vector<VFDParameterGroup>& groups)
{
    std::set<uint16_t> registers;
    for (const auto& group : groups)
        for (const auto& p : group.parameters)
            if (p.readOnly)
                registers.insert(p.address);
    return registers;
}
