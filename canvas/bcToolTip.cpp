#include "canvas/bcToolTip.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "drawing/DrawHelper.h"

#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

wxBEGIN_EVENT_TABLE(bcToolTip, bcLabel)
    EVT_TIMER(bcToolTip::kTimerId, bcToolTip::OnTimer)
    EVT_LEAVE_WINDOW(bcToolTip::OnLeave)
    EVT_ENTER_WINDOW(bcToolTip::OnLeave)
wxEND_EVENT_TABLE()

bcToolTip::bcToolTip(BitmapCanvasParentBase* parent, const wxString& message)
    : bcLabel(parent, -1, message, wxDefaultPosition, wxDefaultSize, BCL_AUTOSIZE | BCL_CURVED, false),
      m_timer(this, kTimerId)
{
    // Above every ordinary widget of the host.
    SetProperty(BCW_ZINDEX, GetPropLong(BCW_ZINDEX, 0) + 10000, false);
    wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    DrawHelper::SetColorA(background, 210);
    SetProperty(2000, background, false);

    // The look is stored with a placeholder text: an empty text would remove the level and its look.
    TextDesc look = DefaultTextDesc;
    look.m_text = "dummy";
    look.m_level = 0;
    look.m_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
    look.m_style = TDS_SHADOW_LIGHT;
    WriteLabel(look);
    SetAlpha(0, false);
}

bcToolTip::~bcToolTip()
{
    m_timer.Stop();
}

void bcToolTip::SetTipMessage(const wxString& message)
{
    TextDesc desc = GetLabelDesc(0);
    desc.m_text = message;
    SetLabel(desc);
}

void bcToolTip::ShowTip(const wxPoint& point, int displayTime, int delay)
{
    wxSize client;
    if (m_parent && m_parent->GetWindow())
        client = m_parent->GetWindow()->GetClientSize();
    else if (m_parent)
        client = m_parent->GetCanvasSize();
    const wxRealSize size = GetSize();
    const int w = int(size.width);
    const int h = int(size.height);
    // Pulled back inside at the right and the bottom; a tip wider than the host keeps its start (and
    // the start of its text) visible rather than beginning left of the window.
    const int x = std::max(0, std::min(point.x, client.x - w));
    const int y = std::min(point.y, client.y - h);
    SetProperty(BCW_POSITION, wxRealPointEx(x, y), false);

    m_timer.Start(delay != 0 ? delay : displayTime, wxTIMER_ONE_SHOT);
    m_showPending = delay != 0;
    m_displayTime = displayTime;
    if (delay == 0)
        DoShowTip();
}

void bcToolTip::HideTip()
{
    DoHideTip();
    m_timer.Stop();
}

void bcToolTip::DoShowTip()
{
    SlideAlpha(true);
}

void bcToolTip::DoHideTip()
{
    SlideAlpha(false);
}

void bcToolTip::OnTimer(wxTimerEvent&)
{
    if (m_showPending)
    {
        m_timer.Start(m_displayTime, wxTIMER_ONE_SHOT);
        m_showPending = false;
        DoShowTip();
    }
    else
        DoHideTip();
}

void bcToolTip::OnLeave(wxMouseEvent&)
{
    HideTip();
}
