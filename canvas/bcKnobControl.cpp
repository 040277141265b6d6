/*
 * Draws a round knob whose pointer angle shows a value, and turns drags and key presses into
 * changes of that value. Key presses and drags queue an event through sendEvent, while the setters
 * queue none. DrawWidget composes the picture from the angle that ValueAngle gives and from two
 * cached bitmaps, the scale and the dot, which DoLayout builds. OnSize drops both bitmaps so that
 * the next drawing rebuilds them; a change of numbers, pointer or colour type rebuilds them at
 * once. Angles are kept in degrees and become radians just before sin and cos.
 */
#include "canvas/bcKnobControl.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcEvents.h"
#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <algorithm>
#include <cmath>

// clang-format off
wxBEGIN_EVENT_TABLE(bcKnobControl, BitmapCanvasWidgetBase)
    EVT_SET_FOCUS(bcKnobControl::OnFocus)
    EVT_KILL_FOCUS(bcKnobControl::OnFocus)
    EVT_KEY_DOWN(bcKnobControl::OnKey)
    EVT_LEFT_DOWN(bcKnobControl::OnLeftDown)
    EVT_LEFT_UP(bcKnobControl::OnLeftUp)
    EVT_MOTION(bcKnobControl::OnMouseMove)
    EVT_SIZE(bcKnobControl::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Alpha 0, so the parts of a canvas that nothing is drawn on, such as the corners around the round
// face, stay transparent.
const wxColour kKnobCleared(0, 0, 0, 0);
const wxColour kKnobWhite(255, 255, 255, 255);
const wxColour kKnobBlack(0, 0, 0, 255);
const wxColour kKnobDark(20, 20, 20, 255);
const wxColour kKnobShade(160, 160, 160, 255);
const wxColour kKnobBase(128, 128, 128, 255);
constexpr int kKnobPenSolid = 0;
constexpr int kKnobPenNone = 1;

double knobRadians(double degrees)
{
    return degrees * M_PI / 180.0;
}

} // namespace

bcKnobControl::bcKnobControl(BitmapCanvasParentBase* parent, int id, const wxPoint& pos, const wxSize& size,
                             int style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, 0)
{
    // The bits are tested in this order and the first match wins, so a style with both the white
    // and the black bit gives a white face. No face bit at all gives the shaded one.
    if (style & bcKNOB_WHITE)
        m_colorType = bcKNOB_WHITE;
    else if (style & bcKNOB_BLACK)
        m_colorType = bcKNOB_BLACK;
    else if (style & bcKNOB_SHADED)
        m_colorType = bcKNOB_SHADED;
    else if (style & bcKNOB_DARK_GLOSS)
        m_colorType = bcKNOB_DARK_GLOSS;
    else
        m_colorType = bcKNOB_SHADED;
    // The dot has no test of its own: it is what remains when neither the no-mark nor the line bit
    // is set.
    if (style & bcKNOB_NO_MARK)
        m_pointerType = bcKNOB_NO_MARK;
    else if (style & bcKNOB_LINE)
        m_pointerType = bcKNOB_LINE;
    else
        m_pointerType = bcKNOB_DOT;
    // During construction this virtual call reaches this class's DrawWidget, so an override in a
    // derived class does not run here.
    DrawWidget();
}

// Defined here and not in the header because the header only forward-declares wxAgg2, and the
// unique_ptr member needs the complete type to delete its canvas.
bcKnobControl::~bcKnobControl() = default;

// Value model

double bcKnobControl::GetSweep() const
{
    // The same two angles describe two arcs, and the direction picks one. With 225 and 315 the
    // span is 90: counter-clockwise the scale covers those 90 degrees, clockwise it covers the
    // other 270, over the top of the knob.
    const double span = std::fabs(m_angleEnd - m_angleBegin);
    return m_clockwise ? 360 - span : span;
}

double bcKnobControl::ValueAngle(double value) const
{
    // Linear map from value to angle. With the range 0 to 100, a start at 225 and a clockwise
    // sweep of 270, the value 50 turns by 135 and points to 90, straight up. The division needs
    // m_max to differ from m_min.
    const double turn = (value - m_min) * GetSweep() / (m_max - m_min);
    return m_clockwise ? m_angleBegin - turn : m_angleBegin + turn;
}

void bcKnobControl::SetValue(double value)
{
    // The value is clamped but not snapped, so even an interlocking knob can be set between two
    // minor steps from code.
    const double clamped = std::clamp(value, m_min, m_max);
    if (clamped == m_value)
        return;
    m_value = clamped;
    Refresh(true);
}

void bcKnobControl::SetMin(double value)
{
    m_min = value;
    m_value = std::max(m_value, value);
    // The range must not become empty, because ValueAngle and NormalizeSteps divide by it or by
    // steps made from it. SetMin(120) on a range of 0 to 100 gives 120 to 121, with the value
    // raised to 120.
    if (value >= m_max)
        m_max = value + 1;
    Refresh(true);
}

void bcKnobControl::SetMax(double value)
{
    m_max = value;
    m_value = std::min(m_value, value);
    if (m_min >= value)
        m_max = m_min + 1;
    Refresh(true);
}

void bcKnobControl::SetKeyStep(double step)
{
    // Written as a negation so that NaN is refused along with zero and negative steps; the old
    // step then stays.
    if (!(step > 0))
        return;
    m_keyStep = step;
    Refresh(true);
}

void bcKnobControl::SetMinorStep(double step)
{
    if (!(step > 0))
        return;
    // Not necessarily the final value: the next NormalizeSteps may stretch the step so that it
    // divides the major step evenly.
    m_minorStep = step;
    Refresh(true);
}

void bcKnobControl::SetMajorStep(double step)
{
    if (!(step > 0))
        return;
    m_majorStep = step;
    Refresh(true);
}

void bcKnobControl::SetAngleBegin(double degrees)
{
    m_angleBegin = degrees;
    Refresh(true);
}

void bcKnobControl::SetAngleEnd(double degrees)
{
    m_angleEnd = degrees;
    Refresh(true);
}

void bcKnobControl::SetClockWise(bool clockwise)
{
    m_clockwise = clockwise;
    Refresh(true);
}

void bcKnobControl::SetInterlocking(bool interlocking)
{
    m_interlocking = interlocking;
    Refresh(true);
}

void bcKnobControl::SetNumber(bool shown)
{
    m_numbers = shown;
    // The digits are part of the cached scale image, and faceRadius depends on m_numbers too, so a
    // repaint alone would show the old scale.
    DoLayout();
    Refresh(true);
}

void bcKnobControl::SetMark(int pointer)
{
    m_pointerType = pointer;
    DoLayout();
    Refresh(true);
}

void bcKnobControl::SetColorType(int type)
{
    m_colorType = type;
    DoLayout();
    Refresh(true);
}

double bcKnobControl::snapped(double candidate) const
{
    if (!m_interlocking)
        return candidate;
    // Steps are counted from the minimum, not from zero. With a minimum of 5 and a minor step of
    // 10, a candidate of 27 gives q = 2 and the result 25.
    const double q = std::round((candidate - m_min) / m_minorStep);
    return m_min + q * m_minorStep;
}

void bcKnobControl::Inc(double step)
{
    // The limit is applied before snapping. On an interlocking knob a step below half a minor step
    // is rounded away: 40 + 1 with a minor step of 10 returns to 40, and nothing changes.
    const double candidate = snapped(std::min(m_value + step, m_max));
    if (candidate == m_value)
        return;
    m_value = candidate;
    Refresh(true);
}

void bcKnobControl::Dec(double step)
{
    const double candidate = snapped(std::max(m_value - step, m_min));
    if (candidate == m_value)
        return;
    m_value = candidate;
    Refresh(true);
}

void bcKnobControl::sendEvent()
{
    bcKnobEvent event(int(GetPropLong(BCW_ID, 0)));
    event.SetValue(m_value);
    event.SetEventObject(this);
    // The event is queued as a copy, so handlers run later from the event loop and not inside the
    // mouse or key handler. It carries the value of this moment, even if the knob has moved on by
    // then.
    AddPendingEvent(event);
}

void bcKnobControl::NormalizeSteps()
{
    const double range = m_max - m_min;
    const double M = m_majorStep == 0 ? range : m_majorStep;
    // A number step wider than the range would leave no whole interval: the range is then one interval.
    const double n = std::max(1.0, std::trunc(range / M));
    // Steps are stretched, never shrunk, to fit a whole number of times. For a range of 100 and a
    // major step of 30, n is 3 and the major step becomes 33.3; a minor step of 10 then fits 3
    // times and becomes 11.1.
    m_majorStep = range / n;
    // Keeps the quotient below at 1 or more; a minor step wider than the major one would truncate
    // k to 0 and the division by k would fail.
    if (m_minorStep == 0 || m_minorStep > m_majorStep)
        m_minorStep = m_majorStep;
    const double k = std::trunc(m_majorStep / m_minorStep);
    m_minorStep = m_majorStep / k;
}

// Input

double bcKnobControl::knobRadius() const
{
    // The shorter side decides, and the drawing and the hit test both use (r, r) as the centre, so
    // they must change together.
    const wxRealSize size = GetSize();
    return std::min(size.width, size.height) / 2;
}

double bcKnobControl::SliderToClient(const wxPoint& point) const
{
    const double r = knobRadius();
    const double x = point.x, y = point.y;
    const double dx = r - x, dy = r - y;
    // Zero doubles as "no angle" for the mouse handlers, which test for it before they use the
    // result.
    if (dx * dx + dy * dy > r * r || (dx == 0 && dy == 0))
        return 0;
    // The angle within one quadrant, 0 to 90, which the lines below unfold by the side the point
    // lies on. With r = 50 the point (25, 75) gives a = 45 and, being left of and below the
    // centre, 225. Directly above or below the centre the quotient would divide by zero, hence the
    // fixed 90.
    const double a = dx == 0 ? 90.0 : std::atan(std::fabs(dy / dx)) * 180.0 / M_PI;
    if (x > r)
        return y <= r ? a : 360 - a;
    return y <= r ? 180 - a : 180 + a;
}

void bcKnobControl::OnKey(wxKeyEvent& event)
{
    // An interlocking knob must move by whole minor steps, since snapped could round a smaller key
    // step back to the old value.
    const double step = m_interlocking ? m_minorStep : m_keyStep;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_DOWN:
        Dec(step);
        break;
    case WXK_UP:
    case WXK_RIGHT:
        Inc(step);
        break;
    case WXK_PAGEUP:
        Inc(m_minorStep);
        break;
    case WXK_PAGEDOWN:
        Dec(m_minorStep);
        break;
    default:
        // Keys the knob does not use go on to other handlers, and the return keeps them from
        // posting an event.
        event.Skip();
        return;
    }
    // Posted for each handled key, also when the value already stands at its limit and did not
    // change.
    sendEvent();
}

void bcKnobControl::OnLeftDown(wxMouseEvent& event)
{
    // A press only records where the drag starts; the value does not jump to the pressed angle.
    // The event posted below therefore carries the unchanged value.
    m_lastDragAngle = SliderToClient(event.GetPosition());
    SetFocus();
    if (m_lastDragAngle != 0)
    {
        m_dragging = true;
        Refresh(true);
        sendEvent();
    }
}

void bcKnobControl::OnLeftUp(wxMouseEvent&)
{
    m_dragging = false;
    Refresh(true);
}

void bcKnobControl::OnMouseMove(wxMouseEvent& event)
{
    if (!m_dragging)
    {
        event.Skip();
        return;
    }
    const double a = SliderToClient(event.GetPosition());
    // Once the pointer leaves the knob or crosses its centre there is no angle to compare with.
    // Storing the zero makes the first move back inside only record a new start, so the value does
    // not leap.
    if (a == 0 || m_lastDragAngle == 0)
    {
        m_lastDragAngle = a;
        event.Skip();
        sendEvent();
        return;
    }
    double d = m_lastDragAngle - a;
    if (!m_clockwise)
        d = -d;
    // Takes the short way round when the drag crosses 3 o'clock. Going clockwise from 10 to 350
    // gives d = -340, which becomes 20; over a sweep of 270 and a range of 100 that adds about
    // 7.4.
    if (std::fabs(d) > 180)
        d = -(d > 0 ? 1 : -1) * (360 - std::fabs(d));
    const double sweep = GetSweep();
    // No arc means no ratio of degrees to value, and the division below would be by zero.
    if (sweep == 0)
    {
        event.Skip();
        return;
    }
    const double value = std::clamp(m_value + d * (m_max - m_min) / sweep, m_min, m_max);
    // Updated even when the value is held at a limit, so turning back takes effect at once,
    // without first undoing the overshoot.
    m_lastDragAngle = a;
    if (value == m_value)
        return;
    m_value = value;
    sendEvent();
    Refresh(true);
}

void bcKnobControl::OnFocus(wxFocusEvent&)
{
    Refresh(true);
}

void bcKnobControl::OnSize(wxSizeEvent&)
{
    // Both bitmaps were drawn for the old radius. DrawWidget calls DoLayout again when it finds
    // them missing.
    m_scaleImage.reset();
    m_dotImage.reset();
    Refresh(true);
}

// Scale and drawing

wxRealPointEx bcKnobControl::GetToolTipPosition()
{
    const wxRealSize size = GetSize();
    // In a 100 by 100 knob with numbers the face radius is 0.65 * 50 = 32.5, which puts the tip at
    // (82.5, 82.5).
    const double c = faceRadius(std::min(size.width, size.height) / 2);
    return wxRealPointEx(size.width / 2 + c, size.height / 2 + c);
}

void bcKnobControl::DrawCenterText(wxAgg2* canvas, double x, double y, const wxString& text,
                                   const wxColour& colour)
{
    canvas->saveState();
    const wxRealRect bound = canvas->getTTFTextBound(text, 0, 0, 0);
    canvas->setPen(colour);
    canvas->drawTTFText(x - bound.width / 2, y - bound.height / 2, text, 0);
    canvas->restoreState();
}

void bcKnobControl::DrawLine(wxAgg2* canvas, double x1, double y1, double x2, double y2, double width,
                             const wxColour& colour)
{
    canvas->saveState();
    canvas->setPen(colour);
    canvas->setPenWidth(width);
    canvas->getBrush()->SetStyle(wxAggBrush::SOLID);
    canvas->setBrush(colour);
    canvas->drawLine(x1, y1, x2, y2);
    canvas->restoreState();
}

void bcKnobControl::DrawEllipse(wxAgg2* canvas, double cx, double cy, double rx, double ry,
                                const wxColour& colour)
{
    canvas->saveState();
    canvas->setPen(colour);
    canvas->getBrush()->SetStyle(wxAggBrush::SOLID);
    canvas->setBrush(colour);
    canvas->drawEllipse(cx, cy, rx, ry);
    canvas->restoreState();
}

void bcKnobControl::DrawCircle(wxAgg2* canvas, double cx, double cy, double radius, const wxColour& colour)
{
    DrawEllipse(canvas, cx, cy, radius, radius, colour);
}

void bcKnobControl::PaintNumbers(wxAgg2* canvas, double cx, double cy, double radius, double startAngle,
                                 double stepAngle, int dir, double from, double to, double step,
                                 double fontScale, const wxColour& colour)
{
    canvas->loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "arial.ttf", std::trunc(fontScale * 4) + 3, 0, 0);
    const double H = canvas->getFontHeight();
    // A step of zero or less would never carry v past the end, and the loop would not finish.
    if (to < from || !(step > 0))
        return;
    double a = startAngle;
    for (double v = from;;)
    {
        const double rad = knobRadians(a);
        // The ring at 0.8 of the radius lies between the face, which ends at 0.65 when numbers are
        // shown, and the knob's edge. The sine is subtracted because y grows downwards on the
        // canvas.
        DrawCenterText(canvas, cx + 0.8 * radius * std::cos(rad), cy - 0.8 * radius * std::sin(rad) + H,
                       wxString::Format("%.0f", v), colour);
        v += step;
        if (!(v <= to))
            break;
        a += stepAngle * dir;
    }
}

void bcKnobControl::DoLayout()
{
    const double r = knobRadius();
    const double side = std::trunc(2 * r);
    // A knob without a size has no scale to draw.
    if (!(side >= 1))
        return;
    wxAgg2 scale{unsigned(side), unsigned(side), kKnobCleared};
    if (!scale.IsCreated())
        return;
    // Must precede PaintNumbers, which takes both the angle and the value between two numbers from
    // m_majorStep. With 0 to 100, steps of 20 and a sweep of 270, numbers stand 54 degrees apart.
    NormalizeSteps();
    if (m_numbers)
        PaintNumbers(&scale, r, r, r, m_angleBegin, GetSweep() * m_majorStep / (m_max - m_min),
                     m_clockwise ? -1 : 1, m_min, m_max, m_majorStep, r / 40, kKnobBlack);
    const double f = faceRadius(r);

    if (m_colorType == bcKNOB_SHADED)
    {
        scale.drawCircle(r, r, f);
        scale.drawGradientFilledCircle(kKnobWhite, kKnobShade, 135, r, r, f);
    }
    else if (m_colorType == bcKNOB_DARK_GLOSS)
    {
        scale.setPen(kKnobDark);
        scale.getBrush()->SetStyle(wxAggBrush::SOLID);
        scale.setBrush(kKnobDark);
        scale.drawCircle(r, r, f);
        scale.saveState();
        wxAggBrush* brush = scale.getBrush();
        brush->SetStyle(wxAggBrush::GRADIENT);
        brush->SetColor(wxColour(210, 210, 210, 210));
        brush->SetEndColor(wxColour(30, 30, 30, 120));
        brush->SetGradientOrientation(90);
        // The upper highlight reaches from the top of the face down to 0.2 f above the centre; the
        // second, flatter one lies around 0.6 f below the centre.
        scale.drawEllipse(r, r - f + 0.4 * f, 0.65 * f, 0.4 * f);
        brush->SetGradientOrientation(270);
        scale.drawEllipse(r, r - f + 1.6 * f, 0.6 * f, 0.15 * f);
        scale.restoreState();
    }

    if (m_colorType == bcKNOB_SHADED || m_colorType == bcKNOB_DARK_GLOSS)
    {
        const double d = 0.15 * f;
        // Rounded up past the diameter so that the circle is not cut: f = 32.5 gives d = 4.875, a
        // diameter of 9.75 and a bitmap 10 pixels wide.
        const unsigned n = unsigned(std::trunc(2 * d)) + 1;
        wxAgg2 dot(n, n, kKnobCleared);
        if (m_pointerType == bcKNOB_DOT)
        {
            dot.setTransparentPen();
            wxAggBrush* brush = dot.getBrush();
            brush->SetStyle(wxAggBrush::GRADIENT);
            brush->SetGradientOrientation(225);
            const bool shaded = m_colorType == bcKNOB_SHADED;
            brush->SetColor(shaded ? kKnobWhite : wxColour(60, 60, 60, 255));
            brush->SetEndColor(shaded ? kKnobShade : wxColour(90, 90, 90, 255));
            dot.drawCircle(d, d, d);
        }
        m_dotImage.reset(dot.renderToBitmap(true, wxDefaultRect));
    }
    m_scaleImage.reset(scale.renderToBitmap(true, wxDefaultRect));
}

void bcKnobControl::DrawWidget()
{
    const double theta = knobRadians(ValueAngle(m_value));
    m_canvas.reset();
    const wxRealSize size = GetSize();
    // A knob of no size (also one made with the default size, which the knob does not replace) draws
    // nothing and keeps its previous look.
    if (!(size.width >= 1 && size.height >= 1))
        return;
    m_canvas = std::make_unique<wxAgg2>(unsigned(std::floor(size.width)), unsigned(std::floor(size.height)),
                                        kKnobCleared);
    wxAgg2& canvas = *m_canvas;
    if (!canvas.IsCreated())
        return;
    NormalizeSteps();
    const double r = knobRadius();
    const double f = faceRadius(r);
    const wxColour base =
        (m_colorType == bcKNOB_WHITE || m_colorType == bcKNOB_SHADED) ? kKnobWhite : kKnobDark;

    canvas.setPenWidth(1);
    DrawCircle(&canvas, r, r, f, kKnobBase);
    // DoLayout can return without an image, for example when its canvas cannot be created, so the
    // pointer is tested again before use.
    if (!m_scaleImage)
        DoLayout();
    if (m_scaleImage)
        canvas.drawBitmap(m_scaleImage.get(), wxPoint(0, 0));

    const double c = std::cos(theta), s = std::sin(theta);
    if (m_colorType == bcKNOB_WHITE || m_colorType == bcKNOB_BLACK)
    {
        // The white and black faces are not part of the scale image, so they are painted here,
        // over it and below the pointer.
        DrawCircle(&canvas, r, r, f, base);
        const wxColour pointer = m_colorType == bcKNOB_WHITE ? kKnobDark : kKnobWhite;
        if (m_pointerType == bcKNOB_LINE)
            DrawLine(&canvas, r + f * c, r - f * s, r + 0.5 * f * c, r - 0.5 * f * s, f / 25, pointer);
        else if (m_pointerType == bcKNOB_DOT)
        {
            canvas.setPenWidth(1);
            canvas.setPen(pointer);
            canvas.getPen()->SetStyle(kKnobPenSolid);
            canvas.getBrush()->SetStyle(wxAggBrush::SOLID);
            canvas.setBrush(base);
            canvas.drawCircle(r + 0.7 * f * c, r - 0.7 * f * s, 0.15 * f);
        }
    }
    else if (m_colorType == bcKNOB_SHADED || m_colorType == bcKNOB_DARK_GLOSS)
    {
        const wxColour pointer = m_colorType == bcKNOB_SHADED ? kKnobBlack : kKnobWhite;
        if (m_pointerType == bcKNOB_LINE)
            DrawLine(&canvas, r + f * c, r - f * s, r + 0.5 * f * c, r - 0.5 * f * s, f / 25, pointer);
        else if (m_pointerType == bcKNOB_DOT)
        {
            if (!m_dotImage)
                DoLayout();
            // A bitmap is placed by its top left corner, so the dot's radius of 0.15 f is taken
            // off the centre, which lies at 0.7 f along the pointer's angle.
            if (m_dotImage)
                canvas.drawBitmap(m_dotImage.get(), wxPoint(int(std::trunc(r + 0.7 * f * c - 0.15 * f)),
                                                            int(std::trunc(r - 0.7 * f * s - 0.15 * f))));
        }
    }

    render(canvas);

    // Digits enough for the maximum's whole part; a maximum without a logarithm gets one.
    int digits = 1;
    if (m_max > 0)
        digits = int(std::trunc(std::fabs(std::log10(m_max)) + 1));
    // The inner call builds the format: "%%" leaves a percent sign, so 3 digits give "%.3g". With
    // a maximum of 100 the value 42.567 then shows as 42.6.
    SetToolTip(wxString::Format(wxString::Format("%%.%dg", digits), m_value), true);
}
