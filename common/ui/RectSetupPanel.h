// An editor of a rectangle in doubles: four fields, either its borders ("Top", "Left", "Right", "Bottom":
// y, x, x + width, y + height) or its position and size ("X: ", "Y: ", "W: ", "H: ").
#pragma once

#include "common/Geometry.h"

#include <wx/panel.h>

class wxTextCtrl;

class RectSetupPanel : public wxPanel
{
public:
    /// The lowest bit of `style` selects the borders form.
    static constexpr long BordersForm = 1;

    RectSetupPanel(wxWindow* parent, const wxRealRect& rect, long style);

    /// The rectangle the fields hold now; a field that reads as no number keeps the value it started with.
    wxRealRect GetCurrentRect() const;
    /// Field i (0..3, in the order shown).
    wxTextCtrl* GetField(int i) const { return m_fields[i]; }

private:
    double fieldValue(int i) const;

    bool m_borders;
    double m_start[4];
    wxTextCtrl* m_fields[4] = {};
};
