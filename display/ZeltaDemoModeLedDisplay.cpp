/*
 * Paints the clickable device face and turns a left click into a queued LedClickEvent for the
 * parent window. The setters only store masks and LED states; the next paint rebuilds the digit
 * and LED objects from them in drawOn and keeps their outlines. clickAt searches those outlines,
 * so it answers for what was last painted, and nothing can be hit before the first paint.
 */
#include "display/ZeltaDemoModeLedDisplay.h"

#include "display/LEDDisplay.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

wxDEFINE_EVENT(wxEVT_LEDCLICK, LedClickEvent);
wxIMPLEMENT_DYNAMIC_CLASS(LedClickEvent, wxEvent);

// Drawn at start-up by wxNewId, so handlers must compare them at run time; they cannot be case
// labels.
const int idLEDClick = wxNewId();
const int idSmallLedClick = wxNewId();
const int idDisableDemoMode = wxNewId();

LedClickEvent::LedClickEvent(int id, wxEventType type) : wxEvent(id, type) {}

wxBEGIN_EVENT_TABLE(ZeltaDemoModeLedDisplay, wxPanel)
    EVT_PAINT(ZeltaDemoModeLedDisplay::OnPaint)
    EVT_LEFT_DOWN(ZeltaDemoModeLedDisplay::OnClick)
wxEND_EVENT_TABLE()

namespace {

const wxColour kTransparent(0, 0, 0, 0);
const wxColour kRim(130, 130, 130, 255);

} // namespace

ZeltaDemoModeLedDisplay::ZeltaDemoModeLedDisplay(wxWindow* parent, int id, const wxPoint& pos,
                                                 const wxSize& size, int topScheme, int bottomScheme)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER), m_topScheme(topScheme),
      m_bottomScheme(bottomScheme), m_eventTarget(parent)
{
    // wx then leaves the background alone, which the buffered paint DC in OnPaint relies on;
    // OnPaint clears the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Refresh(true);
}

ZeltaDemoModeLedDisplay::~ZeltaDemoModeLedDisplay()
{
    deletePieces();
}

void ZeltaDemoModeLedDisplay::deletePieces()
{
    for (int i = 0; i < DIGITS; ++i)
    {
        m_digits[i].reset();
        // Points into the digit just destroyed, so it has to be dropped with it.
        m_digitRegions[i] = nullptr;
    }
    for (std::unique_ptr<SmallDoubleLED>& led : m_leds)
        led.reset();
}

void ZeltaDemoModeLedDisplay::setSegments(int digit, int mask)
{
    if (digit >= 0 && digit < DIGITS)
        m_digitMasks[digit] = mask;
}

void ZeltaDemoModeLedDisplay::setLedValue(int led, int state)
{
    if (led >= 0 && led < LEDS)
        m_ledStates[led] = state;
}

const wxPoint* ZeltaDemoModeLedDisplay::region(int digit, int segment) const
{
    return m_digitRegions[digit] ? m_digitRegions[digit][segment] : nullptr;
}

void ZeltaDemoModeLedDisplay::drawOn(wxAgg2& canvas)
{
    deletePieces();
    const wxSize client = GetClientSize();
    const double W = client.x;
    const double H = client.y;
    const double cx = W * 0.5;
    const double cy = H * 0.5;

    canvas.setBrush(wxDefaultAggBrush);
    canvas.setBrush(kRim);
    canvas.setPen(kRim);
    // The grey disc is a little larger than the black one on top: at height 400 the radii are 172
    // and 166, which leaves a 6 pixel rim.
    canvas.drawCircle(cx, cy, H * 0.86 * 0.5);
    canvas.setBrush(wxColour(0, 0, 0, 255));
    canvas.setPen(kRim);
    canvas.drawCircle(cx, cy, cy * 0.83);

    // Top row digits 0..2, then the bottom row 3..6.
    auto drawRow = [&](int first, int last, double height, int scheme, double x, double y) {
        for (int i = first; i <= last; ++i)
        {
            // A digit that is not forced is still built, in transparent colours, because its width
            // moves x on; skipping it would shift the digits to its right.
            const bool hidden = m_digitMasks[i] < 0;
            m_digits[i].reset(hidden ? new LEDDisplay(height, kTransparent, 8, kTransparent)
                                     : new LEDDisplay(height, scheme));
            m_digits[i]->setCanvas(&canvas);
            m_digits[i]->draw(static_cast<unsigned char>(m_digitMasks[i] & 0xFF), x, y);
            x += m_digits[i]->getLEDSize().width;
            m_digitRegions[i] = m_digits[i]->m_segmentRegions;
        }
    };
    drawRow(0, 2, 80, m_topScheme, cx - 96, cy - 100);
    drawRow(3, 6, 65, m_bottomScheme, cx - 108.55, cy + 5);

    for (int k = 0; k < LEDS; ++k)
    {
        m_leds[k] = std::make_unique<SmallDoubleLED>(130.0 / 9);
        m_leds[k]->setCanvas(&canvas);
        double x, y;
        if (k == 0)
        {
            x = cx - 96 - 13;
            y = cy - 75;
        }
        else if (k == 5)
        {
            x = cx + 96 + 10;
            y = cy - 75;
        }
        else
        {
            // LEDs 1 to 4 sit 21.7 apart, from cx - 48.3 to cx + 16.7.
            x = cx - 70 + k * (65.0 / 3);
            y = cy - 100 - 52.0 / 3;
        }
        if (x >= 0 && y >= 0)
            m_leds[k]->setState(m_ledStates[k], x, y);
    }

    wxAggBrush* brush = canvas.getBrush();
    if (brush)
    {
        brush->SetStyle(wxAggBrush::GRADIENT);
        brush->SetColor(wxColour(255, 255, 255, 255));
        brush->SetEndColor(wxColour(30, 30, 60, 255));
        brush->SetGradientOrientation(45);
    }
    canvas.setTransparentPen();
    canvas.drawCircle(cx, cy + 105, 16);
}

void ZeltaDemoModeLedDisplay::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // The canvas starts transparent, so the button-face colour shows around the disc.
    wxAgg2 canvas(GetClientSize(), kTransparent);
    drawOn(canvas);
    canvas.render(dc, 0, 0);
}

// Digits are searched before LEDs, and the first hit ends the search.
bool ZeltaDemoModeLedDisplay::clickAt(const wxPoint& at)
{
    if (!m_eventTarget)
        return false;
    for (int i = 0; i < DIGITS; ++i)
    {
        if (m_digitMasks[i] < 0 || !m_digitRegions[i])
            continue;
        for (int j = 0; j <= LEDDisplay::SEGMENTS; ++j)
            if (PolygonHelper::PtInPolygon(m_digitRegions[i][j], LEDDisplay::REGION_POINTS[j], at, nullptr))
            {
                LedClickEvent event(idLEDClick, wxEVT_LEDCLICK);
                event.m_index = i;
                event.m_segment = j;
                // AddPendingEvent queues a clone, so the local event may go out of scope; the
                // handler runs later, not inside this call.
                m_eventTarget->GetEventHandler()->AddPendingEvent(event);
                return true;
            }
    }
    for (int k = 0; k < LEDS; ++k)
        if (m_leds[k] && m_leds[k]->m_rect.Contains(at.x, at.y))
        {
            LedClickEvent event(idSmallLedClick, wxEVT_LEDCLICK);
            event.m_index = k;
            // The state of the last paint, which may differ from m_ledStates if setLedValue ran
            // since. The cast makes the variant hold a long, which the receiver reads with
            // GetLong.
            event.m_value = static_cast<long>(m_leds[k]->m_state);
            m_eventTarget->GetEventHandler()->AddPendingEvent(event);
            return true;
        }
    return false;
}

void ZeltaDemoModeLedDisplay::OnClick(wxMouseEvent& event)
{
    clickAt(event.GetPosition());
}
