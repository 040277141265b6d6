// The status strip at the head of the Zelta display settings: whether the configuration is of the AIM
// type, and which outputs of the display the demo mode forces ("display_mask").
#pragma once

#include "common/Containers.h"

#include <wx/colour.h>
#include <wx/panel.h>

class wxAgg2;

class AIMFlagsPanel : public wxPanel
{
public:
    /// Flag 0: the AIM type (only 1 is on); flag 1: the demo-mode mask, a clear bit 0..6 a forced output.
    enum
    {
        FLAG_AIM_TYPE = 0,
        FLAG_DISPLAY_MASK = 1
    };

    explicit AIMFlagsPanel(wxWindow* parent);

    /// Stores the value under the flag and repaints without erasing.
    void setFlags(unsigned int flag, unsigned int value);
    /// The stored value, 0 for a flag never set.
    int flag(unsigned int flag) const;

    /// The AIM box's text for flag 0.
    static wxString aimText(int aimType);
    /// The demo box's text for flag 1, with its fill and text colours.
    static wxString demoText(int mask, wxColour* fill = nullptr, wxColour* text = nullptr);

    /// Draws the strip on a canvas of the panel's size.
    void drawOn(wxAgg2& canvas);

private:
    void OnPaint(wxPaintEvent& event);

    Int2IntHash m_flags;

    wxDECLARE_EVENT_TABLE();
};
