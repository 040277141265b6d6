/*
 * Projects between degrees and tile units with four floating-point formulas, one forward and one
 * inverse for each axis; the integer, point and rectangle functions all go through them. A formula
 * and its inverse have to be changed together, or round trips drift. The functions keep no state.
 */
#include "gps/Mercator.h"

#include <algorithm>
#include <cmath>

double Mercator::long2tileXref(double longitude, int zoom)
{
    return std::ldexp(1.0, zoom) * ((longitude + 180.0) / 360.0);
}

// The logarithm is the Mercator northing, running from π at the top edge to -π at the bottom, so
// rows run from 0 to 2^zoom. The equator at zoom 1 gives 2 * 0.5 = 1.
double Mercator::lat2tileYref(double latitude, int zoom)
{
    const double r = latitude * M_PI / 180.0;
    return std::ldexp(1.0, zoom) * ((1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / M_PI) * 0.5);
}

int Mercator::long2tileX(double longitude, int zoom)
{
    // Rounding down rather than toward zero keeps a reference of -0.5 in column -1 instead of
    // column 0.
    return static_cast<int>(std::floor(long2tileXref(longitude, zoom)));
}

int Mercator::lat2tileY(double latitude, int zoom)
{
    return static_cast<int>(std::floor(lat2tileYref(latitude, zoom)));
}

double Mercator::tileXref2long(double x, int zoom)
{
    return x / std::ldexp(1.0, zoom) * 360.0 - 180.0;
}

double Mercator::tileYref2lat(double y, int zoom)
{
    // This undoes the row scaling to get the northing back; the next line takes the arc tangent of
    // its hyperbolic sine. Row 1 at zoom 1 gives n = 0, the equator.
    const double n = M_PI - y * 2.0 * M_PI / std::ldexp(1.0, zoom);
    return std::atan((std::exp(n) - std::exp(-n)) * 0.5) * 57.29577951308232;
}

wxRealRect Mercator::GetTileRealRect(const wxRealRect& degrees, int zoom)
{
    wxRealRect r;
    r.x = long2tileXref(degrees.x, zoom);
    // Rows grow southward, so the top of the tile rectangle comes from the northern latitude, y +
    // height.
    r.y = lat2tileYref(degrees.y + degrees.height, zoom);
    r.width = long2tileXref(degrees.x + degrees.width, zoom) - r.x;
    r.height = lat2tileYref(degrees.y, zoom) - r.y;
    return r;
}

wxRealRect Mercator::GetDegFromTileRef(const wxRealRect& reference, int zoom)
{
    const double lon1 = tileXref2long(reference.x, zoom);
    const double lat1 = tileYref2lat(reference.y, zoom);
    const double lon2 = tileXref2long(reference.x + reference.width, zoom);
    const double lat2 = tileYref2lat(reference.y + reference.height, zoom);
    wxRealRect r;
    r.x = lon1;
    r.y = lat2;
    r.width = lon2 - lon1;
    r.height = lat1 - lat2;
    return r;
}

double Mercator::tileX2long(int x, int zoom)
{
    return tileXref2long(static_cast<double>(x), zoom);
}

double Mercator::tileY2lat(int y, int zoom)
{
    return tileYref2lat(static_cast<double>(y), zoom);
}

wxRealPoint Mercator::deg2tileRef(const wxRealPoint& degrees, int zoom)
{
    return wxRealPoint(long2tileXref(degrees.x, zoom), lat2tileYref(degrees.y, zoom));
}

wxRealPoint Mercator::tileRef2deg(const wxRealPoint& reference, int zoom)
{
    return wxRealPoint(tileXref2long(reference.x, zoom), tileYref2lat(reference.y, zoom));
}

wxRealRect Mercator::tile2DegRect(int x, int y, int zoom)
{
    wxRealRect reference;
    reference.x = x;
    reference.y = y;
    reference.width = 1;
    reference.height = 1;
    return GetDegFromTileRef(reference, zoom);
}

double Mercator::ClampLatitude(double latitude)
{
    // Without this test a NaN would fail the comparison in std::min and come out as MaxLatitude.
    if (std::isnan(latitude))
        return 0;
    return std::max(-MaxLatitude, std::min(MaxLatitude, latitude));
}
