#include "modbus/ui/SimpleLED.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

SimpleLED::SimpleLED(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_colour(*wxLIGHT_GREY)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A child panel without a size of its own gets none at all from the sizers here, and the lamp
    // would never show.
    SetMinSize(wxSize(MinSide, MinSide));
    Bind(wxEVT_PAINT, &SimpleLED::OnPaint, this);
    Bind(wxEVT_SIZE, &SimpleLED::OnSize, this);
}

void SimpleLED::on()
{
    m_colour = *wxGREEN;
    Refresh(true);
}

void SimpleLED::off()
{
    m_colour = *wxLIGHT_GREY;
    Refresh(true);
}

wxRect SimpleLED::circleBounds(const wxSize& size)
{
    const int r = size.GetWidth() / 4;
    return wxRect(size.GetWidth() / 2 - r, size.GetHeight() / 2 - r, 2 * r, 2 * r);
}

void SimpleLED::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.SetBrush(wxBrush(m_colour));
    const wxRect box = circleBounds(GetClientSize());
    dc.DrawEllipse(box);
}

void SimpleLED::OnSize(wxSizeEvent& event)
{
    event.Skip();
}
