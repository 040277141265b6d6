/*
 * Fills four text fields from a rectangle once, at construction, and turns them back into a
 * rectangle when GetCurrentRect is called; until then the stored rectangle does not follow the
 * user's edits. The style picks both the grid and the meaning of the last two fields, so the
 * conversion that fills them in Build and the one that reads them must stay mirror images.
 */
#include "common/ui/RectSetupPanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <clocale>
#include <cstdlib>

RectSetupPanel::RectSetupPanel(wxWindow* parent, const wxRealRect& rect, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_rectStyle(style), m_rect(rect)
{
    Build();
}

void RectSetupPanel::Build()
{
    const bool borders = IsBordersForm();
    // The fields are created in this order, which is also the order Tab visits them, whatever
    // places the grid gives them.
    wxTextCtrl** fields[4] = {&m_xLeftCtrl, &m_yTopCtrl, &m_wRightCtrl, &m_hBottomCtrl};
    for (wxTextCtrl** field : fields)
        *field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(60, -1), 0);
    auto* grid = new wxFlexGridSizer(borders ? 3 : 4, 0, 0);
    const wxTextValidator numeric(wxFILTER_NUMERIC);
    for (wxTextCtrl** field : fields)
        (*field)->SetValidator(numeric);

    auto shown = [](double value) { return wxString::Format("%g", value); };
    m_xLeftCtrl->SetValue(shown(m_rect.x));
    m_yTopCtrl->SetValue(shown(m_rect.y));
    m_wRightCtrl->SetValue(shown(borders ? m_rect.x + m_rect.width : m_rect.width));
    m_hBottomCtrl->SetValue(shown(borders ? m_rect.y + m_rect.height : m_rect.height));

    auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, text); };
    if (!borders)
    {
        grid->Add(label("X: "), 0, wxALIGN_CENTER_HORIZONTAL, 0);
        grid->Add(m_xLeftCtrl, 0, 0, 0);
        grid->Add(label("W: "), 0, wxALIGN_CENTER_HORIZONTAL, 0);
        grid->Add(m_wRightCtrl, 0, 0, 0);
        grid->Add(label("Y: "), 0, wxALIGN_CENTER_HORIZONTAL, 0);
        grid->Add(m_yTopCtrl, 0, 0, 0);
        grid->Add(label("H: "), 0, wxALIGN_CENTER_HORIZONTAL, 0);
        grid->Add(m_hBottomCtrl, 0, 0, 0);
    }
    else
    {
        // Each label sits directly above the field it names.
        const int labelFlags = wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL;
        // The grid fills row by row, three cells to a row, so the empty corners need spacers:
        // without this one "Top" would land in the left column and every later cell would shift.
        grid->Add(1, 1, 0, 0, 0);
        grid->Add(label("Top"), 0, labelFlags, 0);
        grid->Add(1, 1, 0, 0, 0);
        grid->Add(label("Left"), 0, labelFlags, 0);
        grid->Add(m_yTopCtrl, 0, 0, 0);
        grid->Add(label("Right"), 0, labelFlags, 0);
        grid->Add(m_xLeftCtrl, 0, 0, 0);
        grid->Add(label("Bottom"), 0, labelFlags, 0);
        grid->Add(m_wRightCtrl, 0, 0, 0);
        grid->Add(1, 1, 0, 0, 0);
        grid->Add(m_hBottomCtrl, 0, 0, 0);
        grid->Add(1, 1, 0, 0, 0);
    }
    SetSizer(grid);
    grid->SetSizeHints(this);
}

double RectSetupPanel::NumberOf(const wxTextCtrl* field)
{
    // The longest leading part that reads as a number, in the C notation whatever the user's locale.
    const wxString text = field->GetValue();
    // Stays 0 when the text has no leading number. The result of ToCDouble is not looked at: it is
    // false for "12-" too, though 12 has been stored.
    double value = 0;
    text.ToCDouble(&value);
    return value;
}

wxRealRect RectSetupPanel::GetCurrentRect()
{
    // x and y are read first because the borders form subtracts them: left 10 and right 30 give
    // width 20.
    m_rect.x = NumberOf(m_xLeftCtrl);
    m_rect.y = NumberOf(m_yTopCtrl);
    if (IsBordersForm())
    {
        m_rect.width = NumberOf(m_wRightCtrl) - m_rect.x;
        m_rect.height = NumberOf(m_hBottomCtrl) - m_rect.y;
    }
    else
    {
        m_rect.width = NumberOf(m_wRightCtrl);
        m_rect.height = NumberOf(m_hBottomCtrl);
    }
    return m_rect;
}
