#include "common/ui/RectSetupPanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

RectSetupPanel::RectSetupPanel(wxWindow* parent, const wxRealRect& rect, long style)
    : wxPanel(parent, wxID_ANY), m_borders((style & BordersForm) != 0)
{
    static const char* const borderLabels[4] = {"Top", "Left", "Right", "Bottom"};
    static const char* const sizeLabels[4] = {"X: ", "Y: ", "W: ", "H: "};
    if (m_borders)
    {
        m_start[0] = rect.y;
        m_start[1] = rect.x;
        m_start[2] = rect.x + rect.width;
        m_start[3] = rect.y + rect.height;
    }
    else
    {
        m_start[0] = rect.x;
        m_start[1] = rect.y;
        m_start[2] = rect.width;
        m_start[3] = rect.height;
    }
    auto* grid = new wxFlexGridSizer(4, 2, 2);
    for (int i = 0; i < 4; ++i)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, m_borders ? borderLabels[i] : sizeLabels[i]), 0,
                  wxALIGN_CENTER_VERTICAL);
        m_fields[i] = new wxTextCtrl(this, wxID_ANY, wxString::FromCDouble(m_start[i], 6));
        grid->Add(m_fields[i], 1, wxEXPAND);
    }
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    SetSizerAndFit(grid);
}

double RectSetupPanel::fieldValue(int i) const
{
    double value = 0;
    return m_fields[i]->GetValue().Trim().Trim(false).ToCDouble(&value) ? value : m_start[i];
}

wxRealRect RectSetupPanel::GetCurrentRect() const
{
    if (m_borders)
    {
        const double top = fieldValue(0), left = fieldValue(1), right = fieldValue(2), bottom = fieldValue(3);
        return wxRealRect(left, top, right - left, bottom - top);
    }
    return wxRealRect(fieldValue(0), fieldValue(1), fieldValue(2), fieldValue(3));
}
