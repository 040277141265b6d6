// The drive's parameters as part of the ECU description: one configuration symbol per parameter on the
// page of its group, one data-defined dialog per group, the "&Groups" menu that opens them, and the
// page sizes the Modbus device link reads.
#pragma once

#include "modbus/VFDConfigParser.h"

#include <set>

class MTConfigData;
class Symbol;

class QuorModbusHelper
{
public:
    /// Symbols, page sizes, menu and dialogs of `groups` added to `data`.
    static void crateSymbolsMenusAndDialogs(MTConfigData* data, const std::vector<VFDParameterGroup>& groups);
    /// A new configuration symbol of a parameter: page = its group, offset 2 × number, 16 bits unsigned,
    /// shown with its decimals.
    static Symbol* createScalarFromModbusParam(const VFDParameter& parameter);
    static void crateGroupsSymbols(MTConfigData* data, const std::vector<VFDParameterGroup>& groups);
    static void crateGroupsMenu(MTConfigData* data, const std::vector<VFDParameterGroup>& groups);
    static void crateGroupsDialogs(MTConfigData* data, const std::vector<VFDParameterGroup>& groups);
    /// Holding registers of the read-only parameters: the device link refuses page writes to them.
    static std::set<uint16_t> readOnlyRegisters(const std::vector<VFDParameterGroup>& groups);
};
