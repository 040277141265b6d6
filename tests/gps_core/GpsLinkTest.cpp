// The GPS receiver link end to end: the real worker and serial transport on a pseudo-terminal with the
// simulated NMEA receiver paced at its line rate: online, fixes as packets, noise and damaged sentences
// skipped, silence, a receiver at another rate, a pulled cable, a port that cannot open, the settings.
#include "gps/GPSCommunicationController.h"

#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZA2GPSConverter.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/LinkStateEvents.h"
#include "config/ConfigHelper2.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimNmeaGps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gps_link_tests {

namespace {
struct Settings
{
    Settings()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::init();
        dir.write("v7azu.cfg", "");
    }
    void gps(const wxString& port, int rate, bool enabled = true)
    {
        ConfigBase* config = ConfigHelper2::getConfig(0);
        config->setPath("/gps");
        if (!port.empty())
            config->write("port", port);
        config->write("baudrate", wxString::Format("%d", rate));
        config->write("enabled", enabled ? "1" : "0");
        config->setPath("/");
    }
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
};

class LinkSink : public wxEvtHandler
{
public:
    LinkSink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) { packets.push_back(e.GetPacket()); });
        Bind(wxEVT_GPS, [this](GPSEvent& e) { gps.push_back(e.GetState()); });
        Bind(wxEVT_GPS_COMM, [this](GPSCommEvent& e) { comm.push_back(e.GetState()); });
    }
    std::vector<VEZAPacket> packets;
    std::vector<int> gps;
    std::vector<int> comm;
};

constexpr int Rate = 4800;
constexpr int Generous = 20000;
} // namespace

TEST(GpsLink, FixesArriveAsPacketsAndNoiseIsSkipped)
{
    Settings settings;
    SimNmeaGps receiver;
    receiver.setBaudRate(Rate);
    receiver.setSentences(
        {SimNmeaGps::GSV, SimNmeaGps::RMC, SimNmeaGps::BAD_CHECKSUM, SimNmeaGps::GGA, SimNmeaGps::OLD_RMC});
    ASSERT_TRUE(receiver.start());
    settings.gps(receiver.slavePath(), Rate);
    LinkSink sink;
    GPSCommunicationController link(&sink, wxArrayString());

    link.start();
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.packets.size() >= 6; }, Generous));
    EXPECT_TRUE(link.isRunning());
    EXPECT_EQ(link.getGpsState(), 1);
    EXPECT_EQ(sink.comm, std::vector<int>{1});
    EXPECT_EQ(sink.gps, std::vector<int>{1});
    // The header counts the packets from 1; every packet decodes to the receiver's fix.
    for (size_t i = 0; i < sink.packets.size(); ++i)
    {
        EXPECT_EQ(sink.packets[i].getHeader(), i + 1);
        GPSData fix;
        ASSERT_TRUE(VEZA2GPSConverter::decode(sink.packets[i], fix));
        EXPECT_NEAR(fix.latitude, 12.5761300, 1e-7);
        EXPECT_NEAR(fix.longitude, 98.7590533, 1e-7);
        EXPECT_FALSE(fix.isVoid);
    }
    // Three fixes (RMC, GGA, older RMC) per cycle of five sentences: the damaged GGA and GSV give none.
    const int cycles = receiver.sentencesSent() / 5;
    EXPECT_LE(static_cast<int>(sink.packets.size()), 3 * (cycles + 1));

    link.stop();
    EXPECT_FALSE(link.isRunning());
    EXPECT_EQ(link.getGpsState(), 0);
    runEventLoopUntil([&] { return sink.comm.size() == 2; });
    EXPECT_EQ(sink.comm, (std::vector<int>{1, 0}));
}

TEST(GpsLink, ASilentReceiverReportsNoDataAndOneAtAnotherRateNothing)
{
    for (const bool silent : {true, false})
    {
        SCOPED_TRACE(silent ? "silent" : "at 9600");
        Settings settings;
        SimNmeaGps receiver;
        receiver.setBaudRate(silent ? Rate : 9600);
        receiver.setSilent(silent);
        ASSERT_TRUE(receiver.start());
        settings.gps(receiver.slavePath(), Rate);
        LinkSink sink;
        GPSCommunicationController link(&sink, wxArrayString());
        link.start();
        if (silent)
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return !sink.gps.empty(); }, Generous));
            EXPECT_EQ(sink.gps, std::vector<int>{2});
            EXPECT_EQ(link.getGpsState(), 2);
        }
        else
        {
            // Garbled bytes are neither fixes nor silence.
            ASSERT_TRUE(runEventLoopUntil([&] { return receiver.garbledSent() > 600; }, Generous));
            runEventLoopFor(50);
            EXPECT_TRUE(sink.gps.empty());
            EXPECT_EQ(link.getGpsState(), 0);
        }
        EXPECT_TRUE(sink.packets.empty());
    }
}

TEST(GpsLink, APulledCableOrAPortThatCannotOpenPutsTheLinkOffline)
{
    Settings settings;
    SimNmeaGps receiver;
    receiver.setBaudRate(Rate);
    ASSERT_TRUE(receiver.start());
    settings.gps(receiver.slavePath(), Rate);
    LinkSink sink;
    GPSCommunicationController link(&sink, wxArrayString());
    link.start();
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.packets.empty(); }, Generous));
    receiver.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.comm.size() == 2; }, Generous));
    EXPECT_EQ(sink.comm, (std::vector<int>{1, 0}));
    EXPECT_EQ(link.getGpsState(), 0);
    EXPECT_TRUE(runEventLoopUntil([&] { return !link.isRunning(); }, Generous));

    settings.gps(settings.dir.path() + "/no-such-port", Rate);
    sink.comm.clear();
    link.start();
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.comm.size() == 2; }, Generous));
    EXPECT_EQ(sink.comm, (std::vector<int>{1, 0}));
}

TEST(GpsLink, SettingsChooseThePortTheRateAndWhetherTheLinkRuns)
{
    Settings settings;
    LinkSink sink;
    // Without a port of its own the link opens none, though ports are there and the receiver is on by
    // default: opening a device nobody chose would probe whatever is on it.
    wxArrayString ports;
    ports.Add("/dev/null-ecu");
    ports.Add("/dev/null-gps");
    ConfigHelper2::getConfig(0)->setPath("/");
    ConfigHelper2::getConfig(0)->write("port", "/dev/null-ecu");
    GPSCommunicationController link(&sink, ports);
    link.start();
    EXPECT_FALSE(link.isRunning());
    EXPECT_EQ(link.offlineCause(), GPSCommunicationControllerIF::NO_PORT);
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.comm.empty(); }, 20000));
    runEventLoopFor(50);
    EXPECT_EQ(sink.comm, std::vector<int>{0}) << "offline at once, never online";
    EXPECT_EQ(link.config().getBaudRate(), 9600);

    // A port chosen, the receiver switched off: still nothing opened.
    settings.gps("/dev/other", 4800, false);
    sink.comm.clear();
    link.start();
    EXPECT_FALSE(link.isRunning());
    runEventLoopUntil([&] { return !sink.comm.empty(); });
    EXPECT_EQ(sink.comm, std::vector<int>{0});
    EXPECT_EQ(link.config().getPortName(), "/dev/other");
    EXPECT_EQ(link.config().getBaudRate(), 4800);

    // The rates of a search, slowest first.
    EXPECT_EQ(link.candidateRates(), (std::vector<int>{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}));
}

} // namespace gps_link_tests
