// A GPS track written as a GPX 1.0 track or a KML 2.2 path, and the size and placement of its route
// sketch. The track is handed in by the caller for each call; nothing is kept between calls.
#pragma once

#include <wx/string.h>

#include <vector>

struct GPSFix
{
    double latitude = 0;  ///< decimal degrees
    double longitude = 0; ///< decimal degrees
    double altitude = 0;  ///< metres
};

struct GPSBounds
{
    double minLat = 90;
    double maxLat = -90;
    double minLon = 180;
    double maxLon = -180;
    void widen(const GPSFix& fix);
};

/// The route sketch of a track: inner area, margin and image size, and where a fix lands.
struct GPSSketchGeometry
{
    double innerWidth = 0;
    double innerHeight = 0;
    double margin = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    /// A track along one meridian has no longitude span; it is drawn as a vertical line in the middle.
    bool vertical = false;

    /// False when the track has no fix or no latitude span (one latitude, a single fix included).
    bool compute(const std::vector<GPSFix>& track, const GPSBounds& bounds);
    void place(const GPSFix& fix, const GPSBounds& bounds, double& x, double& y) const;
};

class GPSTrackExport
{
public:
    /// The log's path with the extension of its file name (the part after the last full stop) replaced,
    /// or appended when the name has none.
    static wxString outputPath(const wxString& logPath, const wxString& extension);
    /// The track's lines, each to be ended by CR LF; an empty name becomes "path".
    static std::vector<wxString> gpxLines(const std::vector<GPSFix>& track, const wxString& name);
    static std::vector<wxString> kmlLines(const std::vector<GPSFix>& track, const wxString& name,
                                          const wxString& description);
    /// Writes the lines as UTF-8 with CR LF under a temporary name and renames it over `path`; false, and
    /// an existing file left as it was, when that fails.
    static bool writeLines(const wxString& path, const std::vector<wxString>& lines);
    static bool exportToGPX(const wxString& path, const std::vector<GPSFix>& track, const wxString& name);
    static bool exportToKML(const wxString& path, const std::vector<GPSFix>& track, const wxString& name,
                            const wxString& description);
    /// Ampersands, less-than and greater-than signs as XML entities.
    static wxString xmlText(const wxString& text);
};
