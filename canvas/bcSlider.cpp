/*
 * Keeps an integer value inside two bounds, lets mouse and keys change it, and draws it as a thumb
 * on a track. Value and bounds live in the widget's properties. DrawWidget computes the layout and
 * stores the thumb, track and hit box, and the mouse handlers work from these stored rectangles,
 * so pointer input has no effect on the value until one drawing has set m_mapped. Mouse changes go
 * through SetValue, which announces a general change, while keys use ChangeValue and post an event
 * of their own kind.
 */
#include "canvas/bcSlider.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <agg_path_storage.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcSlider, BitmapCanvasWidgetBase);

// clang-format off
wxBEGIN_EVENT_TABLE(bcSlider, BitmapCanvasWidgetBase)
    EVT_LEAVE_WINDOW(bcSlider::OnLeave)
    EVT_LEFT_DOWN(bcSlider::OnLeftDown)
    EVT_LEFT_UP(bcSlider::OnLeftUp)
    EVT_MOTION(bcSlider::OnMouseMove)
    EVT_KEY_DOWN(bcSlider::OnKeyDown)
    EVT_SET_FOCUS(bcSlider::OnSetFocus)
    EVT_KILL_FOCUS(bcSlider::OnKillFocus)
    EVT_MOUSEWHEEL(bcSlider::OnMouseWheel)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxColour kSliderCleared(0, 0, 0, 0);
const wxColour kSliderOutline(150, 150, 150);
const wxColour kSliderEmpty(120, 120, 120);
const wxColour kSliderEmptyEnd(190, 190, 190);
const wxColour kSliderTick(50, 50, 50);
constexpr int kSliderPenSolid = 0;
constexpr int kSliderPenNone = 1;
constexpr int kSliderPenDotted = 2;

// These heights are also the proportions that GetHeights scales to the real size. With ticks and
// labels the sum is 24 + 8 + 12 = 44.
double sliderBaseHeight(long style)
{
    return 24 + ((style & bcSL_TICKS) ? 8 : 0) + ((style & bcSL_LABELS) ? 12 : 0);
}

// The alpha is taken from the input colour, so the translucent thumb keeps the same opacity at
// both ends of its gradient.
wxColour sliderShade(const wxColour& colour, double delta)
{
    wxHSLColor hsl(colour);
    hsl.OffsetLum(delta);
    wxColour out;
    hsl.ToRGB(out);
    return wxColour(out.Red(), out.Green(), out.Blue(), colour.Alpha());
}

void sliderSnap(wxRealRect& rect)
{
    rect.SubPixelNormalize(1);
}

// A quarter arc of radius 1 from `start` degrees (y down, counted clockwise on screen as the angles grow
// the way the thumb's outline runs).
void sliderCornerArc(wxAggPathStorage& path, double cx, double cy, double startDeg)
{
    // The starting point is not added, so the path must already stand there. Four steps of 22.5
    // degrees lead from 180 to 270, that is from (cx - 1, cy) to (cx, cy - 1).
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
    {
        const double a = (startDeg + 90.0 * i / kSteps) * M_PI / 180.0;
        path.line_to(cx + std::cos(a), cy + std::sin(a));
    }
}

} // namespace

bcSlider::bcSlider() = default;

bcSlider::bcSlider(BitmapCanvasParentBase* parent, int id, long minValue, long maxValue, long value,
                   long style, const wxPoint& pos, const wxSize& size)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    // The size, bounds and value must all be stored before DrawWidget runs at the end. The default
    // height follows the style, for example 44 with ticks and labels.
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, sliderBaseHeight(style)), false);
    SetProperty(BCSL_MIN, minValue, false);
    SetProperty(BCSL_MAX, maxValue, false);
    SetProperty(BCSL_VALUE, value, false);
    m_state = 0;
    DrawWidget();
}

bcSlider::~bcSlider() = default;

// Value model

long bcSlider::GetRealMinValue() const
{
    // The two bounds may be stored in either order: with BCSL_MIN 10 and BCSL_MAX 0 the slider
    // runs from 0 to 10.
    return std::min(GetPropLong(BCSL_MIN, 0), GetPropLong(BCSL_MAX, 0));
}

long bcSlider::GetRealMaxValue() const
{
    return std::max(GetPropLong(BCSL_MIN, 0), GetPropLong(BCSL_MAX, 0));
}

void bcSlider::SetValue(int value)
{
    const long clamped = std::clamp<long>(value, GetRealMinValue(), GetRealMaxValue());
    if (clamped == GetValue())
        return;
    // The value is stored before the event is posted, so a handler that asks the slider finds the
    // new one.
    ChangeValue(int(clamped));
    post(wxEVT_SCROLL_CHANGED, clamped);
}

void bcSlider::ChangeValue(int value)
{
    const long clamped = std::clamp<long>(value, GetRealMinValue(), GetRealMaxValue());
    if (clamped == GetValue())
        return;
    SetProperty(BCSL_VALUE, clamped, false);
    Refresh(true);
}

// Only the bound changes here and in SetMaxValue. The stored value is left alone, since clamping
// belongs to SetValue and ChangeValue.
void bcSlider::SetMinValue(int value)
{
    SetProperty(BCSL_MIN, long(value), false);
    Refresh(true);
}

void bcSlider::SetMaxValue(int value)
{
    SetProperty(BCSL_MAX, long(value), false);
    Refresh(true);
}

void bcSlider::SetColoredSections(const ColorSectionObjArray& sections)
{
    m_sections.Clear();
    for (size_t i = 0; i < sections.GetCount(); ++i)
        m_sections.Add(sections[i]);
    Refresh(true);
}

// Splits the real height in the proportions of sliderBaseHeight. With ticks and labels, a height
// of 88 gives a body of 48, ticks of 16 and labels of 24, which add up to the whole; the track's 8
// lies within the body.
void bcSlider::GetHeights(double& body, double& track, double& ticks, double& labels) const
{
    const long style = GetStyle();
    const double H = GetSize().height;
    const double D = sliderBaseHeight(style);
    body = H * 24 / D;
    track = body / 6;
    ticks = (style & bcSL_TICKS) ? H * 8 / D : 0;
    labels = (style & bcSL_LABELS) ? H * 12 / D : 0;
}

// The event is queued rather than handled at once, so handlers do not run in the middle of the
// mouse or key code that caused it.
void bcSlider::post(wxEventType type, long position)
{
    wxScrollEvent event(type, int(GetPropLong(BCW_ID, 0)), int(position), 0);
    event.SetEventObject(this);
    AddPendingEvent(event);
}

// Layout

bool bcSlider::layOut(Layout& layout) const
{
    // The thumb is centred on the value's position and so reaches half its width past the track at
    // either end; trackX reserves that half plus the margin m. Without ticks or labels, a 100 x 24
    // slider has a thumb 15.6 high and 7.8 wide before snapping, and a track of 92.2 - 2m.
    double body, trackH, ticks, labels;
    GetHeights(body, trackH, ticks, labels);
    const wxRealSize size = GetSize();
    const double m = GetSysDouble(2008);
    const double th = 0.65 * body;
    const double tw = th / 2;
    const double trackX = tw / 2 + m;
    const double trackW = size.width - 2 * trackX;
    if (!(trackW > 0))
        return false;
    const long range = GetRange();
    // An empty range puts the thumb at the left end instead of dividing by zero.
    layout.f = range > 0 ? double(GetValue() - GetRealMinValue()) / range : 0.0;
    layout.thumb = wxRealRect(trackX + layout.f * trackW - tw / 2,
                              labels + (size.height - th - ticks - labels) / 2, tw, th);
    sliderSnap(layout.thumb);
    // The thumb is twice as high as wide and its tip takes half a width, so the part above the tip
    // is 1.5 widths high. The track is centred on that part, using the thumb's snapped position.
    layout.track =
        wxRealRect(trackX, layout.thumb.y + (1.5 * layout.thumb.width - trackH) / 2, trackW, trackH);
    sliderSnap(layout.track);
    return true;
}

// Maps x across the hit box, not the bare track, and rounds up: with values 0 to 100 and a box 200
// wide, 51 pixels from its left edge gives 25.5 and so 26. An x outside the box gives a value
// outside the range, which SetValue clamps during a drag.
bool bcSlider::ValueAt(double x, long& value) const
{
    if (!m_mapped || m_hitBox.width <= 0)
        return false;
    value = GetRealMinValue() + long(std::ceil((x - m_hitBox.x) / m_hitBox.width * GetRange()));
    return true;
}

// Once there are more values than pixels, ticks are thinned out: 1000 values on 100 pixels give a
// step of 25, or 2.5 pixels. The result is at least 1, which the drawing loop needs in order to
// end.
long bcSlider::TickStep(long range, double trackWidth)
{
    if (trackWidth > 0 && range > trackWidth)
        return long(std::ceil(range / trackWidth * 2.5));
    return 1;
}

// Input

void bcSlider::OnLeave(wxMouseEvent& event)
{
    // Leaving drops both hover and pressed, and redraws only if one of them was set.
    if (m_state)
    {
        m_state = 0;
        Refresh(true);
    }
    event.Skip();
}

void bcSlider::OnLeftDown(wxMouseEvent& event)
{
    long value = 0;
    if (!m_mapped || !m_hitBox.Contains(event.GetX(), event.GetY()) || !ValueAt(event.GetX(), value))
    {
        event.Skip();
        return;
    }
    // A click on the track away from the thumb moves the value without the pressed look. The bit
    // is set before SetValue so that a redraw caused by the new value already shows it.
    if (m_state & BCSL_HOVER)
        m_state |= BCSL_PRESSED;
    SetValue(int(value));
}

void bcSlider::OnMouseMove(wxMouseEvent& event)
{
    // While a button is held, the pointer may be anywhere over the widget, even outside the hit
    // box; only its x counts. Such a move is consumed here and never reaches the hover code below.
    if (event.GetEventType() == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY))
    {
        m_state |= BCSL_HOVER | BCSL_PRESSED;
        long value = 0;
        if (ValueAt(event.GetX(), value))
            SetValue(int(value));
        return;
    }
    // Hover is redrawn only when the pointer enters or leaves the thumb. A move that changes
    // nothing is skipped on to other handlers.
    if (m_mapped && m_thumb.Contains(event.GetX(), event.GetY()))
    {
        if (m_state & BCSL_HOVER)
        {
            event.Skip();
            return;
        }
        m_state |= BCSL_HOVER;
        Refresh(true);
        return;
    }
    if (m_state & BCSL_HOVER)
    {
        m_state &= ~BCSL_HOVER;
        Refresh(true);
    }
    else
        event.Skip();
}

void bcSlider::OnLeftUp(wxMouseEvent& event)
{
    if ((m_state & BCSL_HOVER) && (m_state & BCSL_PRESSED))
    {
        m_state &= ~BCSL_PRESSED;
        Refresh(true);
    }
    // A click may have brought the thumb under a resting pointer, so hover is taken up here
    // without waiting for a move.
    if (m_mapped && m_thumb.Contains(event.GetX(), event.GetY()) && !(m_state & BCSL_HOVER))
    {
        m_state |= BCSL_HOVER;
        Refresh(true);
    }
}

// The redraw brings in the focus frame, which DrawWidget paints only while the slider is focused;
// OnKillFocus removes it in the same way.
void bcSlider::OnSetFocus(wxFocusEvent&)
{
    Refresh(true);
}

void bcSlider::OnKillFocus(wxFocusEvent&)
{
    Refresh(true);
}

void bcSlider::OnMouseWheel(wxMouseEvent& event)
{
    // Only the direction of the rotation counts. Each wheel event moves half a page step: 5 for a
    // range of 100.
    const long d = event.GetWheelRotation() > 0 ? 1 : -1;
    SetValue(int(GetValue() + (GetPageStep() * d) / 2));
}

void bcSlider::OnKeyDown(wxKeyEvent& event)
{
    event.Skip();
    const long s = (GetStyle() & bcSL_INVERSE) ? -1 : 1;
    long step = 0;
    wxEventType type = wxEVT_NULL;
    switch (event.GetKeyCode())
    {
    case WXK_END:
        // A step of the whole range is certain to reach the end because ChangeValue clamps: from
        // 30 in 0 to 100, Home asks for -70 and gets 0.
        step = GetRange();
        type = wxEVT_SCROLL_BOTTOM;
        break;
    case WXK_HOME:
        step = -GetRange();
        type = wxEVT_SCROLL_TOP;
        break;
    case WXK_LEFT:
    case WXK_DOWN:
        step = -1;
        type = wxEVT_SCROLL_LINEDOWN;
        break;
    case WXK_UP:
    case WXK_RIGHT:
        step = 1;
        type = wxEVT_SCROLL_LINEUP;
        break;
    case WXK_PAGEUP:
        step = GetPageStep();
        type = wxEVT_SCROLL_PAGEUP;
        break;
    case WXK_PAGEDOWN:
        step = -GetPageStep();
        type = wxEVT_SCROLL_PAGEDOWN;
        break;
    default:
        return;
    }
    // A range below 10 has a page step of 0, so the page keys end here without an event.
    if (step == 0)
        return;
    // bcSL_INVERSE turns the direction of the step but not the event type. ChangeValue is used so
    // that no wxEVT_SCROLL_CHANGED joins the key's own event, which is posted even when the value
    // was already at its end.
    ChangeValue(int(GetValue() + step * s));
    post(type, GetValue());
}

// Drawing

bool bcSlider::CheckAndLoadFont(wxAgg2& canvas, double height)
{
    const wxString path = DirHelper::GetPath(DH_FONTS, true) + GetSysString(2009);
    const wxString current = m_font.getFontFilename();
    // The font is loaded again only when its path has changed; the height is set at each call
    // because it follows the widget's size.
    if (current.length() != path.length() || current != path)
        m_font.loadFont(path, height, 0, 0);
    m_font.setHeight(height);
    canvas.setCustomFont(&m_font);
    return m_font.isLoaded();
}

void bcSlider::DrawWidget()
{
    const wxRealSize size = GetSize();
    const double W = size.width;
    const double H = size.height;
    if (!(W >= 1 && H >= 1))
        return;
    wxAgg2 canvas(unsigned(std::floor(W)), unsigned(std::floor(H)), kSliderCleared);
    // The range is a divisor in the sections and ticks below, so an empty one ends the drawing
    // here and leaves the stored rectangles untouched.
    const long range = GetRange();
    if (!canvas.IsCreated() || range == 0)
        return;
    Layout layout;
    if (!layOut(layout))
    {
        // Too narrow for a track: nothing to show and nothing the pointer could be mapped onto.
        m_mapped = false;
        m_track = wxRealRect(0, 0, 0, 0);
        return;
    }
    const long style = GetStyle();
    const long realMin = GetRealMinValue();
    double body, trackH, ticksH, labelsH;
    GetHeights(body, trackH, ticksH, labelsH);
    const double m = GetSysDouble(2008);
    const wxRealRect& track = layout.track;
    const wxRealRect& thumb = layout.thumb;
    const double r = trackH / 3;

    canvas.setPen(kSliderOutline);
    canvas.getPen()->SetStyle(kSliderPenSolid);
    wxAggBrush* brush = canvas.getBrush();
    brush->SetStyle(wxAggBrush::GRADIENT);
    brush->SetGradientOrientation(90.0);

    if ((style & bcSL_COLORED_SECTIONS) && m_sections.GetCount() > 0)
    {
        canvas.getPen()->SetStyle(kSliderPenNone);
        // The empty track goes down first so that it shows wherever no section covers it.
        brush->SetColor(kSliderEmpty);
        brush->SetEndColor(kSliderEmptyEnd);
        canvas.drawRoundedRectangle(track, r);
        const size_t count = m_sections.GetCount();
        for (size_t i = 0; i < count; ++i)
        {
            const ColorSection& section = m_sections[i];
            brush->SetColor(section.colour);
            brush->SetEndColor(sliderShade(section.colour, 0.2));
            // Section bounds are slider values, measured from the real minimum. On a track 80 wide
            // with a range of 0 to 200, a section from 50 to 100 starts 20 pixels in and is 20
            // wide.
            const wxRealRect part(track.x + track.width * (section.section.begin - realMin) / range, track.y,
                                  track.width * (section.section.end - section.section.begin) / range,
                                  track.height);
            // Only the outer ends of the row are rounded, to match the track. First and last go by
            // array position, so the sections should be given from left to right.
            double left = 0, right = 0;
            if (count == 1)
                left = right = r;
            else if (i == 0)
                left = r;
            else if (i == count - 1)
                right = r;
            canvas.drawRoundedRectangle(part, left, right, right, left);
        }
        // The outline comes last and without a fill, so the sections neither cover it nor are
        // covered by it.
        canvas.getPen()->SetStyle(kSliderPenSolid);
        brush->SetStyle(wxAggBrush::TRANSPARENT_FILL);
        canvas.drawRoundedRectangle(track, r);
        brush->SetStyle(wxAggBrush::GRADIENT);
    }
    else
    {
        // The filled part is snapped first and the rest takes what remains of the track, so the
        // two meet without a gap or overlap.
        wxRealRect filled(track.x, track.y, layout.f * track.width, track.height);
        sliderSnap(filled);
        const wxColour accent = GetSysColor(2017);
        brush->SetColor(sliderShade(accent, 0.1));
        brush->SetEndColor(sliderShade(accent, -0.1));
        canvas.drawRoundedRectangle(filled, r, 0, 0, r);
        const wxRealRect rest(track.x + filled.width, track.y, track.width - filled.width, track.height);
        brush->SetColor(kSliderEmpty);
        brush->SetEndColor(kSliderEmptyEnd);
        canvas.drawRoundedRectangle(rest, 0, r, r, 0);
    }

    // Thumb: a rounded top and a tip pointing down at the track.
    {
        const double x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
        wxAggPathStorage path;
        // The path starts where the first corner arc expects it, runs clockwise over the top and
        // down the right side, then goes to the tip at the bottom centre and back up.
        path.move_to(x, y + 1);
        sliderCornerArc(path, x + 1, y + 1, 180);
        path.line_to(x + w - 1, y);
        sliderCornerArc(path, x + w - 1, y + 1, 270);
        path.line_to(x + w, y + h - w / 2);
        path.line_to(x + w / 2, y + h);
        path.line_to(x, y + h - w / 2);
        path.close_polygon();
        const wxColour face(255, 255, 255, (m_state & BCSL_HOVER) ? 200 : 255);
        brush->SetStyle(wxAggBrush::GRADIENT);
        brush->SetColor(face);
        brush->SetEndColor(sliderShade(face, -0.3));
        // Pressing turns the gradient upside down, which makes the thumb look pushed in.
        brush->SetGradientOrientation((m_state & BCSL_PRESSED) ? 270.0 : 90.0);
        canvas.getPen()->SetStyle(kSliderPenSolid);
        canvas.drawPath(path);
    }

    m_thumb = thumb;
    m_track = track;
    // The box that takes clicks covers thumb and track together, so it can grow at one end when
    // the thumb stands there.
    wxRealRect both = thumb;
    both.Union(track);
    m_hitBox = wxRealRect(both.GetOuterBox());
    m_mapped = true;

    if (style & bcSL_TICKS)
    {
        canvas.setPen(kSliderTick);
        canvas.getPen()->SetStyle(kSliderPenSolid);
        const double yt = m_hitBox.y + m_hitBox.height + 2 * m;
        const double T = ticksH;
        const long step = TickStep(range, track.width);
        wxSectionArray ticks;
        auto tick = [&](double x, double length) {
            ticks.Add(wxSection(wxRealPointEx(x, yt), wxRealPointEx(x, yt + length)));
        };
        // The end ticks are longer and drawn apart from the loop, which stops before the maximum.
        // With values 0 to 10 and a step of 3, the loop draws 3, 6 and 9, and the last tick stands
        // at 10.
        tick(track.x, 0.6 * T);
        const long realMax = GetRealMaxValue();
        for (long v = realMin + step; v < realMax; v += step)
            tick(track.x + double(v - realMin) / range * track.width, 0.4 * T);
        tick(track.x + track.width, 0.6 * T);
        canvas.drawSections(ticks);
    }

    // If the font fails to load, only the numbers are left out; the slider itself is still
    // rendered.
    if ((style & bcSL_LABELS) && CheckAndLoadFont(canvas, 0.8 * labelsH))
    {
        canvas.setPen(GetPropColor(BCSL_LABEL_COLOUR, *wxBLACK));
        const wxString minText = wxString::Format("%i", int(realMin));
        const wxString valText = wxString::Format("%i", int(GetValue()));
        const wxString maxText = wxString::Format("%i", int(GetRealMaxValue()));
        const double wMin = canvas.getTTFTextBound(minText, 0, 0, 0).width;
        const double wVal = canvas.getTTFTextBound(valText, 0, 0, 0).width;
        const double wMax = canvas.getTTFTextBound(maxText, 0, 0, 0).width;
        // The outer numbers are centred on the track's ends but kept one pixel inside the widget.
        // At width 100, a maximum 20 wide on a track ending at 92 would run from 82 to 102 and is
        // moved to 79. The value stands at the track's middle, not above the thumb.
        canvas.drawTTFText(std::max(1.0, track.x - wMin / 2), labelsH, minText, 0);
        canvas.drawTTFText(track.x + (track.width - wVal) / 2, labelsH, valText, 0);
        double xMax = track.x + track.width - wMax / 2;
        if (xMax + wMax > W - 1)
            xMax = W - 1 - wMax;
        canvas.drawTTFText(xMax, labelsH, maxText, 0);
        // The canvas was handed a pointer to the member m_font; it is taken back once the text is
        // drawn.
        canvas.setCustomFont(nullptr);
    }

    if ((style & bcSL_FOCUS_FRAME) && IsFocused())
    {
        brush->SetStyle(wxAggBrush::TRANSPARENT_FILL);
        canvas.setPen(GetSysColor(2003));
        canvas.getPen()->SetStyle(kSliderPenDotted);
        wxRealRect frame(0, 0, W, H);
        const double inset = GetSysDouble(2004);
        frame.Inflate(-inset, -inset);
        sliderSnap(frame);
        // One pixel less each way keeps the right and bottom lines of the frame inside its
        // rectangle.
        frame.width -= 1;
        frame.height -= 1;
        canvas.drawRoundedRectangle(frame, GetSysDouble(2005));
    }

    render(canvas);
}
