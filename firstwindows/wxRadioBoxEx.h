// A radio box whose options each carry a stored value, as a combo box's items carry client data.
#pragma once

#include <wx/radiobox.h>

#include <vector>

class wxRadioBoxEx : public wxRadioBox
{
public:
    wxRadioBoxEx(wxWindow* parent, wxWindowID id, const wxString& label, const wxArrayString& choices,
                 long style = wxRA_SPECIFY_COLS, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    /// Attaches the value to option n.
    void SetItemValue(unsigned int n, const wxString& value);
    /// Whether option n carries a value; the value through `value`.
    bool GetItemValue(unsigned int n, wxString* value) const;

private:
    std::vector<std::pair<bool, wxString>> m_values;
};
