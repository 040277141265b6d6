// TrueType and vector text of wxAgg2. Bodies arrive with the text drawing; until then nothing is drawn
// and every box is empty.
#include "drawing/wxAgg2.h"

wxRealRect wxAgg2::drawTTFText(double, double, const wxString&, double)
{
    return wxNullRealRect;
}

wxRealRect wxAgg2::drawTTFText(const wxString&, double, double, double)
{
    return wxNullRealRect;
}

wxRealRect wxAgg2::getTTFTextBound(const wxString&, wxRealRectArray&, double, double, double)
{
    return wxNullRealRect;
}

wxRealRect wxAgg2::getTTFTextBound(const wxString&, double, double, double)
{
    return wxNullRealRect;
}

wxRealRect wxAgg2::getTTFTextBoundReal(const wxString&, double, double, double)
{
    return wxNullRealRect;
}

void wxAgg2::drawText(const wxString&, double, double, double, double, double) {}

double wxAgg2::getTextWidth(const wxString&, double)
{
    return 0.0;
}
