// The glass highlight of wxAgg2GlassEffects: the upper part of a button face between its rounded top
// corners (inset a little) and a shallow arc below, filled from fairly opaque to almost clear white.
#include "drawing/wxAgg2.h"

#include "drawing/wxAgg2Impl.h"

#include <agg_bezier_arc.h>
#include <agg_conv_curve.h>

#include <algorithm>
#include <cmath>

void wxAgg2GlassEffects::DrawButtonGlass(const wxRealRect& face, double cornerRadius, double arcRatio,
                                         double heightRatio, double insetRatio)
{
    if (!m_created)
        return;
    const double inset = insetRatio * std::min(face.width, face.height);
    wxRealRect glass(face);
    glass.Inflate(-2 * inset, -2 * inset);
    glass.height = heightRatio * face.height;

    const double arcRadius = arcRatio * face.width;
    const double arcX = glass.x + glass.width / 2;
    const double arcY = glass.y + heightRatio * face.height - arcRadius;
    const double halfAngle = std::asin(std::min(1.0, (glass.width / 2) / arcRadius));
    const double corner = cornerRadius - inset;

    // Each arc joins the outline with a line from where it stands (or starts it).
    wxAggPathStorage outline;
    agg::bezier_arc bottom(arcX, arcY, arcRadius, arcRadius, agg::pi / 2 - halfAngle, 2 * halfAngle);
    outline.join_path(bottom);
    outline.line_to(glass.x, glass.y + corner);
    agg::bezier_arc topLeft(glass.x + corner, glass.y + corner, corner, corner, agg::pi, agg::pi / 2);
    outline.join_path(topLeft);
    outline.line_to(glass.x + glass.width - corner, glass.y);
    agg::bezier_arc topRight(glass.x + glass.width - corner, glass.y + corner, corner, corner,
                             3 * agg::pi / 2, agg::pi / 2);
    outline.join_path(topRight);
    outline.close_polygon();

    m_brush->SetGradientOrientation(90);
    m_brush->SetColor(wxColour(255, 255, 255, 180));
    m_brush->SetEndColor(wxColour(255, 255, 255, 10));
    m_brush->setGradientRect(glass);

    Impl& impl = *m_impl;
    impl.beginCall();
    applyClipping();
    impl.resetRasterizer();
    agg::conv_curve<wxAggPathStorage> curves(outline);
    impl.rasterizer.add_path(curves, 0);
    gradient_rendering();
    blur_rendering();
}

double circle_point_y(wxRealPoint centre, double radius, double x)
{
    return centre.y + std::sqrt(radius * radius - (x - centre.x) * (x - centre.x));
}
