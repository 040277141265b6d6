// GPS track files against golden GPX and KML files and read back by gpsbabel, the output names, the
// sketch sizes and placement, and a failed write that leaves the older file.
#include "loghistory/GPSTrackExport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filefn.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
// Writes one short track as GPX and KML and checks each file twice: byte for byte against a golden
// file, and by letting gpsbabel turn it into CSV, which shows that another program understands it.
// This needs gpsbabel on the path and a POSIX system for popen() and symlink(). The other tests
// cover failed writes, output names and the sketch, where compute() has to fill the geometry
// before place() uses it.
const std::vector<GPSFix> kTrack = {{47.5, 19.25, 101.25}, {47.625, 19.5, 99.0}, {47.75, 19.75, -3.5}};

// Returns an empty text if the command cannot be launched, which then fails the comparison.
// Carriage returns are dropped so that line ends compare as plain newlines; the exit status is not
// looked at.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        for (size_t i = 0; i < got; ++i)
            if (buffer[i] != '\r')
                out += buffer[i];
    pclose(pipe);
    return out;
}

// Error output is merged into the result, so a complaint from gpsbabel shows up in the failed
// comparison. The single quotes let the path hold blanks, but not a single quote.
std::string readBack(const wxString& path, const char* format)
{
    return run(std::string("gpsbabel -t -i ") + format + " -f '" + path.ToStdString() +
               "' -o unicsv -F - 2>&1");
}
} // namespace

TEST(GPSTrackExportTest, FilesMatchTheGoldenOnesAndReadBack)
{
    TempDir dir;
    // 101.25 comes back as 101.2: the number is exact in binary, so one decimal is a tie and goes
    // to the even digit.
    const std::string expected = "No,Latitude,Longitude,Altitude\n1,47.500000,19.250000,101.2\n"
                                 "2,47.625000,19.500000,99.0\n3,47.750000,19.750000,-3.5\n";
    // The ampersand and angle brackets must be escaped in XML, or the file could not be read back.
    const wxString name = "Ride a & b <c>";
    struct Case
    {
        const char* format;
        const char* golden;
        // A plain function pointer suffices because the lambdas capture nothing; they bring two
        // exporters with different parameters to one signature.
        bool (*write)(const wxString&, const wxString&);
    } cases[] = {
        {"gpx", "track-golden.gpx",
         [](const wxString& path, const wxString& n) {
             return GPSTrackExport::exportToGPX(path, kTrack, n);
         }},
        {"kml", "track-golden.kml",
         [](const wxString& path, const wxString& n) {
             return GPSTrackExport::exportToKML(path, kTrack, n, "from x.quorlog");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The older content shows that the export replaces a file that already exists.
        const wxString path =
            dir.write(wxString("x.") + c.format, "an older, longer file of the same name\n");
        ASSERT_TRUE(c.write(path, name));
        EXPECT_EQ(TempDir::read(path), TempDir::read(wxString(QUOR_TEST_DATA_DIR "/") + c.golden));
        EXPECT_EQ(readBack(path, c.format), expected);
    }
    // An empty name falls back to "path", and a track without fixes still gets its header lines.
    EXPECT_EQ(GPSTrackExport::gpxLines({}, "")[3], "  <name>path</name>");
}

TEST(GPSTrackExportTest, FailedWriteKeepsTheOlderFile)
{
    TempDir dir;
    EXPECT_FALSE(GPSTrackExport::exportToGPX(dir.file("missing/x.gpx"), kTrack, "x"));
    // A target that is not a regular file is never replaced.
    const wxString folder = dir.file("folder.kml");
    ASSERT_TRUE(wxMkdir(folder));
    EXPECT_FALSE(GPSTrackExport::exportToKML(folder, kTrack, "x", ""));
    EXPECT_TRUE(wxDirExists(folder));
    const wxString older = dir.write("older.gpx", "older");
    const wxString link = dir.file("link.gpx");
    ASSERT_EQ(::symlink(older.fn_str(), link.fn_str()), 0);
    // The link is refused even though it leads to a regular file, and that file keeps its content.
    EXPECT_FALSE(GPSTrackExport::exportToGPX(link, kTrack, "x"));
    EXPECT_EQ(TempDir::read(older), "older");
    wxArrayString left;
    // None of the three failures may leave a partly written .part file behind.
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &left, "*.part"), 0u);
}

TEST(GPSTrackExportTest, OutputNamesReplaceOnlyTheLastExtension)
{
    // A dot inside the name survives, and a name without an extension gets one appended.
    struct Case
    {
        const char* log;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/logs/a.b.quorlog", "gpx", "/logs/a.b.gpx"},
        {"/logs/run.quorlog", "kml", "/logs/run.kml"},
        {"/logs/plain", "png", "/logs/plain.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GPSTrackExport::outputPath(c.log, c.extension), c.expected);
}

TEST(GPSTrackExportTest, SketchSizesAndPlacement)
{
    // Both axes share one scale: 0.5 by 0.25 degrees at 400 per degree gives 200 by 100. The image
    // adds the margin on both sides, so 200 + 2 * 20 = 240.
    struct Case
    {
        const char* name;
        double lonSpan;
        double latSpan;
        double w, h, m;
        int width, height;
    } cases[] = {
        {"wide track", 0.5, 0.25, 200, 100, 20, 240, 140},
        {"tall track", 0.25, 0.5, 75, 150, 7.5, 90, 165},
        {"along one meridian", 0, 0.5, 0, 150, 10, 20, 170},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GPSFix sw{47.0, 19.0, 0};
        const GPSFix ne{47.0 + c.latSpan, 19.0 + c.lonSpan, 0};
        GPSBounds bounds;
        bounds.widen(sw);
        bounds.widen(ne);
        GPSSketchGeometry g;
        ASSERT_TRUE(g.compute({sw, ne}, bounds));
        EXPECT_DOUBLE_EQ(g.innerWidth, c.w);
        EXPECT_DOUBLE_EQ(g.innerHeight, c.h);
        EXPECT_DOUBLE_EQ(g.margin, c.m);
        EXPECT_EQ(g.imageWidth, c.width);
        EXPECT_EQ(g.imageHeight, c.height);
        double x = 0;
        double y = 0;
        g.place(sw, bounds, x, y);
        // A track along one meridian has no width to scale by, so x is the middle: 10 + 0 / 2 =
        // 10.
        EXPECT_DOUBLE_EQ(x, c.lonSpan == 0 ? g.margin + g.innerWidth / 2 : g.margin);
        // Image y grows downwards, so the southern fix lies at the bottom and the northern one at
        // the top margin.
        EXPECT_DOUBLE_EQ(y, g.margin + g.innerHeight);
        g.place(ne, bounds, x, y);
        EXPECT_DOUBLE_EQ(x, g.margin + g.innerWidth / (c.lonSpan == 0 ? 2 : 1));
        EXPECT_DOUBLE_EQ(y, g.margin);
    }
    GPSBounds flat;
    flat.widen({47, 19, 0});
    flat.widen({47, 20, 0});
    GPSSketchGeometry g;
    EXPECT_FALSE(g.compute({{47, 19, 0}, {47, 20, 0}}, flat)) << "one latitude gives no sketch";
    EXPECT_FALSE(g.compute({}, GPSBounds())) << "no fix";
}
