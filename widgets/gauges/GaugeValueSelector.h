// A small stay-on-top list from which the user picks one of the values a realtime viewer offers; the
// chosen index goes to the viewer's SetValueIdx.
#pragma once

#include <wx/frame.h>

class RTDataViewerBase;
class wxListBox;

class GaugeValueSelector : public wxFrame
{
public:
    GaugeValueSelector(wxWindow* parent, int id);

    void SetRTDataViewer(RTDataViewerBase* viewer) { m_viewer = viewer; }
    void Clear();
    /// Inserts the texts at the top of the list, in their order, before the entries already there.
    void AddItems(wxArrayString items);
    void ResizeAndShow(bool show);

    void OnButtonOK(wxCommandEvent& event);
    void OnButtonCN(wxCommandEvent& event);
    void OnListBoxClick(wxCommandEvent& event);

    wxListBox* GetList() const { return m_list; }

    static const long ID_LISTBOX1;
    static const long ID_BUTTON1;
    static const long ID_BUTTON2;

private:
    void PlaceOnDisplay();
    void Choose();

    RTDataViewerBase* m_viewer = nullptr;
    wxListBox* m_list = nullptr;
};
