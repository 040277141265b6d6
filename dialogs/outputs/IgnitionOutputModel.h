// The ignition output table h[2] as the ignition output panel edits it in the configuration: its symbols
// in the panel's row order, and the shift of the whole assignment by one row.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>

namespace IgnitionOutputModel {

/// The h[2] indices of the panel's rows, top to bottom.
constexpr int ROW_INDICES[8] = {0, 7, 6, 5, 4, 3, 2, 1};

/// "h2d%d" in dual mode, "h2%d" in single mode.
wxString tableSymbol(bool dual, int index);

/// The symbols a dropped file may set for the panel, in order: "ign_out_dual", then "ignchmax", the eight
/// table symbols of the mode the edited configuration is in and "real_cylinder_order"; each only when the
/// description has it, and nothing after a missing "ign_out_dual" or "ignchmax".
wxArrayString panelSymbols(STDataMgrBase& manager, const SymbolTable& symbols);

/// Moves the outputs of the rows in use by one row ("Shift Up": each row takes the one below, the top
/// goes to the bottom) in the edited configuration and asks for their writes. Every symbol is checked
/// first: with "ignchmax" below 1 or a table symbol of a row in use missing nothing changes and false is
/// returned.
bool shift(STDataMgrBase& manager, const SymbolTable& symbols, bool up);

} // namespace IgnitionOutputModel
