// An editor of a rectangle in doubles: four number fields, either its position and size ("X: ", "Y: ",
// "W: ", "H: ") or its borders ("Top", "Left", "Right", "Bottom": y, x, x + width, y + height).
#pragma once

#include "common/Geometry.h"

#include <wx/panel.h>

class wxTextCtrl;

class RectSetupPanel : public wxPanel
{
public:
    /// The lowest bit of the style selects the borders form.
    static constexpr long BordersForm = 1;

    RectSetupPanel(wxWindow* parent, const wxRealRect& rect, long style);
    ~RectSetupPanel() override = default;

    /// Reads the four fields into the panel's rectangle and returns it. A field reads as its leading
    /// number, 0 when it has none; a right border left of the left one gives a negative width, unchanged.
    wxRealRect GetCurrentRect();

    /// The fields by role: x or left, y or top, width or right, height or bottom.
    wxTextCtrl* GetXLeftCtrl() const { return m_xLeftCtrl; }
    wxTextCtrl* GetYTopCtrl() const { return m_yTopCtrl; }
    wxTextCtrl* GetWRightCtrl() const { return m_wRightCtrl; }
    wxTextCtrl* GetHBottomCtrl() const { return m_hBottomCtrl; }
    bool IsBordersForm() const { return (m_rectStyle & BordersForm) != 0; }

private:
    void Build();
    static double NumberOf(const wxTextCtrl* field);

    long m_rectStyle;
    wxRealRect m_rect;
    wxTextCtrl* m_xLeftCtrl = nullptr;
    wxTextCtrl* m_yTopCtrl = nullptr;
    wxTextCtrl* m_wRightCtrl = nullptr;
    wxTextCtrl* m_hBottomCtrl = nullptr;
};
