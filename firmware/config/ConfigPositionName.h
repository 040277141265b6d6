// The name a user knows a byte of the configuration image by: the constant or the table cell of the ECU's
// description that holds it ("veTable[53] (row 4, column 6)"), so a report of a byte that differs says which
// value it is.
#pragma once

#include "data/symbols/Symbol.h"

#include <wx/string.h>

class MTConfigData;
class STDataModelBase;

/// The stored value of `symbols` at (page, offset): a table cell with its index and its row and column
/// counted from 1, a list cell with its index, a scalar's or bit setting's name; several names of one byte
/// joined by " / ", table cells first. Without one, "page P, offset O".
wxString configPositionName(const SymbolTable& symbols, int page, int offset);

/// As above, with a table cell's place on its axes as `model` holds them where the description's table
/// editor names the table's axes ("veTable[164] (row 11, column 5) at 120 kPa \u00D7 2400 rpm": the row's
/// load, then the column's engine speed).
wxString configPositionName(MTConfigData& description, STDataModelBase* model, int page, int offset);
