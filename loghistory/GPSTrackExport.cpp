// GPX and KML files of a GPS track.
#include "loghistory/GPSTrackExport.h"

#include "common/QuietWxLog.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>

namespace {
// Uses lstat, which looks at a link itself and not at its target, so a link is refused. A missing
// file is fine, as the export creates it; any other error counts as not replaceable.
bool trackTargetReplaceable(const wxString& path)
{
    struct stat info;
    if (::lstat(path.fn_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

/// "%f"-style numbers with a full stop whatever the process locale.
wxString cnum(const char* format, double value)
{
    // Reads the precision out of the format: "%.1f" gives '1' - '0' = 1 decimal, and "%f" gives 6.
    // Only these two shapes, with a single digit after the point, are understood.
    return wxString::FromCDouble(value, format[1] == '.' ? format[2] - '0' : 6);
}
} // namespace

// Latitude and longitude widen independently, so a corner of the bounds need not be a point of the
// track.
void GPSBounds::widen(const GPSFix& fix)
{
    minLat = std::min(minLat, fix.latitude);
    maxLat = std::max(maxLat, fix.latitude);
    minLon = std::min(minLon, fix.longitude);
    maxLon = std::max(maxLon, fix.longitude);
}

bool GPSSketchGeometry::compute(const std::vector<GPSFix>& track, const GPSBounds& bounds)
{
    const double latSpan = std::fabs(bounds.maxLat - bounds.minLat);
    if (track.empty() || latSpan == 0)
        return false;
    const double lonSpan = std::fabs(bounds.maxLon - bounds.minLon);
    vertical = lonSpan == 0;
    const double a = lonSpan / latSpan;
    // With no longitude span the width-first size would divide by zero: the line gets the full height.
    if (vertical || 200.0 / a > 150)
    {
        innerHeight = 150;
        innerWidth = 150 * a;
    }
    else
    {
        innerWidth = 200;
        innerHeight = 200 / a;
    }
    // A vertical track has an inner width of 0, and a tenth of that would leave no margin; the
    // fixed 10 makes the image 20 by 170.
    margin = vertical ? 10 : innerWidth / 10;
    imageWidth = static_cast<int>(innerWidth + 2 * margin);
    imageHeight = static_cast<int>(innerHeight + 2 * margin);
    return true;
}

// Needs a compute that returned true for the same bounds.
void GPSSketchGeometry::place(const GPSFix& fix, const GPSBounds& bounds, double& x, double& y) const
{
    const double lonSpan = std::fabs(bounds.maxLon - bounds.minLon);
    const double latSpan = std::fabs(bounds.maxLat - bounds.minLat);
    x = vertical ? margin + innerWidth / 2
                 : margin + innerWidth * std::fabs(fix.longitude - bounds.minLon) / lonSpan;
    // Image rows count downwards, so the height is subtracted to put north at the top. With height
    // 100 and margin 20, minLat lands at 120, the middle at 70 and maxLat at 20.
    y = margin + innerHeight - innerHeight * std::fabs(fix.latitude - bounds.minLat) / latSpan;
}

wxString GPSTrackExport::outputPath(const wxString& logPath, const wxString& extension)
{
    wxFileName name(logPath);
    // Replaces only the last extension and keeps the folder: "run.1.csv" with "gpx" becomes
    // "run.1.gpx".
    name.SetExt(extension);
    return name.GetFullPath();
}

wxString GPSTrackExport::xmlText(const wxString& text)
{
    wxString out = text;
    // The ampersand must go first, or the ones added by the later replacements would be escaped
    // again and "<" would end as "&amp;lt;". Quotes stay as they are, so the result suits element
    // text, not attribute values.
    out.Replace("&", "&amp;");
    out.Replace("<", "&lt;");
    out.Replace(">", "&gt;");
    return out;
}

std::vector<wxString> GPSTrackExport::gpxLines(const std::vector<GPSFix>& track, const wxString& name)
{
    // The declaration names no encoding, so XML's default of UTF-8 applies, which is what
    // writeLines produces.
    std::vector<wxString> lines = {
        "<?xml version=\"1.0\"?>",
        "<gpx creator=\"QuorDesk\" version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/0 http://www.topografix.com/GPX/1/0/gpx.xsd\">",
        "<trk>",
        "  <name>" + xmlText(name.empty() ? wxString("path") : name) + "</name>",
        "  <trkseg>",
    };
    for (const GPSFix& fix : track)
    {
        lines.push_back("    <trkpt lat =\"" + cnum("%f", fix.latitude) + "\" lon=\"" +
                        cnum("%f", fix.longitude) + "\">");
        lines.push_back("      <ele>" + cnum("%.1f", fix.altitude) + "</ele>");
        lines.push_back("    </trkpt>");
    }
    lines.insert(lines.end(), {"  </trkseg>", "</trk>", "</gpx>"});
    return lines;
}

std::vector<wxString> GPSTrackExport::kmlLines(const std::vector<GPSFix>& track, const wxString& name,
                                               const wxString& description)
{
    const wxString n = xmlText(name.empty() ? wxString("path") : name);
    const wxString d = xmlText(description);
    // The styleUrl must repeat the id of the Style element, or the line loses its style.
    std::vector<wxString> lines = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">",
        "  <Document>",
        "    <name>" + n + "</name>",
        "    <description>" + d + "</description>",
        "    <Style id=\"e_linestyle\">",
        "      <LineStyle>",
        "        <color>7f00ffff</color>",
        "        <width>4</width>",
        "      </LineStyle>",
        "      <PolyStyle>",
        "        <color>7f00ff00</color>",
        "      </PolyStyle>",
        "    </Style>",
        "    <Placemark>",
        "      <name>" + n + "</name>",
        "      <description>" + d + "</description>",
        "      <styleUrl>#e_linestyle</styleUrl>",
        "      <LineString>",
        "        <extrude>1</extrude>",
        "        <tessellate>1</tessellate>",
        "        <altitudeMode>absolute</altitudeMode>",
        "        <coordinates>",
    };
    // KML wants longitude before latitude, the reverse of the GPX lines, and commas between the
    // numbers, so a decimal comma would break the tuple. Latitude 48.5, longitude 11.25 and
    // altitude 500 give "11.250000,48.500000,500.0".
    for (const GPSFix& fix : track)
        lines.push_back("          " + cnum("%f", fix.longitude) + "," + cnum("%f", fix.latitude) + "," +
                        cnum("%.1f", fix.altitude));
    lines.insert(lines.end(), {"        </coordinates>", "      </LineString>", "    </Placemark>",
                               "  </Document>", "</kml>"});
    return lines;
}

bool GPSTrackExport::writeLines(const wxString& path, const std::vector<wxString>& lines)
{
    wxString text;
    for (const wxString& line : lines)
        text << line << "\r\n";
    const wxScopedCharBuffer bytes = text.utf8_str();
    // Only a regular file is replaced: a rename would put the text in place of a device or a link.
    if (!trackTargetReplaceable(path))
        return false;
    // The text is written beside the target and renamed over it only when complete, so a failed
    // write leaves an earlier export intact.
    const wxString temp = path + ".part";
    QuietWxLog quiet;
    wxFFile file;
    if (!file.Open(temp, "wb"))
        return false;
    const bool written = file.Write(bytes.data(), bytes.length()) == bytes.length();
    // Closing flushes the buffer, so a full disk may show only here; the result counts as much as
    // that of the write.
    const bool closed = file.Close();
    if (!written || !closed || !wxRenameFile(temp, path, true))
    {
        wxRemoveFile(temp);
        return false;
    }
    return true;
}

bool GPSTrackExport::exportToGPX(const wxString& path, const std::vector<GPSFix>& track, const wxString& name)
{
    return writeLines(path, gpxLines(track, name));
}

bool GPSTrackExport::exportToKML(const wxString& path, const std::vector<GPSFix>& track, const wxString& name,
                                 const wxString& description)
{
    return writeLines(path, kmlLines(track, name, description));
}
