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
    /// The western edge of a column and the northern edge of a row.
    static double tileX2long(int x, int zoom);
    static double tileY2lat(int y, int zoom);
    /// (longitude, latitude) to (column reference, row reference) and back.
    static wxRealPoint deg2tileRef(const wxRealPoint& degrees, int zoom);
    static wxRealPoint tileRef2deg(const wxRealPoint& reference, int zoom);
    /// The degree rectangle of one tile.
    static wxRealRect tile2DegRect(int x, int y, int zoom);
    /// A latitude kept inside the map (±MaxLatitude); a NaN becomes 0.
    static double ClampLatitude(double latitude);
    /// The rectangle in tile references that a degree rectangle (x the western longitude, y the southern
    /// latitude) covers at that zoom.
    static wxRealRect GetTileRealRect(const wxRealRect& degrees, int zoom);
    /// The inverse of GetTileRealRect.
    static wxRealRect GetDegFromTileRef(const wxRealRect& reference, int zoom);
};
