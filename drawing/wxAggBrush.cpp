/*
 * Turns framework colours, brushes and bitmaps into the fill state the canvas reads, and back into
 * AGG or wx colours on request. Construction and assignment funnel into the two SetBrush overloads
 * or set the fields directly; copying goes through the overload taking another wxAggBrush.
 * Channels are held as doubles and become bytes only in GetWxColor. Style numbers from outside
 * pass through clampStyle or styleOf, so the setters here store 0 to 9.
 */
#include "drawing/wxAggBrush.h"

#include <agg_color_rgba.h>

// Names wxObject as the base because wxAggObject declares no class information of its own.
// Creation by class name uses the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(wxAggBrush, wxObject);

namespace {

// Out-of-range numbers end up solid, not transparent: -1 and 10 both give 0, while 9 stays 9.
int clampStyle(int style)
{
    return (style < 0 || style > 9) ? 0 : style;
}

// The framework's brush styles by the fill they become; stipples and anything unknown fill solid.
int styleOf(wxBrushStyle style)
{
    static const std::pair<wxBrushStyle, int> fills[] = {
        {wxBRUSHSTYLE_TRANSPARENT, wxAggBrush::TRANSPARENT_FILL},
        {wxBRUSHSTYLE_BDIAGONAL_HATCH, wxAggBrush::BDIAGONAL_HATCH},
        {wxBRUSHSTYLE_CROSSDIAG_HATCH, wxAggBrush::CROSSDIAG_HATCH},
        {wxBRUSHSTYLE_FDIAGONAL_HATCH, wxAggBrush::FDIAGONAL_HATCH},
        {wxBRUSHSTYLE_CROSS_HATCH, wxAggBrush::CROSS_HATCH},
        {wxBRUSHSTYLE_HORIZONTAL_HATCH, wxAggBrush::HORIZONTAL_HATCH},
        {wxBRUSHSTYLE_VERTICAL_HATCH, wxAggBrush::VERTICAL_HATCH},
    };
    return Agg::lookup(fills, style, wxAggBrush::SOLID);
}

// "Not set": the first shape filled with the gradient stores its box here. Spelled out rather than
// copied from wxDefaultRealRect, whose construction in another library may come after the process-wide
// brushes below.
wxRealRect unsetGradientRect()
{
    return wxRealRect(-1, -1, 0, 0);
}

} // namespace

wxAggBrush::wxAggBrush() : m_gradientRect(unsetGradientRect()) {}

// The end colour is initialised from m_color, which works because the header declares m_color
// first; keep that order.
wxAggBrush::wxAggBrush(const wxColour& colour, int style)
    : m_color(Agg::toColour(colour)), m_endColor(m_color), m_style(clampStyle(style)),
      m_gradientRect(unsetGradientRect())
{
}

wxAggBrush::wxAggBrush(const wxBrush& brush) : m_gradientRect(unsetGradientRect())
{
    SetBrush(brush);
    // SetBrush leaves the end colour alone, so without this line it would keep the header's opaque
    // white.
    m_endColor = m_color;
}

// Needs no gradient rectangle of its own, since SetBrush overwrites the one it starts with.
wxAggBrush::wxAggBrush(const wxAggBrush& other) : wxAggObject()
{
    SetBrush(other);
}

wxAggBrush::wxAggBrush(const wxBitmap& bitmap)
    : m_color(), m_endColor(), m_style(BITMAP_PATTERN), m_bitmap(bitmap), m_gradientRect(unsetGradientRect())
{
}

wxAggBrush& wxAggBrush::operator=(const wxAggBrush& other)
{
    if (this != &other)
        SetBrush(other);
    return *this;
}

// A field added to the class must be added here too, or both copy construction and assignment will
// lose it.
void wxAggBrush::SetBrush(const wxAggBrush& other)
{
    if (this == &other)
        return;
    m_ok = other.m_ok;
    m_color = other.m_color;
    m_endColor = other.m_endColor;
    m_style = other.m_style;
    m_gradientOrientation = other.m_gradientOrientation;
    m_gradientType = other.m_gradientType;
    m_bitmap = other.m_bitmap;
    m_gradientRect = other.m_gradientRect;
    m_gradientSize = other.m_gradientSize;
}

void wxAggBrush::SetBrush(const wxBrush& brush)
{
    // wx 3.2 asserts when a brush without data is read: such a brush fills solid in no colour.
    if (brush.IsOk())
    {
        m_color = Agg::toColour(brush.GetColour());
        m_style = styleOf(brush.GetStyle());
        // The bitmap is kept although styleOf reports a stipple as SOLID; a later
        // SetStyle(BITMAP_PATTERN) can then tile it.
        const wxBitmap* stipple = brush.GetStyle() == wxBRUSHSTYLE_STIPPLE ? brush.GetStipple() : nullptr;
        m_bitmap = stipple ? *stipple : wxNullBitmap;
    }
    else
    {
        m_color = Agg::toColour(wxNullColour);
        m_style = SOLID;
        m_bitmap = wxNullBitmap;
    }
    m_gradientOrientation = 0;
    m_ok = true;
}

void wxAggBrush::SetStyle(int style)
{
    m_style = clampStyle(style);
    // Tests the clamped value, so SetStyle(12) becomes solid and drops the bitmap as well. A
    // transparent brush keeps it and can return to the pattern.
    if (m_style != TRANSPARENT_FILL && m_style != BITMAP_PATTERN)
        m_bitmap = wxNullBitmap;
}

// Changes the start colour only; a gradient's other end needs SetEndColor.
void wxAggBrush::SetColor(const wxColour& colour)
{
    m_color = Agg::toColour(colour);
}

void wxAggBrush::SetColor(const agg::rgba& colour)
{
    m_color = Agg::toColour(colour);
}

void wxAggBrush::SetEndColor(const wxColour& colour)
{
    m_endColor = Agg::toColour(colour);
}

void wxAggBrush::SetEndColor(const agg::rgba& colour)
{
    m_endColor = Agg::toColour(colour);
}

void wxAggBrush::setGradientRect(const wxRealPoint& position, const wxRealSize& size)
{
    m_gradientRect.x = position.x;
    m_gradientRect.y = position.y;
    m_gradientRect.width = size.width;
    m_gradientRect.height = size.height;
}

agg::rgba wxAggBrush::GetAggColor() const
{
    return Agg::toRgba(m_color);
}

agg::rgba wxAggBrush::GetAggEndColor() const
{
    return Agg::toRgba(m_endColor);
}

wxColour wxAggBrush::GetWxColor() const
{
    return Agg::toWx(m_color);
}

// Solid white, unlike a default-constructed wxAggBrush, which is white but transparent.
const wxAggBrush wxDefaultAggBrush(wxColour(255, 255, 255, 255), 0);
const wxAggBrush wxTransparentAggBrush(wxColour(0, 0, 0, 0), 1);
