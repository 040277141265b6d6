/*
 * Draws the trigger wheel from settings that the setters merely store. validateValues() turns them
 * into the valid flag, and each paint then draws either the wheel or an error text, so it has to
 * run after the setters and before the repaint. Drawing works in positions: position 0 is the
 * first trigger tooth at the top, positions advance clockwise by 1/n of a turn, and position k
 * carries tooth number f - k modulo n, where f is the first trigger tooth. Everything goes to an
 * off-screen canvas that is copied to the device context at the end.
 */
#include "dialogs/outputs/TriggerGearPanel.h"

#include "common/Containers.h"
#include "common/DirHelper.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/TriggerSettingsPanelHelper.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxBEGIN_EVENT_TABLE(TriggerGearPanel, wxPanel)
    EVT_SIZE(TriggerGearPanel::OnSize)
    EVT_PAINT(TriggerGearPanel::OnPaint)
wxEND_EVENT_TABLE()

namespace {

const double kPi = M_PI;
const wxColour kWheelGrey(110, 110, 110, 255);
const wxColour kWhite(255, 255, 255, 255);
const wxColour kFirstRed(255, 0, 0, 255);
const wxColour kGhost(170, 170, 170, 130);
const wxColour kTriggerBlue(0, 0, 180, 255);
const wxColour kTdcGreen(0, 160, 0, 255);
const wxColour kReference(255, 191, 149, 180);
const wxColour kLabel(50, 50, 50, 255);
const wxColour kArrow(160, 0, 0, 255);
const wxColour kStockRed(255, 0, 0);
const wxColour kStockBlack(0, 0, 0);
const int kDottedPen = 2;
const int kSolidPen = 0;

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

wxString fontFile()
{
    return DirHelper::GetPath(DH_FONTS, true) + "arial.ttf";
}

/// Fill and outline in one colour.
void solid(wxAgg2& canvas, const wxColour& colour)
{
    canvas.setBrush(colour);
    canvas.getBrush()->SetStyle(wxAggBrush::SOLID);
    canvas.setPen(colour);
}

wxRealPoint onCircle(double cx, double cy, double radius, double angle)
{
    return wxRealPoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
}

} // namespace

TriggerGearPanel::TriggerGearPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // wxAutoBufferedPaintDC in OnPaint() requires this background style; paint() clears the whole
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

// Missing-tooth wheels add the gaps to the real teeth: 58 gives 60, or 59 with one missing, while
// 32 with one missing gives 36 for its four gaps. Otherwise the count covers a full cycle of two
// revolutions and is halved, 60 giving 30, then multiplied by 3 for special type 2 or by the
// divider for type 6.
int TriggerGearPanel::effectiveTeeth() const
{
    if (m_missingTooth)
    {
        if (m_missingOne)
            return m_teeth == 32 ? 36 : m_teeth + 1;
        return m_teeth + 2;
    }
    int n = m_teeth / 2;
    if (isDivBy3())
        n *= 3;
    else if (isDivByN())
        n *= m_audiDivider;
    return n;
}

void TriggerGearPanel::validateValues()
{
    m_valid = false;
    if (m_specialTriggerType != 0)
    {
        // Special types skip the range checks and the message box; just types 2 and 6 without a
        // missing tooth can be drawn.
        m_valid = !m_missingTooth && (isDivBy3() || isDivByN());
    }
    else
    {
        wxString message;
        if (m_tdc < 0.0 || m_tdc > 127.5)
            message = "TDC after trigger should be between 0 and 127.5";
        else if (m_teeth < 0 || m_teeth > 255)
            message = "Number of teeth on wheel should be between 0 and 255!";
        else if (m_firstTooth < 0 || m_firstTooth > 255)
            message = "First trigger tooth should be between 0 and 255!";
        if (!message.empty())
        {
            OutputPanelPrompt::ask(this, message, "Error", wxOK | wxICON_INFORMATION);
            return;
        }
        // Teeth are numbered from 0, so with 58 teeth the first trigger tooth may be 57 at most.
        m_valid = m_teeth > m_firstTooth;
    }
    // No tooth position to draw: the angles would divide by zero.
    if (effectiveTeeth() < 1)
        m_valid = false;
}

void TriggerGearPanel::OnSize(wxSizeEvent& event)
{
    // The wheel is scaled to the window, so a new size needs a full repaint and not just the
    // uncovered strip.
    Refresh(false);
    event.Skip();
}

void TriggerGearPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc, GetClientSize());
}

void TriggerGearPanel::paint(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Sizes follow the shorter side: 260 by 260 gives r0 = 130, hub 45.5, wheel 97.5 and tooth
    // height 8.775. The labels then sit at about 116, still inside the window.
    const int r0 = std::min(size.x, size.y) / 2;
    drawGear(dc, size.x, size.y, 0.35 * r0, 0.75 * r0, 0.09 * 0.75 * r0);
}

void TriggerGearPanel::renderError(wxDC& dc, int w, int h)
{
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned ones.
    wxAgg2 canvas(static_cast<unsigned>(std::max(w, 0)), static_cast<unsigned>(std::max(h, 0)),
                  wxColour(0, 0, 0, 0));
    canvas.loadTTFont(fontFile(), 18);
    canvas.setPen(kStockRed);
    canvas.drawTTFText(10, 30, "Could not display wheel!");
    canvas.render(dc, 0, 0);
}

void TriggerGearPanel::drawUpText(const wxString& text, wxAgg2& canvas)
{
    canvas.setFontHeight(14);
    canvas.setPen(kArrow);
    canvas.drawTTFText(10, 16, text);
}

void TriggerGearPanel::drawGear(wxDC& dc, int w, int h, double hubRadius, double radius, double toothHeight)
{
    const int n = effectiveTeeth();
    if (!m_valid || n < 1 || w < 1 || h < 1)
    {
        renderError(dc, w, h);
        return;
    }
    const bool elise = isEliseTrigger();
    const double cx = w / 2;
    const double cy = h / 2;
    const double t = toothHeight;
    // A tooth is 3u wide at its base and, from 15 positions up, u at its tip, which is three
    // quarters and one quarter of the pitch. Below 15 positions u stays at 3 degrees so that few
    // teeth do not become very broad.
    const double u = n < 15 ? kPi / 60.0 : kPi / (2.0 * n);
    const double halfPitch = kPi / n;
    // Angles grow clockwise on the screen and 3 * pi / 2 points up. TDC is subtracted, so 60
    // degrees puts the mark at 210 degrees, on the upper left.
    const double tau = 3 * kPi / 2 - m_tdc * kPi / 180.0;
    const int f = m_firstTooth;

    wxAgg2 canvas(static_cast<unsigned>(w), static_cast<unsigned>(h), wxColour(0, 0, 0, 0));
    canvas.setTransparentBrush();
    canvas.setPen(kStockBlack);
    canvas.drawRectangle(0.5, 0.5, w - 1, h - 1);

    solid(canvas, kWheelGrey);
    canvas.drawCircle(cx, cy, radius);
    solid(canvas, kWhite);
    canvas.drawCircle(cx, cy, hubRadius);

    canvas.loadTTFont(fontFile(), 10);
    solid(canvas, kWheelGrey);
    canvas.getPen()->SetStyle(kSolidPen);

    std::vector<int> missing;
    if (m_missingTooth && elise)
    {
        // Four gaps at fixed distances before the first trigger tooth's offset, wrapped into the
        // wheel: with f = 10 and n = 36 they fall on positions 33, 30, 15 and 11.
        for (int k : {13, 16, 31, 35})
            missing.push_back(f - k < 0 ? f - k + n : f - k);
    }
    else if (m_missingTooth)
    {
        // Position f is tooth 0, so the gap lies just past it at f + 1 and f + 2. For n = 60 and f
        // = 59 these wrap to positions 0 and 1.
        missing.push_back(f + 1 >= n ? f + 1 - n : f + 1);
        if (!m_missingOne)
            missing.push_back(f + 2 >= n ? f + 2 - n : f + 2);
    }
    std::vector<int> triggers;
    // A count below one has no trigger teeth; the ring then shows "Invalid settings".
    if (m_cylinders >= 1)
    {
        const wxArrayInt sequence =
            TriggerSettingsPanelHelper::getTriggerTeethSequence(m_cylinders, n, 0, true);
        // The first entry is skipped because position 0 is drawn in its own colour and labelled
        // separately.
        for (size_t i = 1; i < sequence.size(); ++i)
            triggers.push_back(sequence[i]);
    }

    // Positions n and 0 are the same place. Counting down draws 0 last, so the red first tooth
    // covers the grey one.
    for (int i = n; i >= 0; --i)
    {
        double theta = 3 * kPi / 2 + 2 * kPi * i / n;
        // Brings the angle back within one turn so that it can be compared with tau below.
        if (theta > 2 * kPi)
            theta -= 2 * kPi;
        else if (theta < 0)
            theta += 2 * kPi;
        // Where roles overlap, the first tooth wins over a missing one, and a missing one over a
        // trigger tooth.
        const bool special = i == 0 || (m_missingTooth && contains(missing, i)) || contains(triggers, i);
        if (special)
        {
            canvas.saveState();
            if (i == 0)
            {
                solid(canvas, kFirstRed);
            }
            else if (m_missingTooth && contains(missing, i))
            {
                solid(canvas, kGhost);
                canvas.getPen()->SetStyle(kDottedPen);
            }
            else
            {
                solid(canvas, kTriggerBlue);
            }
        }
        RealPointArray tooth;
        const wxRealPoint p1 = onCircle(cx, cy, radius, theta - 1.5 * u);
        const wxRealPoint p4 = onCircle(cx, cy, radius, theta + 1.5 * u);
        tooth.Add(p1);
        if (n >= 15)
        {
            tooth.Add(onCircle(cx, cy, radius + t, theta - 0.5 * u));
            tooth.Add(onCircle(cx, cy, radius + t, theta + 0.5 * u));
        }
        else
        {
            // With few positions both outer corners move along the tooth's own axis, which gives
            // parallel sides in place of the tapered shape.
            const wxRealPoint out(t * std::cos(theta), t * std::sin(theta));
            tooth.Add(wxRealPoint(p1.x + out.x, p1.y + out.y));
            tooth.Add(wxRealPoint(p4.x + out.x, p4.y + out.y));
        }
        tooth.Add(p4);
        // Filled without a stroke, then outlined open: the base on the rim stays unstroked.
        const wxAggPen pen = *canvas.getPen();
        canvas.setTransparentPen();
        canvas.drawPolygon(tooth);
        canvas.setPen(pen);
        canvas.drawLine(tooth, false);
        if (special)
            canvas.restoreState();

        // Passes for the tooth within half a pitch of the mark. The line is placed from tau and
        // not from the tooth, so if two positions pass through the 0.01 slack, the same line is
        // just drawn twice.
        if (theta >= tau - halfPitch - 0.01 && theta <= tau + halfPitch + 0.01)
        {
            canvas.saveState();
            canvas.setPen(kTdcGreen);
            canvas.setPenWidth(1);
            const double l = 1.08 * (radius + t);
            const wxRealPoint a = onCircle(cx, cy, l, tau - 0.03927);
            const wxRealPoint b = onCircle(cx, cy, l, tau + 0.03927);
            const wxRealPoint q((a.x + b.x) / 2, (a.y + b.y) / 2);
            canvas.drawLine(q.x, q.y, cx, cy);
            const wxRealRect box = canvas.getTTFTextBound("TDC", 0, 0);
            canvas.drawTTFText(q.x - box.width, q.y, "TDC");
            canvas.restoreState();
        }
    }

    canvas.saveState();
    canvas.setPen(wxAggPen(kReference, 2, kSolidPen));
    canvas.drawLine(cx, cy, cx, cy - radius - 2 * t);
    canvas.restoreState();

    canvas.setPen(kLabel);
    const double labelRadius = radius + 2 * t + 1;
    for (int k = f; k < f + n; ++k)
    {
        // Tooth numbers fall as positions rise: with n = 60, position f is 0 and position f + 10
        // is 50. The second modulo step keeps the result from being negative.
        const int number = ((f - k) % n + n) % n;
        wxString label;
        const int position = k >= n ? k - n : k;
        if (k == 0 || k == n)
            label = "FTT";
        else if (contains(triggers, k) || contains(triggers, k - n))
            label = contains(missing, position) ? "ATT !" : "ATT";
        else if (number % 10 == 0)
            label = wxString::Format("%d", number);
        if (label.empty())
            continue;
        const wxRealPoint p = onCircle(cx, cy, labelRadius, 3 * kPi / 2 + 2 * kPi * k / n);
        const wxRealRect box = canvas.getTTFTextBound(label, 0, 0);
        const bool warn = label.Contains("!");
        if (warn)
        {
            canvas.saveState();
            canvas.setPen(kStockRed);
            canvas.getUsedFont()->setFontWeight(1.4);
        }
        canvas.drawTTFText(p.x - box.width / 2, p.y + box.height / 2, label);
        if (warn)
            canvas.restoreState();
    }

    canvas.setPen(kTriggerBlue);
    canvas.setTransparentBrush();
    double ri = 0.9 * radius;
    if (m_cylinders == 2)
        canvas.drawCircle(cx, cy, ri);
    else if (m_cylinders >= 1 && (2 * n) % m_cylinders == 0)
    {
        // Whole-number division: 4 cylinders step inward by 10 pixels, 6 cylinders by 6.
        const double s = 40 / m_cylinders;
        std::vector<int> ring = triggers;
        if (m_cylinders % 2 == 0)
        {
            // For an even count the triggers are repeated after another pass of position 0 to fill
            // the second revolution: a list of 30 alone becomes 30, 0, 30.
            ring.push_back(0);
            ring.insert(ring.end(), triggers.begin(), triggers.end());
        }
        double previous = 3 * kPi / 2;
        double sweep = 0.0;
        for (size_t i = 0; i < ring.size(); ++i)
        {
            const double a = 3 * kPi / 2 - 2 * kPi * (n - ring[i]) / n;
            if (i == 0)
            {
                // The first arc sets the sweep for all later ones, which relies on the events
                // being evenly spaced. With n = 60 and position 30 it is minus half a turn.
                sweep = a - 3 * kPi / 2;
                if (sweep > 0)
                    sweep = -sweep;
            }
            canvas.drawArc(cx, cy, ri, previous, sweep);
            canvas.drawLine(onCircle(cx, cy, ri, a), onCircle(cx, cy, ri - s, a));
            ri -= s;
            previous = a;
        }
        // Closes the cycle from the last event back to the first tooth, one step further in.
        canvas.drawArc(cx, cy, ri, previous, sweep);
        if (elise)
            drawUpText("ELISE trigger", canvas);
    }
    else
        drawUpText("Invalid settings", canvas);

    canvas.saveState();
    canvas.setPen(wxAggPen(kArrow, 3, kSolidPen));
    canvas.setTransparentBrush();
    const double ra = hubRadius / 2;
    // Half a turn clockwise from the upper left; it ends at 45 degrees, where the arrow head is
    // placed.
    canvas.drawArc(cx, cy, ra, -3 * kPi / 4, kPi);
    const wxRealPoint e(cx + 0.7071067811865476 * ra, cy + 0.7071067811865475 * ra);
    const double l = 0.4 * ra;
    RealPointArray head;
    head.Add(wxRealPoint(e.x - 0.5000000000000001 * l, e.y - 0.8660254037844386 * l));
    head.Add(e);
    head.Add(wxRealPoint(e.x + 0.8660254037844387 * l, e.y - 0.15643446504023087 * l));
    canvas.drawLine(head, false);
    canvas.restoreState();

    canvas.render(dc, 0, 0);
}
