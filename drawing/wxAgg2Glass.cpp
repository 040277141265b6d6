// The glass highlight of wxAgg2GlassEffects. The body arrives with the glass drawing; until then it draws
// nothing.
#include "drawing/wxAgg2.h"

void wxAgg2GlassEffects::DrawButtonGlass(const wxRealRect&, double, double, double, double) {}

double circle_point_y(wxRealPoint, double, double)
{
    return 0.0;
}
