/*
 * Edits a grid-bag sizer in place and leaves the new layout to the caller; a window given instead
 * of a row serves only to look its row up.
 */
#include "common/ui/SizerHelper.h"

#include <wx/gbsizer.h>
#include <wx/window.h>

bool wxSizerHelper::DeleteRow(wxGridBagSizer* sizer, int row, bool deleteWindows)
{
    if (!sizer || row < 0)
        return true;
    const int cols = sizer->GetCols();
    for (int col = 0; col < cols; ++col)
    {
        wxGBSizerItem* item = sizer->FindItemAtPosition(wxGBPosition(row, col));
        if (!item || !item->IsWindow())
            continue;
        wxWindow* window = item->GetWindow();
        // The window remains its parent's child: without deleteWindows it still exists, for the
        // caller to place or hide.
        sizer->Detach(window);
        if (deleteWindows)
            window->Destroy();
    }
    // Top down, so that each row moves into the one just vacated: with row 1 gone, 2 becomes 1,
    // then 3 becomes 2.
    for (int below = row + 1; below < sizer->GetRows(); ++below)
    {
        for (int col = 0; col < cols; ++col)
        {
            if (wxGBSizerItem* item = sizer->FindItemAtPosition(wxGBPosition(below, col)))
                item->SetPos(wxGBPosition(below - 1, col));
        }
    }
    return true;
}

bool wxSizerHelper::DeleteRow(wxGridBagSizer* sizer, wxWindow* window, bool deleteWindows)
{
    if (!sizer || !window)
        return false;
    wxGBSizerItem* item = sizer->FindItem(window);
    if (!item)
        return false;
    return DeleteRow(sizer, item->GetPos().GetRow(), deleteWindows);
}

wxSize DisplayHelper::GetDisplaySize(int)
{
    return wxGetDisplaySize();
}
