/*
 * Moves or resizes a target window with the arrow keys and passes the same change on to its group.
 * Action must run first: it applies the key and stores the resulting delta and the key itself, and
 * GroupAction then sends the delta as a group command or hands an unused key to the carrier.
 */
#include "widgets/WindowHelper.h"
#include "common/Geometry.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WidgetCommandKeys.h"
#include "widgets/WindowTipper.h"

#include <wx/window.h>

#include <cmath>

WindowHelper::WindowHelper(wxWindow* target, WindowTipper* tip) : m_target(target), m_tip(tip) {}

int WindowHelper::Action(wxKeyEvent& event)
{
    // Cleared first, so a key that turns out not to be used leaves zero deltas rather than those
    // of the previous key.
    m_deltaPos = wxPoint(0, 0);
    m_deltaSize = wxSize(0, 0);
    m_key = event;
    m_haveKey = true;
    if (!m_target)
        return NotUsed;

    int dx = 0;
    int dy = 0;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
        dx = -1;
        break;
    case WXK_RIGHT:
        dx = 1;
        break;
    case WXK_UP:
        dy = -1;
        break;
    case WXK_DOWN:
        dy = 1;
        break;
    default:
        return NotUsed;
    }

    const bool shift = event.ShiftDown();
    const bool alt = event.AltDown();
    const bool ctrl = event.ControlDown();
    int step = 0;
    bool resize = false;
    // The order decides combinations: Shift+Ctrl+Alt resizes by 1, not 10. Ctrl without Shift or
    // Alt is not used.
    if (shift && ctrl)
    {
        step = 1;
        resize = true;
    }
    else if (shift && alt)
    {
        step = 10;
        resize = true;
    }
    else if (shift)
        step = 1;
    else if (alt)
        step = 10;
    else
        return NotUsed;

    if (!resize)
    {
        const wxPoint old = m_target->GetPosition();
        const wxPoint moved(old.x + dx * step, old.y + dy * step);
        m_target->Move(moved);
        m_deltaPos = moved - old;
        if (m_tip)
            m_tip->ShowMsg(wxString::Format("xpos=%i\nypos=%i", moved.x, moved.y), 1000, true);
        return Moved;
    }

    const wxSize old = m_target->GetSize();
    dx *= step;
    dy *= step;
    const double r = m_aspectRatio;
    if (r > 0)
    {
        // The request follows the ratio, then the side that moved less is fitted to the other, so a
        // window off the ratio comes back onto it.
        if (dx != 0)
            dy = static_cast<int>(dx / r);
        else if (dy != 0)
            dx = static_cast<int>(r * dy);
    }
    wxSize size(old.x + dx, old.y + dy);
    // The ratio is width over height. With r=2 and a 200x90 window, a step of 10 to the right asks
    // for 210x95; 210/2 is 105, not 95, and the width moved more, so the height becomes 105.
    if (r > 0 && size.x / r != size.y)
    {
        if (std::abs(dx) > std::abs(dy))
            size.y = static_cast<int>(size.x / r);
        else
            size.x = static_cast<int>(r * size.y);
    }
    // A window of no pixels cannot be seen, clicked or grown back.
    if (size.x < 1 || size.y < 1)
        return NotUsed;
    m_target->SetSize(size);
    // Taken after the ratio fit, so the group receives the full change: (10,15) in that example.
    m_deltaSize = size - old;
    if (m_tip)
        m_tip->ShowMsg(wxString::Format("width=%i\nheight=%i", size.x, size.y), 1000, true);
    return Resized;
}

bool WindowHelper::GroupAction(GaugeGroupManagerIF* manager, int action, const wxString& groupName,
                               bool forward)
{
    if (!manager || !m_target)
        return false;
    // The result is false even when the key was forwarded; true means that a command was sent to
    // the group.
    if (action != Moved && action != Resized)
    {
        if (forward && m_haveKey)
            if (wxWindow* carrier = manager->getCarrierWindow(groupName))
                carrier->GetEventHandler()->AddPendingEvent(m_key);
        return false;
    }
    wxVariantHash command = WidgetCommandKeys::groupCommand(
        groupName, action == Moved ? "gauge_move" : "gauge_size", static_cast<long>(m_target->GetId()));
    wxVariant delta;
    if (action == Moved)
    {
        delta << wxPointEx(m_deltaPos);
        command["deltapos"] = delta;
    }
    else
    {
        delta << wxSizeEx(m_deltaSize);
        command["deltasize"] = delta;
    }
    manager->ProcessWidgetCommand(command);
    return true;
}
