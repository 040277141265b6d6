// The serial transports on a pseudo-terminal: line settings, exclusive use, reads and their time-outs,
// writes, a vanished device, a write the link's end cut (never finished on the device opened next), the
// settings object, the serial-number record and the second transport's rate rules.
#include "comm/link/SerialNumber.h"
#include "comm/link/SerialPortHandlerCTB.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/QuorException.h"
#include "config/SerialConfig.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimNmeaGps.h"
#include "tests/support/SimPty.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int openCode(CommunicationBase& port)
{
    try
    {
        port.open();
        return 0;
    }
    catch (const SerialException& e)
    {
        return e.getCode();
    }
}

SerialConfig configFor(const SimPty& pty, long rate = 19200)
{
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(rate);
    return config;
}

/// The bytes the port sent that wait on the device side of `pty`.
int waitingOnDevice(const SimPty& pty)
{
    int waiting = 0;
    return ioctl(pty.masterFd(), FIONREAD, &waiting) == 0 ? waiting : -1;
}

long elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

} // namespace

TEST(SerialConfig, NarrowNames)
{
    const std::vector<std::pair<const char*, const char*>> cases = {{"COM1", "com1"},
                                                                    {"COM9", "com9"},
                                                                    {"COM10", "\\\\.\\com10"},
                                                                    {"COM25", "\\\\.\\com25"},
                                                                    {"COM256", "\\\\.\\com256"},
                                                                    {"\\\\.\\COM12", "\\\\.\\com12"},
                                                                    {"/dev/ttyUSB0", "/dev/ttyUSB0"}};
    for (const auto& c : cases)
    {
        SerialConfig config;
        EXPECT_EQ(config.getPortNameC(), nullptr);
        config.setPortName(c.first);
        EXPECT_STREQ(config.getPortNameC(), c.second) << c.first;
        EXPECT_EQ(config.getPortName(), c.first);
    }
    auto source = std::make_unique<SerialConfig>();
    source->setPortName("Com5");
    source->setBaudRate(57600);
    source->enabled = true;
    SerialConfig copy(*source);
    source.reset();
    EXPECT_STREQ(copy.getPortNameC(), "com5");
    EXPECT_EQ(copy.getPortName(), "Com5");
    EXPECT_EQ(copy.getBaudRateStr(), "57600");
    EXPECT_TRUE(copy.enabled);
}

TEST(SerialPort, LineSettingsAreApplied)
{
    struct Case
    {
        unsigned char bits;
        char parity;
        unsigned char stop;
        long rate;
        speed_t speed;
    };
    for (const Case& c :
         {Case{8, 'N', 1, 19200, B19200}, Case{7, 'E', 2, 57600, B57600}, Case{8, 'O', 1, 115200, B115200}})
    {
        // What the port asks the driver for.
        termios wanted = {};
        wanted.c_lflag = ICANON | ECHO;
        wanted.c_iflag = IXON;
        wanted.c_cflag = CRTSCTS | HUPCL;
        makeRawLineSettings(wanted, c.bits, c.parity, c.stop);
        EXPECT_EQ(wanted.c_cflag & CSIZE, c.bits == 7 ? tcflag_t(CS7) : tcflag_t(CS8));
        EXPECT_EQ((wanted.c_cflag & PARENB) != 0, c.parity != 'N');
        EXPECT_EQ((wanted.c_cflag & PARODD) != 0, c.parity == 'O');
        EXPECT_EQ((wanted.c_cflag & CSTOPB) != 0, c.stop == 2);
        EXPECT_EQ(wanted.c_cflag & (CRTSCTS | HUPCL), 0u);
        EXPECT_EQ(wanted.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(wanted.c_iflag & IXON, 0u);
        EXPECT_EQ(wanted.c_cc[VMIN], 0);

        // What a pty keeps of it (it always runs 8 bits without parity).
        SimPty pty;
        ASSERT_TRUE(pty.ok());
        SerialConfig config = configFor(pty, c.rate);
        SerialPortHandlerSFile port(&config);
        port.setDataBits(c.bits);
        port.setParity(c.parity);
        port.setStopBits(c.stop);
        ASSERT_EQ(openCode(port), 0);
        termios settings;
        ASSERT_EQ(tcgetattr(pty.masterFd(), &settings), 0);
        EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.stop == 2);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(cfgetospeed(&settings), c.speed);
        EXPECT_EQ(port.getBaudRate(), c.rate);
    }
}

TEST(SerialPort, TwinUsesEightNoneOneAndRatesWithoutConstant)
{
    SimPty pty;
    SerialConfig config = configFor(pty, 250000);
    SerialPortHandler port(&config);
    port.setStopBits(2);
    ASSERT_EQ(openCode(port), 0);
    termios settings;
    ASSERT_EQ(tcgetattr(pty.masterFd(), &settings), 0);
    EXPECT_EQ(settings.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(port.getBaudRate(), 250000);
    EXPECT_EQ(port.getPortName(), wxString(pty.slavePath()));
}

TEST(SerialPort, ExclusiveUse)
{
    SimPty pty;
    SerialConfig config = configFor(pty);
    SerialPortHandlerSFile first(&config);
    SerialPortHandlerSFile second(&config);
    ASSERT_EQ(openCode(first), 0);
    EXPECT_EQ(openCode(second), SP_CANNOT_OPEN);
    EXPECT_EQ(openCode(second), SP_CANNOT_OPEN);
    first.close();
    EXPECT_EQ(openCode(second), 0);
}

TEST(SerialPort, OpenFailuresAreReported)
{
    RecordingLogger logger;
    for (const char* name : {"/dev/quor-no-such-port", "COM3", "", "\\\\.\\COM12"})
    {
        SerialConfig config;
        config.setPortName(name);
        config.setBaudRate(19200);
        SerialPortHandlerSFile port(&config);
        port.registerCommLogger(&logger);
        EXPECT_EQ(openCode(port), SP_CANNOT_OPEN) << name;
        EXPECT_FALSE(port.IsOpen());
        unsigned char buffer[4];
        EXPECT_THROW(port.Read(buffer, 4), SerialException);
        port.unregisterCommLogger(&logger);
    }
    ASSERT_GE(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[0], "[INFO] Opening port /dev/quor-no-such-port");
    EXPECT_EQ(logger.lines[1], "[ERR] Cannot open port");
}

TEST(SerialPort, ReadsWritesAndCounts)
{
    SimPty pty;
    SerialConfig config = configFor(pty);
    SerialPortHandlerSFile port(&config);
    RecordingLogger logger;
    port.registerCommLogger(&logger);
    unsigned char buffer[64];
    EXPECT_EQ(port.Read(buffer, 16), 0); // opens the port
    ASSERT_FALSE(logger.blocks.empty());
    EXPECT_EQ(logger.blocks.back().second.size(), 0u); // an empty read is still handed on

    const Bytes request = {0x51, 0xFF, 0x00, 0x7E};
    EXPECT_EQ(port.SendString(request.data(), 4), 4);
    EXPECT_EQ(pty.read(4), request);
    EXPECT_EQ(port.getOutgoingBytes(), 4);

    pty.write({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(port.ReadString(buffer, 10), 10);
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(port.getIncomingBytes(), 10);

    port.close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Read(buffer, 16), 0); // a read reopens a closed port
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.getIncomingBytes(), 0);
    const std::vector<wxString> expected = {"[INFO] Opening port " + wxString(pty.slavePath()),
                                            "[INFO] Port open", "[INFO] Port closed"};
    EXPECT_EQ(std::vector<wxString>(logger.lines.begin(), logger.lines.begin() + 3), expected);
    port.unregisterCommLogger(&logger);
}

TEST(SerialPort, ReadStringWaitsByTheRateRule)
{
    SimPty pty;
    SerialConfig config = configFor(pty, 9600);
    SerialPortHandlerSFile port(&config);
    ASSERT_EQ(openCode(port), 0);
    EXPECT_EQ(port.getTimeOut(4), 17); // 4 × 1.25 + 12.5, truncated
    port.setBaudRate(1200);
    EXPECT_EQ(port.getTimeOut(10), 200);

    unsigned char buffer[16];
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadString(buffer, 10), 0);
    EXPECT_GE(elapsedMs(started), 199);
    EXPECT_LT(elapsedMs(started), 3000);

    // Bytes that come while ReadString waits are taken.
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.write({0x11, 0x22});
    });
    EXPECT_EQ(port.ReadString(buffer, 2), 2);
    device.join();

    port.setBaudRate(115200);
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadString(buffer, 10, 5), 0);
    EXPECT_GE(elapsedMs(started), 5);
}

TEST(SerialPort, BaudRateStoredWhileClosedAndAppliedAtOpen)
{
    SimPty pty;
    SerialConfig config = configFor(pty, 19200);
    SerialPortHandlerSFile port(&config);
    port.setBaudRate(57600);
    EXPECT_EQ(port.getBaudRate(), 57600);
    port.setBaudRate(0);
    EXPECT_EQ(port.getBaudRate(), 57600);
    ASSERT_EQ(openCode(port), 0);
    termios settings;
    tcgetattr(pty.masterFd(), &settings);
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B57600));
    port.setBaudRate(38400);
    tcgetattr(pty.masterFd(), &settings);
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B38400));
}

TEST(SerialPort, VanishedDeviceIsReportedNotHidden)
{
    SimPty pty;
    SerialConfig config = configFor(pty);
    SerialPortHandlerSFile port(&config);
    RecordingLogger logger;
    port.registerCommLogger(&logger);
    ASSERT_EQ(openCode(port), 0);
    pty.closeMaster();
    unsigned char buffer[16];
    EXPECT_LT(port.Read(buffer, 16), 0);
    EXPECT_LT(port.ReadString(buffer, 4), 0);
    // Counted attempts give up on a device that has gone instead of reporting it as a silent one.
    EXPECT_LT(port.ReadString(buffer, 4, 3), 0);
    const unsigned char data[] = {1, 2, 3};
    try
    {
        port.SendString(data, 3);
        ADD_FAILURE() << "a write to a vanished device succeeded";
    }
    catch (const SerialException& e)
    {
        EXPECT_EQ(e.getCode(), SP_WRITE_ERROR);
    }
    EXPECT_EQ(port.getOutgoingBytes(), 0);
    EXPECT_NE(std::find(logger.lines.begin(), logger.lines.end(), "[ERR] Write failed"), logger.lines.end());
    port.unregisterCommLogger(&logger);
}

// The tests run side by side, each with its own pseudo-terminals. A line pulled from under the program
// leaves its name with the program, which tries it again until the cable is back: the name must not open
// the next test's device meanwhile, as another pty handed the freed number would.
TEST(SerialPort, APulledLinesNameOpensNoOtherDeviceWhileItsSimulatorLives)
{
    SimPty pty;
    SimK7Ecu ecu;
    ASSERT_TRUE(ecu.startPty());
    SimNmeaGps gps;
    ASSERT_TRUE(gps.start());
    const struct
    {
        const char* device;
        std::string path;
        std::function<void()> pull;
    } rows[] = {
        {"a plain line", pty.slavePath(), [&] { pty.closeMaster(); }},
        {"the ECU", ecu.slavePath(), [&] { ecu.pullCable(); }},
        {"the GPS receiver", gps.slavePath(), [&] { gps.pullCable(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.device);
        row.pull();
        // The ECU's serving thread closes its end on its next pass.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::access(row.path.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_NE(::access(row.path.c_str(), F_OK), 0) << "the pulled line is still there";
        // The devices the next tests make.
        std::vector<int> made;
        for (int i = 0; i < 8; ++i)
        {
            int master = -1, slave = -1;
            char name[128] = {};
            ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
            made.push_back(master);
            made.push_back(slave);
            EXPECT_NE(name, row.path);
        }
        SerialConfig config;
        config.setPortName(row.path);
        config.setBaudRate(19200);
        SerialPortHandlerSFile port(&config);
        EXPECT_EQ(openCode(port), SP_CANNOT_OPEN);
        for (int end : made)
            ::close(end);
    }
    ecu.stop();
    gps.stop();
}

// The link ends while a request waits for the driver (the device side took no more), as the worker ends it
// (its unsent output dropped, the port closed), and the adapter comes back under another name: nothing of
// that request goes out on the new device, and the first bytes there are the first request made for it, the
// detection probe.
TEST(SerialPort, ARequestTheLinksEndCutIsNotFinishedOnTheDeviceOpenedNext)
{
    SimPty before, after;
    SerialConfig config = configFor(before, 115200);
    SerialPortHandlerSFile port(&config);
    ASSERT_EQ(openCode(port), 0);
    const Bytes request(1 << 20, 0x2D);
    std::promise<int> sending;
    std::future<int> sent = sending.get_future();
    std::thread writer([&] {
        try
        {
            port.SendString(request.data(), static_cast<unsigned>(request.size()));
            sending.set_value(0);
        }
        catch (const SerialException& e)
        {
            sending.set_value(e.getCode());
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitingOnDevice(before) <= 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(waitingOnDevice(before), 0) << "the request never reached the device side";
    port.dropOutput();
    port.close();
    config.setPortName(after.slavePath());
    const int reopened = openCode(port);
    const bool ended = sent.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    writer.join();
    ASSERT_EQ(reopened, 0);
    ASSERT_TRUE(ended) << "the cut request's write did not end";
    EXPECT_EQ(sent.get(), SP_WRITE_ERROR) << "the cut request was reported as sent";

    const int leftOver = waitingOnDevice(after);
    EXPECT_EQ(leftOver, 0) << "the cut request went on on the new device";
    // A line filled by the cut request would take no probe.
    if (leftOver > 0)
        after.read(static_cast<size_t>(leftOver), 100);
    const Bytes probe = {0x53, 0x6D, 0x78, 0x63, 0x2E, 0xFF, 0x7E};
    port.SendString(probe.data(), static_cast<unsigned>(probe.size()));
    EXPECT_EQ(after.read(probe.size()), probe) << "the new device got something in front of the probe";
    EXPECT_EQ(waitingOnDevice(after), 0) << "the new device got more than the probe";
}

/// A serial transport that tells how many bytes its driver holds, so a test waits for them to arrive.
class DrainProbedPort : public SerialPortHandlerSFile
{
public:
    using SerialPortHandlerSFile::SerialPortHandlerSFile;
    /// Waits, with a generous bound, until the driver holds `count` bytes.
    bool waitForWaiting(unsigned count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_file.BytesInComm() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_file.BytesInComm() >= count;
    }
};

TEST(SerialPort, ClearDiscardsWaitingBytesAndDrainHelpers)
{
    SimPty pty;
    SerialConfig config = configFor(pty, 115200);
    DrainProbedPort port(&config);
    ASSERT_EQ(openCode(port), 0);
    EXPECT_EQ(port.clearSerialBufferCircle(8, 64), 0);
    pty.write(Bytes(20, 0x55));
    ASSERT_TRUE(port.waitForWaiting(20));
    EXPECT_EQ(port.clearSerialBufferCircle(8, 64), 20);
    pty.write(Bytes(30, 0x55));
    ASSERT_TRUE(port.waitForWaiting(30));
    EXPECT_EQ(port.clear(), 1);
    unsigned char buffer[32];
    EXPECT_EQ(port.Read(buffer, 32), 0);
    pty.write(Bytes(8 * 3, 0x55));
    ASSERT_TRUE(port.waitForWaiting(8 * 3));
    EXPECT_EQ(port.clearSerialBufferCircle(8, 3), -1);
}

TEST(SerialPortHandlerCTB, RatesTimingAndDrain)
{
    SimPty pty;
    SerialConfig config = configFor(pty, 2400);
    SerialPortHandlerCTB port(&config);
    EXPECT_EQ(port.getBaudRate(), 19200);
    for (auto c :
         std::vector<std::pair<int, int>>{{14400, 19200}, {4800, 4800}, {115200, 115200}, {0, 19200}})
    {
        port.setBaudRate(c.first);
        EXPECT_EQ(port.getBaudRate(), c.second);
    }
    port.setBaudRate(9600);
    EXPECT_EQ(port.getTimeOut(4), 17);
    port.setBaudRate(14400);
    EXPECT_EQ(port.getTimeOut(8), 11); // 8 × 0.625 + 6.25
    EXPECT_EQ(port.clear(), 0);        // a silent port
    EXPECT_TRUE(port.IsOpen());
    pty.write({9, 8, 7});
    unsigned char buffer[4];
    EXPECT_EQ(port.ReadString(buffer, 3), 3);
    RecordingLogger logger;
    port.registerCommLogger(&logger);
    port.SendString(buffer, 3);
    EXPECT_TRUE(logger.blocks.empty());
    EXPECT_TRUE(logger.lines.empty());
    port.unregisterCommLogger(&logger);
}

TEST(SerialNumber, RecordLayout)
{
    const unsigned char good[] = {0x72, 0x30, 0x2E, 0x30, 0, 0, 0, 0, 0x01, 0x01, 0x02, 0x05};
    auto make = [](const unsigned char* bytes, size_t changeAt, unsigned char value) {
        auto* record = new unsigned char[SerialNumber::Size];
        std::memcpy(record, bytes, SerialNumber::Size);
        if (changeAt < SerialNumber::Size)
            record[changeAt] = value;
        return SerialNumber(record);
    };
    const SerialNumber number = make(good, SerialNumber::Size, 0);
    EXPECT_TRUE(number.isOk());
    EXPECT_EQ(number.getserialNumber(), 261);
    EXPECT_EQ(number.getSerialNumberStr(), "261");
    EXPECT_EQ(number.getserialNumberHex(), " 72 30 2E 30 00 00 00 00 01 01 02 05");
    EXPECT_FALSE(make(good, 9, 0xFF).isOk());
    EXPECT_FALSE(make(good, 3, 0x31).isOk());
    EXPECT_FALSE(make(good, 5, 0x01).isOk());
    EXPECT_FALSE(SerialNumber(nullptr).isOk());
    EXPECT_FALSE(SerialNumber(wxString("r0.0")).isOk());
}

// The link tries a port that is gone about once a second, each try through a transport made afresh: the
// program log is told once why it cannot be opened, again when the reason changes or after it opened again,
// and that it opened again; not once a try.
TEST(SerialPort, AGonePortIsToldInTheLogOnceAndAgainOnlyWhenThatChanges)
{
    TempDir dir;
    SimPty pty;
    const wxString path = dir.file("ecu");
    LogCapture capture;
    auto tries = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            SerialConfig config;
            config.setPortName(path);
            config.setBaudRate(19200);
            SerialPortHandlerSFile port(&config);
            openCode(port);
        }
    };
    tries(5); // gone
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    tries(3); // a folder where the port was: another reason
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    ASSERT_EQ(::symlink(pty.slavePath().c_str(), path.c_str()), 0);
    tries(2); // back
    ASSERT_EQ(::unlink(path.c_str()), 0);
    tries(4); // gone again
    EXPECT_EQ(SerialPortTransport::failedOpens("SerialPortHandlerSFile", path), 4u);

    std::vector<std::string> told;
    for (const std::string& line : capture.lines())
        if (line.find(path.ToStdString()) != std::string::npos)
            told.push_back(line.substr(line.find("SerialPortHandlerSFile: ")));
    const std::string name = path.ToStdString();
    const std::vector<std::string> expected = {
        "SerialPortHandlerSFile: cannot open " + name + ": " + std::strerror(ENOENT) +
            " (told again when that changes)",
        "SerialPortHandlerSFile: cannot open " + name + ": " + std::strerror(EISDIR) +
            " (told again when that changes)",
        "SerialPortHandlerSFile: " + name + " opens again (8 tries failed)",
        "SerialPortHandlerSFile: cannot open " + name + ": " + std::strerror(ENOENT) +
            " (told again when that changes)",
    };
    EXPECT_EQ(told, expected) << capture.text();
}
