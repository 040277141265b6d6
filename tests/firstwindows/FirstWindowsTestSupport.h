// Helpers shared by the window tests of this module: a recording error presenter and a click on a row of a
// report list.
#pragma once

#include "config/ErrorPresenter.h"

#include <wx/listctrl.h>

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
    void userLog(int type, const wxString& text) override
    {
        lines.push_back(wxString::Format("%d|", type) + text);
    }
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override {}
    std::vector<wxString> errors;
    /// The message log's lines, each as "type|text".
    std::vector<wxString> lines;
};

/// A left click on a row as the list reports it: the press reaches the list's handlers first, then the row
/// becomes selected. Synthesized rather than sent through the window system, since test programs share one
/// display and a real click could land on another program's window.
inline bool clickRow(wxListCtrl* list, long row)
{
    if (row < 0 || row >= list->GetItemCount())
        return false;
    wxRect rect;
    list->GetItemRect(row, rect);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = rect.x + 8;
    press.m_y = rect.y + rect.height / 2;
    press.m_leftDown = true;
    press.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(press);
    for (long other = 0; other < list->GetItemCount(); ++other)
        if (other != row)
            list->SetItemState(other, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    return true;
}

} // namespace firstwintest
