// GPSHelper: the GPS track of a log file as files beside the log - a GPX 1.0 track, a KML 2.2 path and a PNG
// sketch of the route. The log browser calls it from its export commands and for its route preview.
#pragma once
#include "comm/packets/VEZA2GPSConverter.h"

#include <wx/string.h>

#include <functional>

class GPSHelper
{
public:
    /// Types of analyzeGPS: the GPX file, or only the sketch; any other value writes the KML file.
    static constexpr int EXPORT_GPX = 1;
    static constexpr int SKETCH_ONLY = -1;

    /// Shows the end of an export (text, caption, icon flags); a message box unless replaced (tests).
    using Informer = std::function<void(const wxString& text, const wxString& caption, long style)>;
    static void setInformer(Informer informer);

    /// Reads the log's GPS packets into the track (the program's open log is not touched), writes the GPX
    /// or KML file as `type` says, then the sketch. A log without GPS fixes writes nothing and says nothing.
    void analyzeGPS(const wxString& logPath, int type);

    static bool exportToGPX(const wxString& outPath, const wxString& name, const wxString& description);
    static bool exportToKML(const wxString& outPath, const wxString& name, const wxString& description);
    /// The current track drawn as a PNG; false when it has no latitude span (nothing is written then) or
    /// the image could not be saved.
    static bool sketchRoute(const wxString& outPath);

    static const GPSDataA& track() { return m_gpsdata; }
    static void bounds(double& minLat, double& maxLat, double& minLon, double& maxLon);

private:
    static GPSDataA m_gpsdata;
    static double m_minLat;
    static double m_maxLat;
    static double m_minLon;
    static double m_maxLon;
};
