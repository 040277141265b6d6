/*
 * Draws a message once into an owned bitmap and shows that bitmap in a borderless window for a
 * limited time. SetMessage measures and renders the label and fits the window to it, and painting
 * then only copies the bitmap. Both ShowWindow calls arm the same one-shot timer, whose event
 * either reveals a delayed tip or hides a visible one, as m_delayedShow tells. The mouse entering
 * or leaving the window hides it early and stops the timer.
 */
#include "drawing/WindowTipperAgg.h"

#include "common/DirHelper.h"
#include "common/Geometry.h"
#include "drawing/ColorTypes.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(WindowTipperAgg, wxFrame)
    EVT_TIMER(WindowTipperAgg::m_timerId, WindowTipperAgg::OnTimer)
    EVT_PAINT(WindowTipperAgg::OnPaint)
    EVT_LEAVE_WINDOW(WindowTipperAgg::OnLeave)
    EVT_ENTER_WINDOW(WindowTipperAgg::OnLeave)
wxEND_EVENT_TABLE()

namespace {
const double labelFontHeight = 11.0;

bool loadLabelFont(wxAgg2& canvas)
{
    return canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "arial.ttf", labelFontHeight, 0.0, 0.0);
}
} // namespace

WindowTipperAgg::WindowTipperAgg(wxWindow* parent, int id, const wxPoint& pos)
    : wxFrame(parent, id, wxEmptyString, pos, wxDefaultSize,
              wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW),
      m_owner(parent), m_timer(this, m_timerId)
{
    // A tip comes and goes by itself: never the owner of a box.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
}

WindowTipperAgg::~WindowTipperAgg()
{
    m_timer.Stop();
    delete m_bitmap;
}

wxSize WindowTipperAgg::DrawLabel(const wxString& message)
{
    // An unchanged message keeps the bitmap already drawn. An empty first message equals the
    // initial m_message, so it gives (-1, -1) and draws nothing.
    if (message.length() == m_message.length() && message == m_message)
        return m_bitmap != nullptr ? m_bitmap->GetSize() : wxSize(-1, -1);
    m_message = message;

    // The label's size is known only after measuring with the loaded font, so a throwaway 10 by 10
    // canvas measures before the real one is made.
    wxAgg2 measure(10, 10, wxColour(0, 0, 0, 0));
    loadLabelFont(measure);
    wxRealRect bound = measure.getTTFTextBoundReal(message, 0.0, 0.0, 0.0);
    bound.Inflate(3, 3);
    const wxRect box = bound.GetOuterBox();
    const int width = box.GetWidth();
    const int height = box.GetHeight();

    wxAgg2 canvas(width, height, wxColour(0, 0, 0, 0));
    loadLabelFont(canvas);
    if (wxAggBrush* brush = canvas.getBrush())
    {
        brush->SetColor(wxColour(255, 255, 255, 255));
        brush->SetEndColor(wxColour(wxHSLColor(wxColour(255, 255, 255, 255)).OffsetLum(-0.15).ToRGB()));
        brush->SetStyle(8);
        brush->SetGradientOrientation(90.0);
    }
    canvas.setPen(wxColour(0, 0, 0, 255));
    canvas.setPenWidth(1.0);
    canvas.drawRectangle(0.5, 0.5, width - 1, height - 1);
    canvas.setPen(wxColour(255, 255, 255, 255));
    // The white copy goes first, one pixel right and down, so that the black text covers it where
    // the two overlap.
    canvas.drawTTFText(4.0, 13.0, message, 0.0);
    canvas.setPen(wxColour(0, 0, 0, 255));
    canvas.drawTTFText(3.0, 12.0, message, 0.0);

    delete m_bitmap;
    m_bitmap = canvas.renderToBitmap();
    return wxSize(width, height);
}

void WindowTipperAgg::SetMessage(const wxString& message)
{
    const wxSize size = DrawLabel(message);
    SetSize(-1, -1, size.GetWidth(), size.GetHeight());
}

void WindowTipperAgg::ShowWindow(const wxPoint& pos, int showTime, int delay)
{
    Move(pos);
    // One timer serves both phases: with delay 500 and showTime 3000 the first shot shows the tip
    // after 500 ms and OnTimer rearms it for 3000 ms; with delay 0 the first shot already hides
    // it.
    m_timer.StartOnce(delay != 0 ? delay : showTime);
    m_delayedShow = delay != 0;
    if (!m_delayedShow)
        Show();
    m_showTime = showTime;
}

void WindowTipperAgg::ShowWindow(int time, bool atOwner)
{
    Show();
    m_timer.StartOnce(time);
    if (m_owner != nullptr)
    {
        if (atOwner)
            Move(m_owner->GetScreenPosition());
        m_owner->SetFocus();
    }
}

void WindowTipperAgg::HideWin()
{
    Hide();
    m_timer.Stop();
}

void WindowTipperAgg::OnTimer(wxTimerEvent&)
{
    if (m_delayedShow)
    {
        m_timer.StartOnce(m_showTime);
        m_delayedShow = false;
        Move(wxGetMousePosition() + wxPoint(0, m_mouseOffsetY));
        Show();
        return;
    }
    Hide();
}

void WindowTipperAgg::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this, wxBUFFER_CLIENT_AREA);
    dc.Clear();
    if (m_bitmap != nullptr && m_bitmap->IsOk())
        dc.DrawBitmap(*m_bitmap, 0, 0, false);
}

void WindowTipperAgg::OnLeave(wxMouseEvent&)
{
    HideWin();
}
