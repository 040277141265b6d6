// A small round status lamp: green when on, light grey when off, drawn from the client width.
#pragma once

#include <wx/panel.h>

class SimpleLED : public wxPanel
{
public:
    /// The smallest lamp a sizer gives room to.
    static constexpr int MinSide = 20;

    explicit SimpleLED(wxWindow* parent);

    void on();
    void off();
    const wxColour& colour() const { return m_colour; }
    /// The circle's bounding box in a client area of `size`: radius width / 4, centred.
    static wxRect circleBounds(const wxSize& size);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxColour m_colour;
};
