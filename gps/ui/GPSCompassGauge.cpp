/*
 * Paints a compass in two layers: a cached rose bitmap and an overlay with arrow and text that is
 * built anew for each paint. A new value only requests a repaint, while a new theme or size also
 * sets m_redrawBg, and the next PaintTo rebuilds the rose. Both layers take their centre from the
 * same width and SideRatio arithmetic, so a change to the geometry has to be made in getCompassBg,
 * ArrowPoints and getArrow together.
 */
#include "gps/ui/GPSCompassGauge.h"

#include "drawing/WidgetThemes.h"
#include "drawing/wxAgg.h"
#include "drawing/wxAgg2.h"
#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"

#include <wx/dcbuffer.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(GPSCompassGauge, QuorWidgetBase);

namespace {
// The rose's angles use this rounded value; the arrow the full one.
constexpr double RosePi = 3.1415926;

// Bearings run clockwise from north and screen y grows downward, hence sine for x and minus cosine
// for y. A bearing of π/2 gives (cx + radius, cy), due east.
wxRealPoint atBearing(double cx, double cy, double radius, double radians)
{
    return wxRealPoint(cx + radius * std::sin(radians), cy - radius * std::cos(radians));
}

wxColour themeColour(const WidgetThemeTable* theme, wxColour WidgetThemeTable::*field,
                     const wxColour& fallback)
{
    return theme ? theme->*field : fallback;
}
} // namespace

GPSCompassGauge::GPSCompassGauge() = default;

// setUp follows CreateWidget because it works on the window, setting its background style. The
// default constructor runs neither, so an object made that way has no paint handler from here.
GPSCompassGauge::GPSCompassGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                 GaugeDescManager* descriptors, GaugeProperties& record)
{
    CreateWidget(parent, id, groups, descriptors, record);
    setUp();
}

GPSCompassGauge::~GPSCompassGauge() = default;

void GPSCompassGauge::setUp()
{
    m_aspectRatio = SideRatio;
    // A heading has neither another symbol to choose nor a gauge descriptor.
    m_symbolMenuFlag = false;
    m_descMenuFlag = false;
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also stops the system from erasing
    // the background before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &GPSCompassGauge::OnPaint, this);
}

// The size handler is bound here and not in setUp, so UpdateSize does not answer size events until
// the gauge has been initialised.
void GPSCompassGauge::InitGauge()
{
    Bind(wxEVT_SIZE, &GPSCompassGauge::OnSize, this);
}

void GPSCompassGauge::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

// m_redrawBg stays as it is, so a stream of values reuses the cached rose and costs only the
// overlay.
void GPSCompassGauge::SetValue(double value)
{
    m_heading = value;
    Refresh(false);
}

// Only the pointer is kept, so the theme table must outlive its use by the gauge. Null is allowed
// and selects the fallback colours.
void GPSCompassGauge::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    m_redrawBg = true;
    Refresh(false);
}

void GPSCompassGauge::UpdateSize()
{
    m_redrawBg = true;
    int w = 0, h = 0;
    GetSize(&w, &h);
    // The side that is too short grows; neither is cut. A 400 by 400 window becomes 400 by 481,
    // since 400 / 0.83 = 481.9. If SetSize raises another size event, the second pass computes 400
    // by 481 again and the size settles.
    if (w > SideRatio * h)
        h = static_cast<int>(w / SideRatio);
    else if (h > w / SideRatio)
        w = static_cast<int>(SideRatio * h);
    SetSize(-1, -1, w, h, wxSIZE_USE_EXISTING);
    Refresh(false);
}

wxRegion GPSCompassGauge::GetShape()
{
    const wxSize size = GetSize();
    return wxRegion(0, 0, size.x, size.y);
}

void GPSCompassGauge::getCompassBg(int width, int height)
{
    m_compassBg.reset();
    // Cleared before the size test; when the size is empty, the missing bitmap alone makes the
    // next paint try again.
    m_redrawBg = false;
    if (width < 1 || height < 1)
        return;
    wxAgg2 canvas(width, height, wxColour(0, 0, 0, 0));
    const wxBitmapPos slice = GetBackgroundImageSlice();
    if (slice.IsOk())
    {
        wxBitmap copy(slice);
        canvas.drawBitmap(&copy, wxPoint(slice.m_x, slice.m_y));
    }
    const double R = width / 2.0;
    const int cx = width / 2;
    // This is 0.415 of the height, which at the kept ratio equals half the width. The rose
    // therefore fills the upper 83 percent and leaves the rest for the text.
    const int cy = static_cast<int>(height / (2 / SideRatio));
    const double ro = 0.86 * R;
    const double ri = 0.59 * R;
    canvas.getBrush()->SetStyle(wxAggBrush::SOLID);
    canvas.drawGradientFilledCircle(wxColour(20, 25, 14, 200), wxColour(11, 11, 10, 200), 90, cx, cy, ro);
    canvas.setPen(*wxBLACK);
    canvas.drawGradientFilledCircle(wxColour(74, 69, 109, 255), wxColour(255, 255, 255, 255), 90, cx, cy, ri);
    canvas.setBrush(*wxWHITE);
    canvas.drawCircle(cx, cy, 0.55 * R);

    // Letters, dots and numbers share this radius, just inside the outer circle. The dot and text
    // sizes scale with R as well, so the rose looks alike at any size.
    const double d = 0.98 * ro;
    const double dot = 0.1 * R;
    const double s = 0.1 * R * 2 * 0.98 * 0.6;
    auto letter = [&](const wxString& text, double bearing) {
        const wxRealPoint p = atBearing(cx, cy, d, bearing * RosePi / 180);
        canvas.drawText(text, p.x - wxAgg2::getTextWidth(text, s) / 2, p.y + s / 2, 0, s, 4);
    };
    auto dotAt = [&](double bearing) {
        const wxRealPoint p = atBearing(cx, cy, d, bearing * RosePi / 180);
        canvas.drawCircle(p.x, p.y, dot);
    };
    canvas.setBrush(*wxWHITE);
    canvas.setPen(*wxWHITE);
    // North is a white dot with a black letter, the other three are black with white letters. Each
    // dot has to be drawn before its letter or it would cover it.
    dotAt(0);
    canvas.setPen(*wxBLACK);
    canvas.setBrush(*wxBLACK);
    letter("N", 0);
    dotAt(180);
    dotAt(270);
    dotAt(90);
    canvas.setBrush(*wxWHITE);
    canvas.setPen(*wxWHITE);
    letter("S", 180);
    letter("W", 270);
    letter("E", 90);

    const wxColour ticks = themeColour(m_theme, &WidgetThemeTable::scaleDivisions, *wxWHITE);
    const wxColour numbers = themeColour(m_theme, &WidgetThemeTable::valueText, *wxWHITE);
    const double t = 0.4 * s;
    for (int b = 10; b < 360; b += 10)
    {
        if (b == 90 || b == 180 || b == 270)
            continue;
        const double a = b * RosePi / 180;
        // Multiples of 30 fall through to a number. The others get a tick from the outer circle to
        // the middle of the ring.
        if (b % 30 != 0)
        {
            canvas.setPen(ticks);
            canvas.setPenWidth(1);
            canvas.drawLine(atBearing(cx, cy, ro, a), atBearing(cx, cy, (ro + ri) / 2, a));
            continue;
        }
        const wxString text = wxString::Format("%d", b);
        const wxRealPoint p = atBearing(cx, cy, d, a);
        // Numbers are shifted toward the centre: those in the right half end at the point, those
        // in the left half begin there, and those in the upper half are moved down. So 60 moves
        // left by its width and down by t, while 240 stays put.
        const double x = b < 180 ? p.x - wxAgg2::getTextWidth(text, t) : p.x;
        const double y = (b < 90 || b > 270) ? p.y + t : p.y;
        canvas.setPen(numbers);
        canvas.setBrush(numbers);
        canvas.drawText(text, x, y, 0, t, 1.5);
    }
    m_compassBg.reset(canvas.renderToBitmap(true));
}

bool GPSCompassGauge::ArrowPoints(double heading, int width, int height, wxRealPoint& tip, wxRealPoint& tail)
{
    // Written as a negated comparison so that a NaN is rejected too; isfinite catches positive
    // infinity. Tip and tail are left unset then.
    if (!(heading > InvalidValue) || !std::isfinite(heading))
        return false;
    const double cx = 0.5 * width;
    const double cy = height / (2 / SideRatio);
    const double r = 0.59 * 0.5 * width;
    // Whole degrees toward zero, as the arrow has always turned.
    const double g = std::trunc(180 - (90 - heading));
    // Takes off the 90 degrees that g contains: a heading of 45.7 gives g = 135 and an arrow at 45
    // degrees.
    const double b = (g - 90) * M_PI / 180;
    // r is the radius of the inner disc, so the tip reaches a little into the ring, and the tail
    // ends short of the disc's edge on the opposite side.
    tip = atBearing(cx, cy, 1.1 * r, b);
    tail = atBearing(cx, cy, 0.8 * r, b + M_PI);
    return true;
}

wxString GPSCompassGauge::HeadingText(double value)
{
    // The same test as in ArrowPoints, so the text reads N/A exactly when the arrow is absent.
    if (!(value > InvalidValue) || !std::isfinite(value))
        return "Heading: N/A";
    return wxString::Format("Heading: %.1f", value);
}

std::unique_ptr<wxBitmap> GPSCompassGauge::getArrow(int width, int height) const
{
    wxAgg canvas(width, height);
    canvas.clear(wxColour(0, 0, 0, 0));
    const wxColour green(88, 160, 32, 255);
    const double cx = 0.5 * width;
    const double cy = height / (2 / SideRatio);
    wxRealPoint tip, tail;
    if (ArrowPoints(m_heading, width, height, tip, tail))
    {
        canvas.setBrush(green);
        canvas.setPen(green);
        const double length = std::hypot(tip.x - tail.x, tip.y - tail.y);
        // The y difference is flipped to get an ordinary counterclockwise angle, and dir flips it
        // back for the screen. For a heading of 90, phi is 0, dir is (1, 0) and normal is (0, 1).
        const double phi = std::atan2(tail.y - tip.y, tip.x - tail.x);
        const wxRealPoint dir(std::cos(phi), -std::sin(phi));
        const wxRealPoint normal(std::sin(phi), std::cos(phi));
        const double hw = 0.11 * length / 2;
        const double hh = 0.18 * length * 0.5798880237394414;
        const wxRealPoint shaft = dir * (0.85 * length);
        const wxRealPoint head = tail + shaft;
        // The outline runs up one side of the shaft, around the head through the tip and back down
        // the other side. Points out of this order would make the polygon cross itself.
        RealPointArray points;
        points.Add(tail + normal * hw);
        points.Add(tail + normal * hw + shaft);
        points.Add(head + normal * hh);
        points.Add(tip);
        points.Add(head - normal * hh);
        points.Add(tail - normal * hw + shaft);
        points.Add(tail - normal * hw);
        canvas.drawSolidPolygon(points, 1);
        canvas.setBrush(wxColour(0, 0, 0, 255));
        canvas.setPen(wxColour(0, 0, 0, 255));
        // The hub comes after the arrow so that it lies on top of it at the pivot.
        canvas.drawFilledCircle(cx, cy, 0.8 * hw);
    }
    // Without a heading to show (the ECU description has no course) the compass says so in place of
    // the heading; the text is sized to fit the widest of the two.
    const wxString shown = m_gaugeProperties.m_symbolName.empty() ? NoHeadingText() : HeadingText(m_heading);
    // Measuring a fixed 14-character sample keeps the text size steady while the heading changes
    // between, say, 7.0 and 123.4. A longer text is measured itself.
    const wxString sample = shown.length() > 14 ? shown : wxString("Heading: 999.9");
    double size = 0.1;
    // The size grows until the sample no longer fits the width; drawing then uses the step before,
    // size - 0.3.
    while (wxAgg::getTextWidth(sample, size) < width)
        size += 0.3;
    const wxColour text = themeColour(m_theme, &WidgetThemeTable::valueText, *wxWHITE);
    canvas.setPen(text);
    canvas.setBrush(text);
    // The height is 2 * 0.415 * 1.1, about 0.91 of the window, which lies in the strip under the
    // rose.
    canvas.drawText(shown, cx - wxAgg::getTextWidth(sample, size) / 2, 2 * cy * 1.1, 0, size - 0.3, 4);
    return std::unique_ptr<wxBitmap>(canvas.renderToBitmap());
}

void GPSCompassGauge::PaintTo(wxDC& dc)
{
    const wxColour face = themeColour(m_theme, &WidgetThemeTable::background, *wxBLACK);
    dc.SetBackground(wxBrush(GetBgColor(face)));
    dc.Clear();
    int w = 0, h = 0;
    GetSize(&w, &h);
    if (w < 1 || h < 1)
        return;
    // The rose is drawn on transparency, so the background is cleared first on every paint, even
    // when the cached bitmap is reused.
    if (!m_compassBg || m_redrawBg)
        getCompassBg(w, h);
    if (m_compassBg)
        dc.DrawBitmap(*m_compassBg, 0, 0, true);
    if (const std::unique_ptr<wxBitmap> arrow = getArrow(w, h))
        dc.DrawBitmap(*arrow, 0, 0, true);
}

void GPSCompassGauge::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
    // Comes last so that the extra layer lies above the arrow and the text.
    DrawExtraLayer(dc);
}

// Has to run before the factory is asked for a compass. The creator takes the two managers from
// the services and returns a plain pointer; nothing here keeps or deletes the gauge.
void RegisterGPSGauges()
{
    RealtimeGaugeCreator creator;
    creator.create = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services) {
        return static_cast<QuorWidgetBase*>(
            new GPSCompassGauge(parent, id, services.groups, services.descs, record));
    };
    QuorWidgetBaseFactory::SetCreator(GaugeType::Compass, creator);
}
