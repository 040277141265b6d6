/*
 * Frames a rectangle by taking the base colour from the canvas brush, deriving two shades of it in
 * HSL space and stroking the edges with the canvas pen. Both drawers fill first and stroke
 * afterwards, so the edges lie over the fill. The sunken and raised looks differ in which shade
 * StrokeEdges receives first.
 */
#include "canvas/BorderDrawers.h"

#include "drawing/ColorTypes.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"

namespace {
// Luminance offsets of the two shades (40 and 60 of 255).
constexpr double kDarkOffset = -0.1569;
constexpr double kLightOffset = 0.2353;
constexpr int kPenSolid = 0;
constexpr int kPenTransparent = 1;
} // namespace

bool BorderProviderBase::Draw(wxAgg2& canvas)
{
    return Draw(canvas, wxRealRect(0, 0, canvas.GetWidth(), canvas.GetHeight()));
}

wxColour BorderProviderBase::DarkShade(const wxColour& base)
{
    return wxHSLColor(base).OffsetLum(kDarkOffset).ToRGB();
}

wxColour BorderProviderBase::LightShade(const wxColour& base)
{
    return wxHSLColor(base).OffsetLum(kLightOffset).ToRGB();
}

// The second pair is stroked last, so the bottom-left and top-right corners, which both pairs
// touch, end in `second`. The pen keeps that colour afterwards.
void BorderProviderBase::StrokeEdges(wxAgg2& canvas, const wxRealRect& rect, const wxColour& first,
                                     const wxColour& second)
{
    wxAggPen* pen = canvas.getPen();
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    pen->SetColor(first);
    canvas.drawLine(wxRealPoint(x, y), wxRealPoint(x + w, y));
    canvas.drawLine(wxRealPoint(x, y), wxRealPoint(x, y + h));
    pen->SetColor(second);
    canvas.drawLine(wxRealPoint(x, y + h), wxRealPoint(x + w, y + h));
    canvas.drawLine(wxRealPoint(x + w, y), wxRealPoint(x + w, y + h));
}

bool SunkenBorderDrawer::Draw(wxAgg2& canvas, const wxRealRect& rect)
{
    if (!canvas.IsCreated())
        return false;
    wxAggPen* pen = canvas.getPen();
    const wxColour base = canvas.getBrush()->GetWxColor();
    // The fill gets no outline here. The pen has to be solid again before StrokeEdges, which sets
    // only its colour.
    pen->SetStyle(kPenTransparent);
    canvas.drawRectangle(rect.x, rect.y, rect.width, rect.height);
    pen->SetStyle(kPenSolid);
    StrokeEdges(canvas, rect, DarkShade(base), LightShade(base));
    return true;
}

bool RaisedBorderDrawer::Draw(wxAgg2& canvas, const wxRealRect& rect)
{
    if (!canvas.IsCreated())
        return false;
    wxAggPen* pen = canvas.getPen();
    const wxColour base = canvas.getBrush()->GetWxColor();
    pen->SetStyle(kPenSolid);
    canvas.drawRectangle(rect.x, rect.y, rect.width, rect.height);
    StrokeEdges(canvas, rect, LightShade(base), DarkShade(base));
    return true;
}
