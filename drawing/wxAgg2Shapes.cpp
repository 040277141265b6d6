// Shape calls of wxAgg2: lines, polygons, rectangles, ellipses, arcs, rings, gradient circles and inner
// shadows. Bodies arrive with the shape drawing; until then every call draws nothing.
#include "drawing/wxAgg2.h"

void wxAgg2::drawLine(const RealPointArray&, bool) {}
void wxAgg2::drawLine(const wxRealPoint&, const wxRealPoint&) {}
void wxAgg2::drawLine(double, double, double, double) {}
void wxAgg2::drawSection(const wxSection&) {}
void wxAgg2::drawSections(const wxSectionArray&) {}
void wxAgg2::drawPolygon(const RealPointArray&, bool) {}
void wxAgg2::drawRectangle(double, double, double, double) {}
void wxAgg2::drawRotatedRectangle(double, double, double, double, double) {}
void wxAgg2::drawRoundedRectangle(double, double, double, double, double) {}
void wxAgg2::drawRoundedRectangle(const wxRealRect&, double) {}
void wxAgg2::drawRoundedRectangle(const wxRealRect&, double, double, double, double) {}
void wxAgg2::drawEllipse(double, double, double, double) {}
void wxAgg2::drawCircle(const wxRealPoint&, double) {}
void wxAgg2::drawCircle(double, double, double) {}
void wxAgg2::drawEllipse(double, double, double, double, double, double) {}
void wxAgg2::drawArc(double, double, double, double, double) {}
void wxAgg2::drawArc(const wxRealPoint&, double, double, double) {}
void wxAgg2::drawArc(const wxPoint&, double, double, double) {}
void wxAgg2::drawArc(const wxRealPoint&, const wxRealPoint&, const wxRealPoint&) {}
void wxAgg2::drawArc2(double, double, double, double, double, double) {}
void wxAgg2::drawFilledCircleSection(double, double, double, double, double) {}
void wxAgg2::drawRing(const wxRealPoint&, double, double) {}
void wxAgg2::drawGradientFilledCircle(const wxColour&, const wxColour&, double, double, double, double) {}
void wxAgg2::drawInnerRectShadow(int, int, const wxRealRect&, const wxColour&) {}
void wxAgg2::drawInnerRectShadow(int, int, const wxRect&, const wxColour&) {}
