#include "firstwindows/wxRadioBoxEx.h"

#include <algorithm>

wxRadioBoxEx::wxRadioBoxEx(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxArrayString& choices, long style, const wxPoint& pos, const wxSize& size)
    : wxRadioBox(parent, id, label, pos, size, choices,
                 // Room for every option along the major direction; at least one for a box without options.
                 std::max<int>(1, static_cast<int>(choices.size())), style),
      m_values(choices.size())
{
}

void wxRadioBoxEx::SetItemValue(unsigned int n, const wxString& value)
{
    if (n < m_values.size())
        m_values[n] = {true, value};
}

bool wxRadioBoxEx::GetItemValue(unsigned int n, wxString* value) const
{
    if (n >= m_values.size() || !m_values[n].first)
        return false;
    if (value)
        *value = m_values[n].second;
    return true;
}
