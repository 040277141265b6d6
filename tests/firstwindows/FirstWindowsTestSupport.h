// Helpers shared by the window tests of this module: a recording error presenter, the list control's row
// area and a left press on one of its rows.
#pragma once

#include "config/ErrorPresenter.h"

#include "tests/support/EventLoop.h"

#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <map>
#include <vector>

namespace firstwintest {

class RecordingPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        errors.push_back(caption + "|" + text);
    }
    void userLog(int type, const wxString& text) override {}
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override {}
    std::vector<wxString> errors;
};

/// The window that holds the rows of a report list: the largest child, as the column header above it is
/// only one line high (the list itself when it has no children).
inline wxWindow* listRowArea(wxListCtrl* list)
{
    wxWindow* area = list;
    int largest = -1;
    for (wxWindow* child : list->GetChildren())
    {
        const int height = child->GetSize().GetHeight();
        if (height > largest)
        {
            largest = height;
            area = child;
        }
    }
    return area;
}

/// A real left click in the middle of the row through the window system (the list must be shown).
inline bool clickRow(wxListCtrl* list, long row)
{
    if (!runEventLoopUntil([&] { return list->IsShownOnScreen(); }, 20000))
        return false;
    wxRect rect;
    list->GetItemRect(row, rect);
    wxUIActionSimulator sim;
    const wxPoint target = list->ClientToScreen(wxPoint(rect.x + 8, rect.y + rect.height / 2));
    sim.MouseMove(target);
    if (!runEventLoopUntil([&] { return wxGetMousePosition() == target; }, 20000))
        return false;
    sim.MouseClick();
    return true;
}

} // namespace firstwintest
