#include "widgets/WindowHelper.h"
#include "common/Geometry.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WindowTipper.h"

#include <wx/window.h>

#include <cmath>

WindowHelper::WindowHelper(wxWindow* target, WindowTipper* tip) : m_target(target), m_tip(tip) {}

int WindowHelper::Action(wxKeyEvent& event)
{
    m_deltaPos = wxPoint(0, 0);
    m_deltaSize = wxSize(0, 0);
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
    wxSize size(old.x + dx * step, old.y + dy * step);
    if (m_aspectRatio > 0)
    {
        if (dx != 0)
            size.y = static_cast<int>(std::lround(size.x / m_aspectRatio));
        else
            size.x = static_cast<int>(std::lround(size.y * m_aspectRatio));
    }
    // A window of no pixels cannot be seen, clicked or grown back.
    if (size.x < 1 || size.y < 1)
        return NotUsed;
    m_target->SetSize(size);
    m_deltaSize = size - old;
    if (m_tip)
        m_tip->ShowMsg(wxString::Format("width=%i\nheight=%i", size.x, size.y), 1000, true);
    return Resized;
}

void WindowHelper::GroupAction(GaugeGroupManagerIF* manager, int action, const wxString& groupName, bool flag)
{
    if (!manager || !flag || !m_target || (action != Moved && action != Resized))
        return;
    wxVariantHash command;
    command["groupname"] = groupName;
    command["sender_id"] = static_cast<long>(m_target->GetId());
    command["target_id"] = wxString("0");
    wxVariant delta;
    if (action == Moved)
    {
        command["cmd"] = wxString("gauge_move");
        delta << wxPointEx(m_deltaPos);
        command["deltapos"] = delta;
    }
    else
    {
        command["cmd"] = wxString("gauge_size");
        delta << wxSizeEx(m_deltaSize);
        command["deltasize"] = delta;
    }
    manager->ProcessWidgetCommand(command);
}
