// Reading and sorting the cells of a report-style list control.
#pragma once

#include <wx/string.h>

class wxListCtrl;

class wxListCtrlHelper
{
public:
    enum ComparisonType
    {
        CT_TEXT = 0,
        CT_NUMBER = 1,
        CT_FIRMWARE_VERSION = 2,
    };

    /// The row's item data; 0 when the cell cannot be read. `ok`, when given, says whether it could.
    static long GetCellData(wxListCtrl* list, long row, int column, bool* ok = nullptr);
    /// The cell's text; empty when it cannot be read.
    static wxString GetCellLabel(wxListCtrl* list, long row, int column, bool* ok = nullptr);
    /// Sorts the rows by column 0, 1 or 2 (any other column keeps the order and is logged). Each row keeps
    /// its item data, so a handler that looks a row's record up by it still finds the right one.
    static void SortColoumData(wxListCtrl* list, int column, bool ascending, int comparisonType);
};
