// A log's GPS track exported beside it: GPX or KML as asked, always the PNG sketch with its size and
// colours, the end reported once; a log without fixes gives nothing, and a file that cannot be written is
// reported as such instead of "Conversion done".
#include "loghistory/ui/GPSHelper.h"

#include "tests/comm_packets/LogFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <string>
#include <vector>

using namespace logfixtures;

namespace {
int32_t raw(double degrees)
{
    const int whole = static_cast<int>(degrees);
    return static_cast<int32_t>((whole * 100 + (degrees - whole) * 60) * 10000 + 0.5);
}

struct Shown
{
    std::vector<wxString> texts;
};

class GPSHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxInitAllImageHandlers();
        GPSHelper::setInformer(
            [this](const wxString& text, const wxString&, long) { shown.texts.push_back(text); });
    }
    void TearDown() override { GPSHelper::setInformer(nullptr); }

    /// Three fixes 47.5 N 19.25 E onwards, each under a kilometre from the last, between realtime records.
    wxString trackLog(const wxString& name)
    {
        std::vector<VEZAPacket> packets;
        const double lat[] = {47.5, 47.505, 47.5075};
        const double lon[] = {19.25, 19.256, 19.262};
        for (int i = 0; i < 3; ++i)
        {
            packets.push_back(secondsPacket(static_cast<unsigned char>(i)));
            packets.push_back(gpsPacket(raw(lat[i]), raw(lon[i])));
        }
        const wxString path = dir.file(name);
        EXPECT_TRUE(writeLog(path, packets));
        return path;
    }

    TempDir dir;
    Shown shown;
};
} // namespace

TEST_F(GPSHelperTest, ExportsWhatIsAskedAndAlwaysTheSketch)
{
    const wxString log = trackLog("drive.day1.quorlog");
    GPSHelper().analyzeGPS(log, GPSHelper::EXPORT_GPX);
    ASSERT_EQ(GPSHelper::track().size(), 3u);
    const std::string gpx = TempDir::read(dir.file("drive.day1.gpx"));
    EXPECT_NE(gpx.find("<trkpt lat =\"47.505000\" lon=\"19.256000\">"), std::string::npos) << gpx;
    EXPECT_NE(gpx.find("<ele>-1000.0</ele>"), std::string::npos); // an all-zero altitude field
    EXPECT_FALSE(wxFileExists(dir.file("drive.day1.kml")));
    EXPECT_EQ(shown.texts, std::vector<wxString>{"Conversion done"});

    // Latitude span 0.0075, longitude span 0.012: inner about 200 x 125, margin 20.
    wxImage sketch(dir.file("drive.day1.png"));
    ASSERT_TRUE(sketch.IsOk());
    EXPECT_EQ(sketch.GetWidth(), 240);
    EXPECT_NEAR(sketch.GetHeight(), 165, 1); // the decoded degrees round the span ratio
    EXPECT_NEAR(sketch.GetRed(10, 80), 141, 3);
    EXPECT_NEAR(sketch.GetGreen(10, 80), 197, 3);
    EXPECT_NEAR(sketch.GetBlue(10, 80), 108, 3);
    // The first fix is the south-west corner: the dark red line starts at (20, 145).
    EXPECT_GT(sketch.GetRed(21, 144), 100);
    EXPECT_LT(sketch.GetGreen(21, 144), 90);

    shown.texts.clear();
    wxRemoveFile(dir.file("drive.day1.png"));
    GPSHelper().analyzeGPS(log, GPSHelper::SKETCH_ONLY);
    EXPECT_TRUE(wxFileExists(dir.file("drive.day1.png")));
    EXPECT_FALSE(wxFileExists(dir.file("drive.day1.kml")));
    EXPECT_TRUE(shown.texts.empty());

    GPSHelper().analyzeGPS(log, 0);
    EXPECT_NE(TempDir::read(dir.file("drive.day1.kml")).find("19.262000,47.507500,-1000.0"),
              std::string::npos);
    EXPECT_EQ(shown.texts, std::vector<wxString>{"Conversion done"});
}

TEST_F(GPSHelperTest, NoFixesNothingWrittenAndAFailedWriteIsNotCalledDone)
{
    const wxString withTrack = trackLog("a.quorlog");
    GPSHelper().analyzeGPS(withTrack, GPSHelper::SKETCH_ONLY);
    ASSERT_EQ(GPSHelper::track().size(), 3u);

    const wxString plain = dir.file("plain.quorlog");
    ASSERT_TRUE(writeLog(plain, {secondsPacket(0), secondsPacket(1)}));
    GPSHelper().analyzeGPS(plain, 0);
    GPSHelper().analyzeGPS(dir.file("missing.quorlog"), 0);
    EXPECT_FALSE(wxFileExists(dir.file("plain.kml")));
    EXPECT_FALSE(wxFileExists(dir.file("plain.png")));
    EXPECT_TRUE(shown.texts.empty());
    EXPECT_EQ(GPSHelper::track().size(), 3u); // the last track stays

    // The GPX name is taken by a folder: the export fails and says so.
    ASSERT_TRUE(wxFileName::Mkdir(dir.file("a.gpx")));
    GPSHelper().analyzeGPS(withTrack, GPSHelper::EXPORT_GPX);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_TRUE(shown.texts[0].StartsWith("The GPS track could not be written to")) << shown.texts[0];
}
