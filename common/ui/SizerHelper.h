// Window-side helpers: removing a row from a grid-bag sizer, and the size of the display.
#pragma once

#include <wx/gdicmn.h>

class wxGridBagSizer;
class wxWindow;

class wxSizerHelper
{
public:
    /// Detaches (and with `deleteWindows` deletes) the windows of `row` and moves the rows below it
    /// up by one; spacers and nested sizers of the row stay. Always true.
    static bool DeleteRow(wxGridBagSizer* sizer, int row, bool deleteWindows);
    /// The same for the row that holds `window`; false when the sizer does not hold it.
    static bool DeleteRow(wxGridBagSizer* sizer, wxWindow* window, bool deleteWindows);
};

class DisplayHelper
{
public:
    virtual ~DisplayHelper() = default;
    /// The primary display's size in pixels, whatever the index.
    static wxSize GetDisplaySize(int display = 0);
};
