// Driving an output panel as the user does and reading back what it paints: a command event fired at a
// control, the pending events and the idle work delivered, and the colour painted at a pin of the drawing.
#pragma once

#include "dialogs/outputs/EconosealPanel.h"
#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/window.h>

namespace outputpanel {

/// A command event of `type` from `control`, carrying `value`, handled at once.
inline void fire(wxWindow* control, wxEventType type, int value = 1)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

/// The pending events, the idle work they cause, and the events that posts.
inline void deliver()
{
    deliverPendingEvents();
    wxTheApp->ProcessIdle();
    deliverPendingEvents();
}

/// The colour painted at a pin's centre (the numbers printed over the centres are hidden first).
inline wxColour pinColour(EconosealPanel* panel, unsigned pin)
{
    panel->ShowPinNumbers(false);
    const wxSize size = panel->GetSize();
    wxBitmap target(size.x, size.y, 24);
    {
        wxMemoryDC dc(target);
        panel->Draw(dc);
    }
    const wxImage image = target.ConvertToImage();
    const wxRealPoint at = panel->GetPinCentre(pin);
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace outputpanel
