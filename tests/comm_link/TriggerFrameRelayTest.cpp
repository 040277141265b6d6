// The trigger-frame reader, the simulated trigger-frame ECU and the TCP relay of cached answers,
// with real loopback peers.
#include "comm/link/MulticastManager.h"
#include "comm/link/TriggerFrameTestCommunicationBase.h"
#include "common/DirHelper.h"
#include "config/QDPreferences.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimTcpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

Bytes wire(const TriggerFrameEx& frame)
{
    Bytes bytes;
    for (int b : frame.getEscapedData())
        bytes.push_back(static_cast<unsigned char>(b));
    return bytes;
}

Bytes request(int type, int key = -1)
{
    if (key < 0)
        return wire(TriggerFrameEx(type, nullptr, 0));
    const unsigned char k = static_cast<unsigned char>(key);
    return wire(TriggerFrameEx(type, &k, 1));
}

std::shared_ptr<TriggerFrameEx> answer(int type, std::vector<unsigned char> body)
{
    return std::make_shared<TriggerFrameEx>(type, body.data(), static_cast<unsigned>(body.size()));
}

/// The frames found in a byte stream (bodies without CRC), by a fresh reader.
std::vector<IntArray> frames(const Bytes& stream)
{
    TriggerFrameFSMCRC reader;
    std::vector<IntArray> found;
    for (unsigned char b : stream)
        if (reader.parse(b))
            found.push_back(TriggerFrameEx(reader.getFrame(), true).getData());
    return found;
}

/// A port no socket of this computer holds now (the system's pick for a socket bound to every address,
/// closed again): the settings take no port 0.
long freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

/// A peer program connected to the relay.
class RelayPeer
{
public:
    explicit RelayPeer(unsigned short port, const char* host = "127.0.0.1")
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, host, &address.sin_addr);
        address.sin_port = htons(port);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RelayPeer() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    void send(const Bytes& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    /// What the relay answered while the event loop ran for `ms`; true in `closed` when it hung up.
    /// Only a check that nothing comes waits out the whole time.
    Bytes receive(int ms, bool* closed = nullptr) { return receive(ms, closed, SIZE_MAX); }
    /// Waits (up to a bound for a loaded machine) for `count` bytes of answer, or the hang-up.
    Bytes expect(size_t count, bool* closed = nullptr) { return receive(20000, closed, count); }

private:
    Bytes receive(int ms, bool* closed, size_t count)
    {
        Bytes got;
        runEventLoopUntil(
            [&] {
                unsigned char buffer[256];
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0)
                    got.insert(got.end(), buffer, buffer + n);
                if (n == 0 && closed)
                    *closed = true;
                return n == 0 || got.size() >= count;
            },
            ms);
        return got;
    }

public:
private:
    int m_fd;
    bool m_connected = false;
};

/// A settings folder with the shipped preferences description in it, where the relay reads its settings.
struct SettingsFolder
{
    SettingsFolder()
    {
        DirHelper::SetPath(DH_CONFIG, folder.path());
        ready =
            wxCopyFile(QUOR_SOURCE_DIR "/resources/config/preferences.xml", folder.file("preferences.xml"));
    }
    TempDir folder;
    DirHelper::Scope dirs;
    bool ready = false;
};

} // namespace

TEST(TriggerFrameTestCommunicationBase, AnswersLikeAnEcu)
{
    TriggerFrameTestCommunicationBase ecu;
    EXPECT_TRUE(ecu.IsOpen());
    EXPECT_EQ(ecu.getBaudRate(), 19200);
    unsigned char buffer[512];
    EXPECT_EQ(ecu.Read(buffer, 16), 0);

    const Bytes realtime = request(TriggerFrameEx::READ_REALTIME_REQUEST);
    ecu.SendString(realtime.data(), static_cast<unsigned>(realtime.size()));
    ecu.SendString(realtime.data(), static_cast<unsigned>(realtime.size()));
    Bytes stream;
    for (int n; (n = ecu.Read(buffer, 3)) > 0;)
        stream.insert(stream.end(), buffer, buffer + n);
    const auto answers = frames(stream);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_EQ(answers[0].size(), 74u);
    EXPECT_EQ(answers[0].back(), TriggerFrameEx::READ_REALTIME_RESPONSE);
    EXPECT_EQ((answers[1][8] - answers[0][8]) & 0xFF, 1);

    struct Case
    {
        Bytes written;
        size_t frameCount;
        int type;
    };
    const Bytes lone = {0x7E};
    Bytes badCrc = request(TriggerFrameEx::READ_REALTIME_REQUEST);
    badCrc[1] ^= 0x01;
    for (const Case& c : {Case{request(TriggerFrameEx::READ_ECU_DETAILS_REQUEST, 5), 1, 114},
                          Case{request(TriggerFrameEx::READ_ECU_DETAILS_REQUEST, 6), 0, 0},
                          Case{request(TriggerFrameEx::SRAM_READ_REQUEST, 5), 0, 0}, Case{lone, 1, 127},
                          Case{badCrc, 1, 127}})
    {
        ecu.SendString(c.written.data(), static_cast<unsigned>(c.written.size()));
        const int n = ecu.Read(buffer, sizeof buffer);
        const auto got = frames(Bytes(buffer, buffer + n));
        ASSERT_EQ(got.size(), c.frameCount);
        if (c.frameCount)
        {
            EXPECT_EQ(got[0].back(), c.type);
        }
        if (c.type == 127)
        {
            EXPECT_EQ(Bytes(buffer, buffer + n), Bytes({0x02, 0x7F, 0x41, 0x30, 0x7E}));
        }
        if (c.type == 114)
        {
            EXPECT_EQ(got[0][got[0].size() - 2], 5);
            EXPECT_EQ(got[0][0], 'Q');
        }
    }
}

TEST(TriggerFrameTestCommunicationBase, FaultInjection)
{
    TriggerFrameTestCommunicationBase ecu;
    ecu.setFaults(2, 0);
    const Bytes realtime = request(TriggerFrameEx::READ_REALTIME_REQUEST);
    std::vector<int> lengths;
    for (int i = 0; i < 6; ++i)
    {
        ecu.SendString(realtime.data(), static_cast<unsigned>(realtime.size()));
        unsigned char buffer[512];
        lengths.push_back(ecu.Read(buffer, sizeof buffer));
    }
    EXPECT_EQ(lengths[0], 4);
    EXPECT_EQ(lengths[1], 4);
    EXPECT_GT(lengths[2], 70);
    EXPECT_EQ(lengths[3], 4);
}

TEST(MulticastManager, AnswersFromTheCache)
{
    MulticastManager relay;
    ASSERT_TRUE(relay.listen(0));
    relay.stopSendingEcuDetailsAndPages();
    RelayPeer peer(relay.getListenPort());
    ASSERT_TRUE(peer.connected());

    const Bytes realtime = request(TriggerFrameEx::READ_REALTIME_REQUEST);
    peer.send(realtime);
    EXPECT_TRUE(peer.receive(100).empty());

    auto first = answer(TriggerFrameEx::READ_REALTIME_RESPONSE, {1, 2, 3});
    auto second = answer(TriggerFrameEx::READ_REALTIME_RESPONSE, {4, 5, 6});
    relay.add(first, -1);
    peer.send(realtime);
    EXPECT_EQ(peer.expect(wire(*first).size()), wire(*first));
    relay.add(second, -1);
    peer.send(realtime);
    EXPECT_EQ(peer.expect(wire(*second).size()), wire(*second));

    auto details = answer(TriggerFrameEx::READ_ECU_DETAILS_RESPONSE, {'x', 3});
    auto newer = answer(TriggerFrameEx::READ_ECU_DETAILS_RESPONSE, {'y', 3});
    relay.add(details, 99);
    relay.add(newer, 0);
    relay.add(answer(TriggerFrameEx::READ_ECU_DETAILS_RESPONSE, {}), 0); // no key byte: not cached
    peer.send(request(TriggerFrameEx::READ_ECU_DETAILS_REQUEST, 3));
    EXPECT_EQ(peer.expect(wire(*newer).size()), wire(*newer));

    auto page = answer(TriggerFrameEx::SRAM_READ_RESPONSE, {9, 9});
    relay.add(page, 5);
    const unsigned char sramBody[] = {0xFF, 0x05}; // body FF 05 F4
    const Bytes sram = wire(TriggerFrameEx(TriggerFrameEx::SRAM_READ_REQUEST, sramBody, 2));
    // A request split over two reads is answered once, after its end.
    peer.send(Bytes(sram.begin(), sram.begin() + 2));
    EXPECT_TRUE(peer.receive(60).empty());
    peer.send(Bytes(sram.begin() + 2, sram.end()));
    EXPECT_EQ(peer.expect(wire(*page).size()), wire(*page));

    peer.send(request(TriggerFrameEx::EEPROM_WRITE_REQUEST, 1));
    EXPECT_TRUE(peer.receive(60).empty());
    Bytes broken = realtime;
    broken[0] ^= 0x01;
    peer.send(broken);
    EXPECT_EQ(peer.expect(5), Bytes({0x02, 0x7F, 0x41, 0x30, 0x7E}));
}

TEST(MulticastManager, PeersAreGatedAndCapped)
{
    MulticastManager relay;
    ASSERT_TRUE(relay.listen(0));
    relay.stopSendingEcuDetailsAndPages();
    RelayPeer early(relay.getListenPort());
    ASSERT_TRUE(runEventLoopUntil([&] { return relay.getPeerCount() == 1; }, 20000));
    relay.startSendingEcuDetailsAndPages();

    bool closed = false;
    RelayPeer refused(relay.getListenPort());
    refused.expect(SIZE_MAX, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(relay.getPeerCount(), 1); // the early peer stays

    relay.stopSendingEcuDetailsAndPages();
    std::vector<std::unique_ptr<RelayPeer>> many;
    for (size_t i = 0; i < MulticastManager::MaxPeers + 2; ++i)
    {
        many.push_back(std::make_unique<RelayPeer>(relay.getListenPort()));
        // Each peer is taken before the next one comes; the early peer is still connected. One past the
        // cap is waited for until the relay has hung up on it: the count alone, already at the cap, would
        // be read before the event loop had taken the connection at all.
        if (i + 2 <= MulticastManager::MaxPeers)
        {
            const int expected = static_cast<int>(i + 2);
            EXPECT_TRUE(runEventLoopUntil([&] { return relay.getPeerCount() == expected; }, 20000));
            continue;
        }
        bool hungUp = false;
        many.back()->expect(SIZE_MAX, &hungUp);
        EXPECT_TRUE(hungUp) << "peer " << i + 2 << " was taken past the cap";
        EXPECT_EQ(relay.getPeerCount(), static_cast<int>(MulticastManager::MaxPeers));
    }

    // Each connection has its own reader: interleaved halves of two requests do not mix.
    relay.add(answer(TriggerFrameEx::READ_REALTIME_RESPONSE, {7}), -1);
    const Bytes realtime = request(TriggerFrameEx::READ_REALTIME_REQUEST);
    many[0]->send(Bytes(realtime.begin(), realtime.begin() + 2));
    many[1]->send(Bytes(realtime.begin(), realtime.begin() + 1));
    runEventLoopFor(30);
    many[0]->send(Bytes(realtime.begin() + 2, realtime.end()));
    many[1]->send(Bytes(realtime.begin() + 1, realtime.end()));
    EXPECT_FALSE(many[0]->expect(1).empty());
    EXPECT_FALSE(many[1]->expect(1).empty());
}

TEST(MulticastManager, ListensOnLoopbackUnlessAnAddressIsGiven)
{
    MulticastManager relay;
    ASSERT_TRUE(relay.listen(0));
    EXPECT_TRUE(RelayPeer(relay.getListenPort()).connected());
    EXPECT_FALSE(relay.listen(0, "not-an-address"));
    EXPECT_EQ(relay.getListenPort(), 0);
    EXPECT_TRUE(relay.listen(0, "0.0.0.0"));
}

// The listen address is the user's: the loopback unless the preferences name another, and an address the
// relay cannot listen on is told with what to change.
TEST(MulticastManager, ListensOnTheAddressThePreferencesName)
{
    const SettingsFolder settings;
    ASSERT_TRUE(settings.ready);
    struct Case
    {
        const char* name;
        const char* stored; ///< the listen address stored; null: none
        std::vector<const char*> reached;
        std::vector<const char*> refused;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, {"127.0.0.1"}, {"127.0.0.2"}},
        {"a blank address", " ", {"127.0.0.1"}, {"127.0.0.2"}},
        {"another loopback address", "127.0.0.2", {"127.0.0.2"}, {"127.0.0.1"}},
        {"blanks around it", " 127.0.0.3 ", {"127.0.0.3"}, {"127.0.0.1"}},
        {"every address of this computer", "0.0.0.0", {"127.0.0.1", "127.0.0.2"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QDPreferences::Scope store;
        QDPreferences::SetValue("/web/multicast_enabled", true);
        const long port = freePort();
        ASSERT_NE(port, 0);
        QDPreferences::SetValue("/web/multicast_port", port);
        if (c.stored)
            QDPreferences::SetValue("/web/multicast_listen_address", wxString(c.stored));
        MulticastManager relay;
        wxString why;
        ASSERT_TRUE(relay.startFromPreferences(why)) << why;
        ASSERT_EQ(relay.getListenPort(), port);
        for (const char* host : c.reached)
            EXPECT_TRUE(RelayPeer(relay.getListenPort(), host).connected()) << host;
        for (const char* host : c.refused)
            EXPECT_FALSE(RelayPeer(relay.getListenPort(), host).connected()) << host;
    }

    MulticastManager holder;
    ASSERT_TRUE(holder.listen(0, "127.0.0.4"));
    const wxString taken = wxString::Format("%d", holder.getListenPort());
    struct Bad
    {
        const char* name;
        const char* address;
        long port; ///< 0: any free one
        std::vector<wxString> told;
    };
    const Bad bad[] = {
        {"no address", "localhost-ish", 0, {"\"localhost-ish\" is not an IP address", "\"Listen address\""}},
        {"a host name", "localhost", 0, {"\"localhost\" is not an IP address"}},
        {"a port another socket holds",
         "127.0.0.4",
         holder.getListenPort(),
         {"127.0.0.4 port " + taken + " cannot be listened on: Address already in use",
          "\"Listen address\""}},
    };
    for (const Bad& c : bad)
    {
        SCOPED_TRACE(c.name);
        QDPreferences::Scope store;
        QDPreferences::SetValue("/web/multicast_enabled", true);
        QDPreferences::SetValue("/web/multicast_port", c.port ? c.port : freePort());
        QDPreferences::SetValue("/web/multicast_listen_address", wxString(c.address));
        MulticastManager relay;
        wxString why;
        EXPECT_FALSE(relay.startFromPreferences(why));
        EXPECT_EQ(relay.getListenPort(), 0);
        EXPECT_TRUE(why.StartsWith("The trigger-frame relay does not listen for peers: ")) << why;
        for (const wxString& part : c.told)
            EXPECT_TRUE(why.Contains(part)) << why;
    }
}

// A relay port the settings give outside 1 to 65535 is refused with the setting's name and value, and the
// relay neither listens nor connects anywhere: a port cut down to 16 bits would be another one (70000 is
// 4464, 65536 and 0 a port the system picks, -1 is 65535).
TEST(MulticastManager, APortOutsideOneTo65535IsRefusedWithItsSettingAndValue)
{
    const SettingsFolder settings;
    ASSERT_TRUE(settings.ready);
    const char* const ports[] = {"70000", "65536", "0", "-1", "-65535", "4294967296", "99999999999", "12ab"};
    for (const long mode : {0L, 1L})
        for (const char* port : ports)
        {
            SCOPED_TRACE(std::string(mode ? "connecting out, port " : "listening, port ") + port);
            QDPreferences::Scope store;
            QDPreferences::SetValue("/web/multicast_enabled", true);
            QDPreferences::SetValue("/web/multicast_mode", mode);
            QDPreferences::SetValue("/web/multicast_host", wxString("127.0.0.1"));
            QDPreferences::SetValue("/web/multicast_port", wxString(port));
            MulticastManager relay;
            wxString why;
            EXPECT_FALSE(relay.startFromPreferences(why));
            EXPECT_EQ(relay.getListenPort(), 0);
            EXPECT_EQ(relay.getPeerCount(), 0);
            EXPECT_EQ(why, "The trigger-frame relay is not started: multicast_port=" + wxString(port) +
                               " in qdsettings.ini is not a port from 1 to 65535. Change \"Relay port\" in "
                               "Preferences > Network.");
        }
    // The ends of the range are ports: the relay connects out to them.
    for (const long port : {1L, 65535L})
    {
        SCOPED_TRACE(port);
        QDPreferences::Scope store;
        QDPreferences::SetValue("/web/multicast_enabled", true);
        QDPreferences::SetValue("/web/multicast_mode", 1L);
        QDPreferences::SetValue("/web/multicast_host", wxString("127.0.0.1"));
        QDPreferences::SetValue("/web/multicast_port", port);
        MulticastManager relay;
        wxString why;
        EXPECT_TRUE(relay.startFromPreferences(why)) << why;
    }
}

TEST(MulticastManager, ClientModeAnswersOnItsConnection)
{
    SimTcpServer peer;
    MulticastManager relay;
    relay.add(answer(TriggerFrameEx::READ_REALTIME_RESPONSE, {1}), -1);
    ASSERT_TRUE(relay.connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    peer.send(request(TriggerFrameEx::READ_REALTIME_REQUEST));
    const Bytes expected = wire(*answer(TriggerFrameEx::READ_REALTIME_RESPONSE, {1}));
    Bytes got;
    // The relay answers from the event loop; it runs until the whole answer is in.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            const Bytes more = peer.receive(expected.size() - got.size(), 10);
            got.insert(got.end(), more.begin(), more.end());
            return got.size() >= expected.size();
        },
        20000));
    EXPECT_EQ(got, expected);
}
