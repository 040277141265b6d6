// The slippy-map tile arithmetic of the spherical Mercator projection: longitudes and latitudes in
// degrees to column and row references (tile units, rows counted from the north) at a zoom level, and
// back. Nothing is clamped here: callers keep their inputs inside the map (latitudes within ±MaxLatitude).
#pragma once

#include "common/Geometry.h"

class Mercator
{
public:
    /// The northern and southern edge of the map in degrees.
    static constexpr double MaxLatitude = 85.0511287798066;

    static double long2tileXref(double longitude, int zoom);
    static double lat2tileYref(double latitude, int zoom);
    static int long2tileX(double longitude, int zoom);
    static int lat2tileY(double latitude, int zoom);
    static double tileXref2long(double x, int zoom);
    static double tileYref2lat(double y, int zoom);
    /// The rectangle in tile references that a degree rectangle (x the western longitude, y the southern
    /// latitude) covers at that zoom.
    static wxRealRect GetTileRealRect(const wxRealRect& degrees, int zoom);
    /// The inverse of GetTileRealRect.
    static wxRealRect GetDegFromTileRef(const wxRealRect& reference, int zoom);
};
