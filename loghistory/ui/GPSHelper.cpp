/*
 * Converts the GPS packets of a log into a track, then writes that track as GPX or KML and as a
 * PNG sketch. Track and bounds are static, so all instances share them, and the export and sketch
 * functions work on whatever analyzeGPS converted last. A log that cannot be loaded or has no GPS
 * packets returns early and leaves the previous track and bounds in place.
 */
#include "loghistory/ui/GPSHelper.h"

#include "comm/packets/QUORLogBuffer.h"
#include "common/Containers.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "drawing/wxAgg.h"
#include "loghistory/GPSTrackExport.h"

#include <wx/bitmap.h>
#include <wx/msgdlg.h>

#include <memory>

GPSDataA GPSHelper::m_gpsdata;
double GPSHelper::m_minLat = 0;
double GPSHelper::m_maxLat = 0;
double GPSHelper::m_minLon = 0;
double GPSHelper::m_maxLon = 0;

namespace {
// Built on first use, so it does not depend on the order in which statics are initialised. The
// reference lets setInformer replace the stored function.
GPSHelper::Informer& informer()
{
    static GPSHelper::Informer shown = [](const wxString& text, const wxString& caption, long style) {
        wxMessageBox(text, caption, style, ModalQueue::OwnerFor(nullptr));
    };
    return shown;
}

// Copies the track in its order into the type the exporter and the sketch take; each call makes a
// new copy.
std::vector<GPSFix> fixes(const GPSDataA& track)
{
    std::vector<GPSFix> out;
    out.reserve(track.size());
    for (const GPSData& d : track)
        out.push_back({d.latitude, d.longitude, d.altitude});
    return out;
}

GPSBounds currentBounds()
{
    GPSBounds b;
    GPSHelper::bounds(b.minLat, b.maxLat, b.minLon, b.maxLon);
    return b;
}
} // namespace

void GPSHelper::setInformer(Informer shown)
{
    informer() = std::move(shown);
}

void GPSHelper::bounds(double& minLat, double& maxLat, double& minLon, double& maxLon)
{
    minLat = m_minLat;
    maxLat = m_maxLat;
    minLon = m_minLon;
    maxLon = m_maxLon;
}

void GPSHelper::analyzeGPS(const wxString& logPath, int type)
{
    // A buffer of its own: loading through the program's history would replace the log the user has open.
    auto buffer = std::make_unique<QUORLogBuffer>();
    StringHash header;
    long version = 0;
    if (!buffer->loadLogFromFile(logPath, header, version))
        return;
    const unsigned count = buffer->getHistoryCount(QUORLogBuffer::CLASS_GPS);
    if (count == 0)
        return;
    VEZA2GPSConverter converter;
    for (unsigned i = 0; i < buffer->getHistoryCount(QUORLogBuffer::CLASS_GPS); ++i)
        converter.processVEZA(buffer->getPacketByType(i, QUORLogBuffer::CLASS_GPS));
    // Frees the loaded log before the files are written. From here on only the converter's results
    // are used.
    buffer.reset();
    converter.getBounds(m_minLat, m_maxLat, m_minLon, m_maxLon);
    m_gpsdata = converter.getData();

    // Stays empty for SKETCH_ONLY, which ends the function without a message after the sketch. The
    // sketch's own result does not affect the message.
    wxString written;
    bool ok = true;
    if (type == EXPORT_GPX)
    {
        written = GPSTrackExport::outputPath(logPath, "gpx");
        ok = exportToGPX(written, logPath, logPath);
    }
    else if (type != SKETCH_ONLY)
    {
        written = GPSTrackExport::outputPath(logPath, "kml");
        ok = exportToKML(written, logPath, logPath);
    }
    sketchRoute(GPSTrackExport::outputPath(logPath, "png"));
    if (written.empty())
        return;
    if (ok)
        informer()("Conversion done", "Information", wxOK | wxICON_INFORMATION);
    else
        informer()(wxString::Format("The GPS track could not be written to %s", written), "Error",
                   wxOK | wxICON_ERROR);
}

bool GPSHelper::exportToGPX(const wxString& outPath, const wxString& name, const wxString&)
{
    return GPSTrackExport::exportToGPX(outPath, fixes(m_gpsdata), name);
}

bool GPSHelper::exportToKML(const wxString& outPath, const wxString& name, const wxString& description)
{
    return GPSTrackExport::exportToKML(outPath, fixes(m_gpsdata), name, description);
}

bool GPSHelper::sketchRoute(const wxString& outPath)
{
    const std::vector<GPSFix> track = fixes(m_gpsdata);
    const GPSBounds b = currentBounds();
    GPSSketchGeometry geometry;
    if (!geometry.compute(track, b))
        return false;
    wxAgg canvas(static_cast<unsigned>(geometry.imageWidth), static_cast<unsigned>(geometry.imageHeight));
    canvas.setBrush(wxColour(141, 197, 108));
    canvas.setPen(wxColour(101, 157, 88));
    // The background spans the inner area plus a margin on both sides: an inner width of 400 with
    // a margin of 10 fills 420.
    canvas.drawFilledRectangle(0, 0, geometry.innerWidth + 2 * geometry.margin,
                               geometry.innerHeight + 2 * geometry.margin, 1.5);
    RealPointArray points;
    for (const GPSFix& fix : track)
    {
        double x = 0, y = 0;
        geometry.place(fix, b, x, y);
        points.Add(wxRealPoint(x, y));
    }
    // The same points are drawn twice: the white line of 3.2 goes first, and the dark red one of
    // 2.0 on top leaves a white rim of (3.2 - 2.0) / 2 = 0.6 on each side.
    canvas.setPen(*wxWHITE);
    canvas.drawLine(points, 3.2, wxAgg::ButtCap);
    canvas.setPen(wxColour(128, 0, 0));
    canvas.drawLine(points, 2.0, wxAgg::ButtCap);
    std::unique_ptr<wxBitmap> bitmap(canvas.renderToBitmap());
    if (!bitmap || !bitmap->SaveFile(outPath, wxBITMAP_TYPE_PNG))
    {
        Logger::logf(LOG_ERROR, "The route sketch could not be saved to %s", outPath);
        return false;
    }
    return true;
}
