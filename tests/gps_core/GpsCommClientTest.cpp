// The receiver client without a port: the sample GGA packed into the GPS packet byte for byte, the RMC's
// date, void flag and speed, the southern hemisphere, the time word, damaged sentences, and the state
// events around 400 idle reads.
#include "gps/GpsCommClient.h"

#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZA2GPSConverter.h"
#include "comm/packets/VEZAPacket.h"
#include "common/LinkStateEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimNmeaGps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gps_client_tests {

namespace {
/// Every event of the client, in order: "gps N", "comm N" or "packet".
class ClientSink : public wxEvtHandler
{
public:
    // Every handler also writes to one shared list, so a test can check how state events and
    // packets interleave. Nothing arrives until a test runs the event loop.
    ClientSink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            packets.push_back(e.GetPacket());
            order.push_back("packet");
        });
        Bind(wxEVT_GPS, [this](GPSEvent& e) { order.push_back("gps " + std::to_string(e.GetState())); });
        Bind(wxEVT_GPS_COMM,
             [this](GPSCommEvent& e) { order.push_back("comm " + std::to_string(e.GetState())); });
    }
    std::vector<VEZAPacket> packets;
    std::vector<std::string> order;
};

// Hands over one byte per call, so the client has to put each sentence together across many reads,
// as with a slow serial line.
void feed(GpsCommClient& client, const std::string& text)
{
    for (char c : text)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        client.read(&byte, 1);
    }
}

std::vector<unsigned char> payload(const VEZAPacket& p)
{
    return std::vector<unsigned char>(p.data(), p.data() + p.size());
}

/// Pauses that cost no time.
struct InstantClock
{
    // A pause only adds its length to now, so now ends up as the sum of all pauses the client
    // asked for, and tests can check it exactly.
    InstantClock()
    {
        CommunicationClock::install([this] { return now; }, [this](unsigned ms) { now += ms; });
    }
    // The installed functions capture this object, so they must be gone before it is.
    ~InstantClock() { CommunicationClock::install(nullptr, nullptr); }
    int64_t now = 0;
};

const std::string SampleGga = SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::GGA));
} // namespace

TEST(GpsCommClient, TheSampleGgaBecomesTheGpsPacket)
{
    ClientSink sink;
    GpsCommClient client(&sink);
    // The three characters before the two of the line end are the checksum. It pins the sample
    // sentence: with another body the bytes expected below would not apply.
    ASSERT_EQ(SampleGga.substr(SampleGga.size() - 5, 3), "*69");
    feed(client, SampleGga);
    runEventLoopUntil([&] { return !sink.packets.empty(); });
    ASSERT_EQ(sink.packets.size(), 1u);
    const VEZAPacket& p = sink.packets[0];
    EXPECT_EQ(p.getHeader(), 1);
    EXPECT_EQ(p.getType(), 7);
    EXPECT_EQ(p.getSubType(), 32);
    // The numbers are big-endian. 00 BC 61 4E is 12345678, the latitude 1234.5678 (12 degrees,
    // 34.5678 minutes) without its point; 05 DE 4F 88 is 98455432 for the longitude 09845.5432.
    // The last two bytes, 27 A9, are 10153, the time 10:15:30 without its last digit. Speed (bytes
    // 14 and 15) and date (17 and 18) stay zero, as a GGA carries neither.
    EXPECT_EQ(payload(p),
              (std::vector<unsigned char>{0x00, 0x00, 0x20, 0x00, 0xBC, 0x61, 0x4E, 0x05, 0xDE, 0x4F, 0x88,
                                          0x00, 0x28, 0x11, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x27, 0xA9}));
    // The frame's CRC is the MODBUS CRC of header, type, length and payload.
    const unsigned char* frame = p.frame();
    // The sum starts at frame[1], leaving out the first byte, and covers 3 + 21 bytes up to
    // frame[24]. The CRC therefore follows at 25 and 26, low byte first.
    const unsigned short crc = VEZAPacket::calculateCRC(frame + 1, 3 + 21);
    EXPECT_EQ(frame[25], crc & 0xFF);
    EXPECT_EQ(frame[26], crc >> 8);
    GPSData fix;
    ASSERT_TRUE(VEZA2GPSConverter::decode(p, fix));
    // 34.5678 minutes / 60 = 0.57613, added to 12 degrees.
    EXPECT_NEAR(fix.latitude, 12.5761300, 1e-7);
    EXPECT_NEAR(fix.longitude, 98.7590533, 1e-7);
    EXPECT_NEAR(fix.altitude, 25.7, 1e-9);
    EXPECT_EQ(std::vector<int>({fix.hour, fix.minute, fix.second}), std::vector<int>({10, 15, 30}));

    // The next sentence counts the header on and posts no second state event.
    feed(client, SampleGga + "\n");
    runEventLoopUntil([&] { return sink.packets.size() == 2; });
    EXPECT_EQ(sink.packets[1].getHeader(), 2);
    EXPECT_EQ(sink.order, (std::vector<std::string>{"gps 1", "packet", "packet"}));
}

TEST(GpsCommClient, RmcCarriesDateSpeedAndTheVoidFlag)
{
    struct Case
    {
        std::string body;
        bool isVoid;
        // The southern value is the two's complement of the northern one: FF 43 9E B2 is
        // -12345678.
        std::vector<unsigned char> latitude;
        // The date 0x798F packs day 15, month 3 and year 15 as 15 * 2048 + 3 * 128 + 15 = 31119.
        // The time word drops the last digit of the seconds, so 235959 becomes 23595.
        int date, timeWord;
    } cases[] = {
        {SimNmeaGps::body(SimNmeaGps::RMC), false, {0x00, 0xBC, 0x61, 0x4E}, 0x798F, 10153},
        {"GPRMC,235959.00,V,1234.5678,S,09845.5432,W,10.0,0,150315,,,N",
         true,
         {0xFF, 0x43, 0x9E, 0xB2},
         0x798F,
         23595},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        ClientSink sink;
        GpsCommClient client(&sink);
        // The GGA goes first to supply the altitude, which the RMC packet is expected to repeat;
        // the RMC's own packet is then the second one.
        feed(client, SampleGga);
        feed(client, SimNmeaGps::frame(c.body));
        runEventLoopUntil([&] { return sink.packets.size() == 2; });
        ASSERT_EQ(sink.packets.size(), 2u);
        const std::vector<unsigned char> p = payload(sink.packets[1]);
        EXPECT_EQ(std::vector<unsigned char>(p.begin() + 3, p.begin() + 7), c.latitude);
        // The void flag is the top bit of byte 11, set for a status of V.
        EXPECT_EQ((p[11] & 0x80) != 0, c.isVoid);
        // Speed is sent in tenths of a knot: 10.0 knots give 100, and decoding turns them into 10
        // * 1.852 = 18.52 km/h.
        EXPECT_EQ(p[14] << 8 | p[15], 100);
        EXPECT_EQ(p[17] << 8 | p[18], c.date);
        EXPECT_EQ(p[19] << 8 | p[20], c.timeWord);
        GPSData fix;
        ASSERT_TRUE(VEZA2GPSConverter::decode(sink.packets[1], fix));
        EXPECT_EQ(fix.isVoid, c.isVoid);
        EXPECT_NEAR(fix.altitude, 25.7, 1e-9); // the altitude of the last GGA, void flag apart
        EXPECT_NEAR(fix.speed, 18.52, 1e-9);
        EXPECT_EQ(std::vector<int>({fix.day, fix.month, fix.year}), std::vector<int>({15, 3, 15}));
        if (c.isVoid)
        {
            EXPECT_NEAR(fix.latitude, -12.5761300, 1e-7);
            // 23:59:59 comes back as 23:59:50, because the time word has room for tens of seconds
            // only.
            EXPECT_EQ(std::vector<int>({fix.hour, fix.minute, fix.second}), std::vector<int>({23, 59, 50}));
        }
    }
}

TEST(GpsCommClient, DamagedAndForeignSentencesPostNothing)
{
    ClientSink sink;
    GpsCommClient client(&sink);
    std::string damaged = SampleGga;
    // One character changes while the checksum behind it stays, so the two no longer agree.
    damaged[10] = '9';
    feed(client, damaged);
    feed(client, SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::GSV)));
    feed(client, "$$$$,,,,*****\r\n");
    // There is no event to wait for, so the loop runs for a fixed time in which a wrongly posted
    // one would show up.
    runEventLoopFor(50);
    EXPECT_TRUE(sink.order.empty());
    EXPECT_EQ(client.getGpsState(), 0);
    // A client without a handler posts nothing and still follows the receiver.
    GpsCommClient alone(nullptr);
    feed(alone, SampleGga);
    EXPECT_EQ(alone.getGpsState(), 1);
}

TEST(GpsCommClient, FourHundredIdleReadsReportNoData)
{
    InstantClock clock;
    ClientSink sink;
    GpsCommClient client(&sink);
    feed(client, SampleGga);
    unsigned char nothing = 0;
    for (int i = 0; i < 399; ++i)
        client.read(&nothing, 0);
    runEventLoopFor(20);
    EXPECT_EQ(sink.order, (std::vector<std::string>{"gps 1", "packet"}));
    // Each idle read pauses for 5 ms, and 399 of them are still one short of the report.
    EXPECT_EQ(clock.now, 399 * 5);
    client.read(&nothing, 0);
    EXPECT_EQ(client.getGpsState(), 2);
    // The 400th idle read takes the one-second pause in place of its 5 ms: 1995 + 1000 = 2995.
    EXPECT_EQ(clock.now, 399 * 5 + 1000);
    client.read(&nothing, 1); // a received zero byte is an idle read too
    feed(client, SampleGga);
    runEventLoopUntil([&] { return sink.packets.size() == 2; });
    // Leaving the no-data state is reported again as "gps 1", ahead of the packet that ended it.
    EXPECT_EQ(sink.order, (std::vector<std::string>{"gps 1", "packet", "gps 2", "gps 1", "packet"}));
}

TEST(GpsCommClient, AStopRequestCutsTheNoDataPauseShort)
{
    InstantClock clock;
    GpsCommClient client(nullptr);
    client.requestStop();
    unsigned char nothing = 0;
    // With the stop already requested neither the 5 ms pauses nor the long one run, yet the reads
    // are still counted and the state still changes to 2.
    for (int i = 0; i < 400; ++i)
        client.read(&nothing, 0);
    EXPECT_EQ(client.getGpsState(), 2);
    EXPECT_EQ(clock.now, 0);
}

} // namespace gps_client_tests
