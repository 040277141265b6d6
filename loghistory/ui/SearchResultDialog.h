// SearchResultDialog: the modeless list of the stretches a search found, one line per stretch with its
// start and end record index, its length and a note for very short ones. Lines sort by a header click;
// activating a line posts the stretch to the window that shows the log (the graph).
#pragma once

#include "common/Section.h"

#include <wx/frame.h>
#include <wx/listctrl.h>

#include <map>

class SearchResultDialog : public wxFrame
{
public:
    enum Column
    {
        COL_START = 0,
        COL_END,
        COL_LENGTH,
        COL_NOTE,
        COL_COUNT
    };
    /// Header images: none, up arrow (ascending), down arrow (descending).
    enum SortImage
    {
        IMG_NONE = 0,
        IMG_UP,
        IMG_DOWN
    };

    SearchResultDialog(wxWindow* parent, int id, SectionArray& sections, const wxString& title);
    ~SearchResultDialog() override;

    void InitList();
    void AddLine(Section& section);
    static wxString GetListCtrlCellText(wxListCtrl* list, long row, int column);

    /// Gets the activation events; not owned. The opener sets it after construction.
    wxEvtHandler* m_graph = nullptr;
    wxListCtrl* m_list = nullptr;
    SectionArray m_sections;
    /// Per column, the order of its next header click: true ascending, false (or absent) descending.
    std::map<int, bool> m_sortFlags;
    int m_sortColumn = COL_START;

    void OnListHeaderClick(wxListEvent& event);
    void OnListActivated(wxListEvent& event);

private:
    void sortBy(int column, bool ascending);

    wxDECLARE_EVENT_TABLE();
};
