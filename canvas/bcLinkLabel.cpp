/*
 * Keeps two versions of the level 0 text and swaps them through SetLabel as the pointer enters and
 * leaves, so each swap is also redrawn and repainted. A new link rewrites the text of both, or
 * hovering would bring back the old one. A click restores the normal look before its event is
 * queued.
 */
#include "canvas/bcLinkLabel.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcToolTip.h"

#include <wx/window.h>

namespace {
constexpr int kLinkTipDisplayMs = 5000;
constexpr int kLinkTipDelayMs = 500;
} // namespace

wxBEGIN_EVENT_TABLE(bcLinkLabel, bcLabel)
    EVT_ENTER_WINDOW(bcLinkLabel::OnEnter)
    EVT_LEAVE_WINDOW(bcLinkLabel::OnLeave)
    EVT_LEFT_UP(bcLinkLabel::OnLeftUp)
wxEND_EVENT_TABLE()

bcLinkLabel::bcLinkLabel(BitmapCanvasParentBase* parent, const bcLinkInfo& link, int id, const wxPoint& pos,
                         const wxSize& size)
    : bcLabel(parent, id, "", pos, size, BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER, false),
      m_hoverDesc(DefaultTextDesc), m_normalDesc(DefaultTextDesc), m_link(link)
{
    m_normalDesc = GetLabelDesc(0);
    m_normalDesc.m_text = m_link.GetLabel();
    m_normalDesc.m_style = TDS_UNDERLINE;
    m_normalDesc.m_colour = GetSysColor(2017);
    // Copied after text and underline are set, so the two looks differ in colour alone.
    m_hoverDesc = m_normalDesc;
    m_hoverDesc.m_colour = GetSysColor(2007);
    SetLabel(m_normalDesc);
}

bcLinkLabel::~bcLinkLabel() = default;

void bcLinkLabel::SetHoverColor(const wxColour& colour)
{
    m_hoverDesc.m_colour = colour;
    Refresh(true);
}

void bcLinkLabel::SetLinkInfo(const bcLinkInfo& link)
{
    m_link = link;
    m_normalDesc.m_text = m_link.GetLabel();
    m_hoverDesc.m_text = m_link.GetLabel();
    // Shows the normal look even under the pointer; an empty link text removes level 0.
    SetLabel(m_normalDesc);
}

void bcLinkLabel::OnEnter(wxMouseEvent& event)
{
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetLabel(m_hoverDesc);
    if (!m_tipSet && !m_link.m_toolTip.empty() && m_parent)
    {
        m_tip = new bcToolTip(m_parent, "");
        m_tip->SetTipMessage(m_link.m_toolTip);
        m_tipSet = true;
    }
    if (m_tip)
    {
        const wxRealPointEx pos = GetPosition();
        // The pointer's place in the label is added to the label's own, 16 pixels lower: a label
        // at (40, 20) entered at (5, 3) gives (45, 39).
        m_tip->ShowTip(wxPoint(int(pos.x) + event.GetX(), int(pos.y) + event.GetY() + 16), kLinkTipDisplayMs,
                       kLinkTipDelayMs);
    }
    event.Skip();
}

void bcLinkLabel::OnLeave(wxMouseEvent& event)
{
    SetCursor(wxNullCursor);
    SetLabel(m_normalDesc);
    if (m_tip)
        m_tip->HideTip();
    event.Skip();
}

void bcLinkLabel::OnLeftUp(wxMouseEvent&)
{
    if (WindowTipperAgg* tip = GetToolTip())
        tip->HideWin();
    SetCursor(wxNullCursor);
    // Only addresses that start with a web or chat scheme reach the browser; anything else (a file, a
    // key word) is left to the listeners of the event.
    if (m_openBrowser && m_link.isHyperLink())
        bcBrowser::Open(m_link.m_link);
    SetLabel(m_normalDesc);
    bcLinkEvent event(m_link, int(GetPropLong(BCW_ID, 0)));
    // Queues a clone, so the local event may go out of scope; listeners run after this handler
    // returns.
    AddPendingEvent(event);
}
