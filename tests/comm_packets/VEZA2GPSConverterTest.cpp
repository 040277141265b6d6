// GPS packets of a log turned into a track: the sample receiver fix decoded to degrees and metres, the
// travelled distance with its zero rules, the bounding box, and packets that are not fixes.
#include "comm/packets/VEZA2GPSConverter.h"

#include "comm/packets/VEZAPacket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gps_converter_tests {

namespace {
/// A GPS payload laid out as the receiver packs it: big-endian fields after 0, 0, 32.
VEZAPacket gpsPacket(int32_t lat, int32_t lon, uint32_t altitudeField = 10000, unsigned speed = 0,
                     unsigned date = 0, unsigned time = 0, int length = 21, int subtype = 32)
{
    std::vector<unsigned char> p(21, 0);
    p[2] = static_cast<unsigned char>(subtype);
    auto put = [&](int at, uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            p[at + i] = static_cast<unsigned char>(value & 0xFF);
    };
    put(3, static_cast<uint32_t>(lat), 4);
    put(7, static_cast<uint32_t>(lon), 4);
    put(11, altitudeField, 3);
    put(14, speed, 2);
    p[16] = 0xFF;
    put(17, date, 2);
    put(19, time, 2);
    return VEZAPacket(1, 7, static_cast<unsigned char>(length), p.data(), 0);
}

/// ddmm.mmmm x 10^4 of a position in degrees.
int32_t raw(double degrees)
{
    const double a = degrees < 0 ? -degrees : degrees;
    const int whole = static_cast<int>(a);
    const double value = (whole * 100 + (a - whole) * 60) * 10000;
    const int32_t r = static_cast<int32_t>(value + 0.5);
    return degrees < 0 ? -r : r;
}
} // namespace

TEST(VEZA2GPSConverterTest, TheSampleFixDecodesToDegreesMetresAndCalendar)
{
    VEZA2GPSConverter converter;
    double minLat, maxLat, minLon, maxLon;
    converter.getBounds(minLat, maxLat, minLon, maxLon);
    EXPECT_EQ(std::vector<double>({minLat, maxLat, minLon, maxLon}),
              std::vector<double>({90, -90, 180, -180}));
    EXPECT_TRUE(converter.getData().empty());

    // 1234.5678 N, 09845.5432 E, 25.7 m, 12.3 knots, 17 March 2026 10:15:30 UTC.
    VEZAPacket fix =
        gpsPacket(12345678, 98455432, 10257, 123, 17 * 2048 + 3 * 128 + 26, 10 * 1000 + 15 * 10 + 3);
    converter.processVEZA(&fix);
    ASSERT_EQ(converter.getData().size(), 1u);
    const GPSData d = converter.getData()[0];
    EXPECT_NEAR(d.latitude, 12.5761300, 1e-7);
    EXPECT_NEAR(d.longitude, 98.7590533, 1e-7);
    EXPECT_NEAR(d.altitude, 25.7, 1e-9);
    EXPECT_NEAR(d.speed, 12.3 * 1.852, 1e-9);
    EXPECT_EQ(d.distance, 0);
    EXPECT_EQ(std::vector<int>({d.day, d.month, d.year, d.hour, d.minute, d.second}),
              std::vector<int>({17, 3, 26, 10, 15, 30}));

    // The southern and western hemispheres are negative; a 17-byte payload has no date or time.
    VEZAPacket south = gpsPacket(-12345678, -98455432, 9990, 0, 0xFFFF, 0xFFFF, 17);
    converter.processVEZA(&south);
    const GPSData s = converter.getData()[1];
    EXPECT_NEAR(s.latitude, -12.5761300, 1e-7);
    EXPECT_NEAR(s.longitude, -98.7590533, 1e-7);
    EXPECT_NEAR(s.altitude, -1.0, 1e-9);
    EXPECT_EQ(s.day + s.month + s.year + s.hour + s.minute + s.second, 0);
    converter.getBounds(minLat, maxLat, minLon, maxLon);
    EXPECT_NEAR(minLat, -12.57613, 1e-5);
    EXPECT_NEAR(maxLon, 98.75905, 1e-5);

    // Not fixes: another subtype, a payload too short, a null packet.
    VEZAPacket other = gpsPacket(1, 1, 10000, 0, 0, 0, 21, 1);
    VEZAPacket shortOne = gpsPacket(1, 1, 10000, 0, 0, 0, 16);
    converter.processVEZA(&other);
    converter.processVEZA(&shortOne);
    converter.processVEZA(nullptr);
    EXPECT_EQ(converter.getData().size(), 2u);
}

TEST(VEZA2GPSConverterTest, DistancesFollowTheHaversineAndItsZeroRules)
{
    EXPECT_NEAR(VEZA2GPSConverter::getDistance(10, 20, 11, 20), 111290.92, 0.01);
    EXPECT_NEAR(VEZA2GPSConverter::getDistance(1, 1, 1, 2), 111273.97, 0.01);
    // The equator and the zero meridian are real places; only equal points are 0 apart.
    EXPECT_NEAR(VEZA2GPSConverter::getDistance(0, 5, 1, 5), 111290.92, 0.01);
    EXPECT_NEAR(VEZA2GPSConverter::getDistance(1, 5, 2, 0), VEZA2GPSConverter::getDistance(1, 0, 2, 5), 1e-6);
    EXPECT_EQ(VEZA2GPSConverter::getDistance(0, 0, 0, 0), 0);

    struct Step
    {
        double lat, lon, added;
    };
    // From 47 N 19 E: north by 0.001 degrees, a repeat, east by 0.001, a receiver without a fix (0, 0)
    // which is left out of the track, the same place again, then onwards.
    const std::vector<Step> steps = {
        {47.0, 19.0, 0}, {47.001, 19.0, 111.29}, {47.001, 19.0, 0},       {47.001, 19.001, 75.9},
        {0, 0, 0},       {47.001, 19.001, 0},    {47.002, 19.001, 111.29}};
    VEZA2GPSConverter converter;
    double expected = 0;
    for (const Step& s : steps)
    {
        VEZAPacket p = gpsPacket(raw(s.lat), raw(s.lon));
        converter.processVEZA(&p);
        expected += s.added;
        EXPECT_NEAR(converter.getData().back().distance, expected, 0.05) << s.lat << " " << s.lon;
    }
    EXPECT_EQ(converter.getData().size(), steps.size() - 1);
    double minLat, maxLat, minLon, maxLon;
    converter.getBounds(minLat, maxLat, minLon, maxLon);
    EXPECT_NEAR(minLat, 47.0, 1e-6); // the empty fix at 0, 0 does not widen the box
    EXPECT_NEAR(maxLat, 47.002, 1e-6);
}

TEST(VEZA2GPSConverterTest, StepsAcrossTheEquatorAndTheZeroMeridianCount)
{
    // 0.001 degrees north over the equator, then 0.001 east over the zero meridian.
    const double path[][2] = {{-0.0005, -0.0005}, {0.0005, -0.0005}, {0.0005, 0.0005}};
    VEZA2GPSConverter converter;
    for (const auto& at : path)
    {
        VEZAPacket p = gpsPacket(raw(at[0]), raw(at[1]));
        converter.processVEZA(&p);
    }
    ASSERT_EQ(converter.getData().size(), 3u);
    EXPECT_NEAR(converter.getData()[1].distance, 111.29, 0.05);
    EXPECT_NEAR(converter.getData()[2].distance, 222.58, 0.1);
}

TEST(VEZA2GPSConverterTest, TheVoidFlagIsReportedAndKeptOutOfAltitudeAndTrack)
{
    GPSData fix;
    VEZAPacket valid = gpsPacket(12345678, 98455432, 10257);
    ASSERT_TRUE(VEZA2GPSConverter::decode(valid, fix));
    EXPECT_FALSE(fix.isVoid);
    VEZAPacket voided = gpsPacket(12345678, 98455432, 10257 | VEZA2GPSConverter::VOID_FLAG);
    ASSERT_TRUE(VEZA2GPSConverter::decode(voided, fix));
    EXPECT_TRUE(fix.isVoid);
    EXPECT_NEAR(fix.altitude, 25.7, 1e-9);
    VEZA2GPSConverter converter;
    converter.processVEZA(&voided);
    EXPECT_TRUE(converter.getData().empty());
}

} // namespace gps_converter_tests
