// The name a user knows a byte of the configuration image by: the constant or the table cell of the ECU's
// description that holds it ("veTable[53] (row 4, column 6)"), so a report of a byte that differs says which
// value it is.
#pragma once

#include "data/symbols/Symbol.h"

#include <wx/string.h>

/// The stored value of `symbols` at (page, offset): a table cell with its index and its row and column
/// counted from 1, a list cell with its index, a scalar's or bit setting's name; several names of one byte
/// joined by " / ", table cells first. Without one, "page P, offset O".
wxString configPositionName(const SymbolTable& symbols, int page, int offset);
