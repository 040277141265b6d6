// The device clients against scripted and simulated devices, with a fake worker and a fake clock:
// detection, port scans, identity, the communication lock, mode and baud-rate switches.
#include "comm/device/DeviceDetector.h"
#include "comm/device/DeviceLinkConstants.h"
#include "comm/device/FirmwareFetchers.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/PasswordHelper.h"
#include "comm/device/PortScanner.h"
#include "common/DirHelper.h"
#include "config/CommunicationConfig.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/comm_device/DeviceLinkTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
const Bytes ProbeBytes = {0x53, 0x6D, 0x78, 0x63, 0x2E, 0xFF, 0x7E};

/// A device that answers the probe with `answer` and ignores everything else.
ScriptedWorker::Device answerProbe(const Bytes& answer)
{
    return [answer](const Bytes& written) { return written == ProbeBytes ? answer : Bytes(); };
}

Bytes frameOf(const Bytes& body, bool goodCrc)
{
    Bytes raw(body);
    unsigned short crc = SimK7Ecu::crc16(body, body.size());
    if (!goodCrc)
        crc ^= 0x0F0F;
    raw.push_back(static_cast<unsigned char>(crc & 0xFF));
    raw.push_back(static_cast<unsigned char>(crc >> 8));
    Bytes out;
    for (unsigned char b : raw)
    {
        if (b == 0x7D || b == 0x7E)
        {
            out.push_back(0x7D);
            out.push_back(b ^ 0x20);
        }
        else
            out.push_back(b);
    }
    out.push_back(0x7E);
    return out;
}

Bytes aimRecord(unsigned char channel, unsigned short value)
{
    Bytes r = {channel, 0xA3, static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value & 0xFF)};
    r.push_back(static_cast<unsigned char>(r[0] + r[1] + r[2] + r[3]));
    return r;
}
} // namespace

TEST(DeviceDetector, SendsTheProbeAndMatchesEveryBanner)
{
    struct Case
    {
        const char* answer;
        ECUInfo::Device device;
        ECUInfo::EcuMode mode;
    } cases[] = {
        {"QUOR Tarvel k7 v1.1.90\r\n", ECUInfo::DEVICE_K7, ECUInfo::MODE_MEGATUNE},
        {"GPSQUOR Tarvel k7", ECUInfo::DEVICE_K7, ECUInfo::MODE_GPS},
        {"xx Yes, menu and comm worx", ECUInfo::DEVICE_K7, ECUInfo::MODE_MAN},
        {"AVREFI1", ECUInfo::DEVICE_K7, ECUInfo::MODE_BOOT},
        {"AVR3", ECUInfo::DEVICE_K7, ECUInfo::MODE_BOOT},
        {"QUOR Zelta WBO2 v1.5", ECUInfo::DEVICE_ZELTA, ECUInfo::MODE_MEGATUNE},
        {"MenuPingx", ECUInfo::DEVICE_ZELTA, ECUInfo::MODE_MAN},
        {"AVR2", ECUInfo::DEVICE_ZELTA, ECUInfo::MODE_BOOT},
    };
    for (const Case& c : cases)
    {
        FakeClock clock;
        RecordingListener listener;
        DeviceDetector detector(&listener, wxVariantHash());
        ScriptedWorker worker(detector, answerProbe(bytesOf(c.answer)), &clock);
        ASSERT_TRUE(worker.run()) << c.answer;
        ASSERT_EQ(worker.writes().size(), 1u);
        EXPECT_EQ(worker.writes()[0], ProbeBytes);
        EXPECT_EQ(listener.last(), "found") << c.answer;
        EXPECT_EQ(listener.device, c.device) << c.answer;
        EXPECT_EQ(listener.mode, c.mode) << c.answer;
    }
}

TEST(DeviceDetector, DrainsAfterABannerOnlyNotAfterTheErrorFrame)
{
    FakeClock clock;
    RecordingListener banner;
    DeviceDetector k7(&banner, wxVariantHash());
    ScriptedWorker w1(k7, answerProbe(bytesOf("AVR3")), &clock);
    ASSERT_TRUE(w1.run());
    // One pass for the probe and its 4 answer bytes, then 16 drain calls.
    EXPECT_EQ(w1.passes(), 1 + 16);

    RecordingListener tf;
    DeviceDetector inFrames(&tf, wxVariantHash());
    ScriptedWorker w2(inFrames, answerProbe(frameOf({2, 127}, true)), &clock);
    ASSERT_TRUE(w2.run());
    EXPECT_EQ(w2.passes(), 1);
    EXPECT_EQ(tf.mode, ECUInfo::MODE_TRIGGER_FRAME);
}

TEST(DeviceDetector, DamagedFramesAndSilenceEndAsNotFound)
{
    FakeClock clock;
    RecordingListener damaged;
    DeviceDetector detector(&damaged, wxVariantHash());
    ScriptedWorker worker(detector, answerProbe(frameOf({2, 127}, false)), &clock);
    ASSERT_TRUE(worker.run());
    EXPECT_EQ(worker.writes().size(), 4u);
    EXPECT_EQ(damaged.last(), "notFound");

    RecordingListener silent;
    DeviceDetector quiet(&silent, wxVariantHash());
    quiet.m_timeout = 100;
    ScriptedWorker idle(quiet, nullptr, &clock);
    const int64_t start = clock.now();
    ASSERT_TRUE(idle.run());
    EXPECT_EQ(silent.last(), "notFound");
    EXPECT_GE(clock.now() - start, 356);
}

TEST(DeviceDetector, ListensForAnAimDashBeforeProbing)
{
    for (int records : {5, 6})
    {
        FakeClock clock;
        RecordingListener listener;
        wxVariantHash options;
        options["checkAIM"] = 1L;
        DeviceDetector detector(&listener, options);
        ScriptedWorker worker(detector, nullptr, &clock);
        Bytes stream;
        for (int i = 0; i < records; ++i)
        {
            const Bytes r = aimRecord(static_cast<unsigned char>(i + 1), 1000);
            stream.insert(stream.end(), r.begin(), r.end());
        }
        stream.resize(300, 0x11);
        worker.inject(stream);
        ASSERT_TRUE(worker.run());
        EXPECT_TRUE(worker.writes().empty());
        EXPECT_EQ(listener.last(), records == 6 ? "aim" : "notFound");
    }
}

TEST(PortScanner, TriesThePreferredRateBeforeEveryOther)
{
    using Rates = std::vector<int>;
    EXPECT_EQ(PortScanner::buildRateList({9600, 19200, 38400}, 19200),
              (Rates{19200, 9600, 19200, 19200, 38400}));
    EXPECT_EQ(PortScanner::buildRateList({9600, 19200, 38400}, 38400),
              (Rates{38400, 9600, 38400, 19200, 38400}));
    EXPECT_EQ(PortScanner::buildRateList({19200}, 19200), (Rates{19200}));
    EXPECT_EQ(PortScanner::buildRateList({9600, 19200}, 0), (Rates{9600, 19200}));
}

TEST(PortScanner, FindsTheDeviceAtItsRateAndGivesUpAfterTwoTriesPerRate)
{
    FakeClock clock;
    RatePort port(9600);
    RecordingListener found;
    PortScanner scanner(&found, &port, {9600, 19200, 57600}, nullptr, 19200);
    ScriptedWorker worker(
        scanner,
        [&port](const Bytes& w) {
            return w == ProbeBytes && port.m_rate == 57600 ? bytesOf("QUOR Tarvel k7") : Bytes();
        },
        &clock);
    ASSERT_TRUE(worker.run());
    EXPECT_EQ(found.last(), "scanFound");
    EXPECT_EQ(found.rate, 57600u);
    // 19200, 9600, 19200, 19200 (twice each) before 57600 answered at its first try.
    EXPECT_EQ(worker.writes().size(), 9u);

    RecordingListener silent;
    PortScanner quiet(&silent, &port, {9600, 19200}, nullptr, 0);
    ScriptedWorker idle(quiet, nullptr, &clock);
    ASSERT_TRUE(idle.run());
    EXPECT_EQ(silent.last(), "notFound");
    EXPECT_EQ(idle.writes().size(), 4u);

    RatePort tcp(0, CommunicationBase::PORT_KIND_TCP_CLIENT);
    RecordingListener once;
    PortScanner overTcp(&once, &tcp, {9600, 19200}, nullptr, 0);
    ScriptedWorker tcpWorker(overTcp, nullptr, &clock);
    ASSERT_TRUE(tcpWorker.run());
    EXPECT_EQ(tcpWorker.writes().size(), 1u);
}

TEST(DeviceModeSelector, CommandTableBytes)
{
    const ModeSelectCmdArray table = DeviceModeSelector::buildCommands(false);
    const Bytes exitFrame = {0xB1, 0x7F, 0x34, 0x7E};
    const std::string reboot = std::string(DeviceLink::MenuRebootGuard) + ".";
    struct Case
    {
        ECUInfo::EcuMode source;
        ECUInfo::EcuMode target;
        Bytes bytes;
    } cases[] = {
        {ECUInfo::MODE_MAN, ECUInfo::MODE_MEGATUNE, bytesOf("mde00bye.")},
        {ECUInfo::MODE_MAN, ECUInfo::MODE_BOOT, bytesOf(reboot)},
        {ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_BOOT, bytesOf("Man" + reboot)},
        {ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_MAN, bytesOf("Man.")},
        {ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_TRIGGER_FRAME, bytesOf("Mat")},
        {ECUInfo::MODE_GPS, ECUInfo::MODE_MEGATUNE, {0x0D, 0x0A, 0xB1, 0x7F, 0x34, 0x7E}},
        {ECUInfo::MODE_TRIGGER_FRAME, ECUInfo::MODE_MEGATUNE, exitFrame},
        {ECUInfo::MODE_TRIGGER_FRAME, ECUInfo::MODE_MAN, {0xB1, 0x7F, 0x34, 0x7E, 'M', 'a', 'n'}},
        {ECUInfo::MODE_TRIGGER_FRAME, ECUInfo::MODE_BOOT,
         frameOf({DeviceLink::GoBootloaderParam, 246}, true)},
        {ECUInfo::MODE_BOOT, ECUInfo::MODE_TRIGGER_FRAME, bytesOf("EMat")},
        {ECUInfo::MODE_BOOT, ECUInfo::MODE_MEGATUNE, bytesOf("E.")},
        {ECUInfo::MODE_BOOT, ECUInfo::MODE_MAN, bytesOf("E.Man.")},
    };
    for (const Case& c : cases)
    {
        const TxData* bytes = DeviceModeSelector::findCommand(table, c.source, c.target);
        ASSERT_NE(bytes, nullptr) << c.source << "->" << c.target;
        EXPECT_EQ(Bytes(bytes->data, bytes->data + bytes->size), c.bytes) << c.source << "->" << c.target;
    }
    EXPECT_EQ(DeviceModeSelector::findCommand(table, ECUInfo::MODE_MAN, ECUInfo::MODE_TRIGGER_FRAME),
              nullptr);
    const ModeSelectCmdArray display = DeviceModeSelector::buildCommands(true);
    const TxData* reboot2 =
        DeviceModeSelector::findCommand(display, ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_BOOT);
    ASSERT_NE(reboot2, nullptr);
    EXPECT_EQ(Bytes(reboot2->data, reboot2->data + reboot2->size),
              (Bytes{DeviceLink::DisplayRebootGuard[0], DeviceLink::DisplayRebootGuard[1], '.'}));
}

TEST(DeviceModeSelector, SwitchesTheSimulatedEcuAndReportsFailures)
{
    FakeClock clock;
    SimK7Ecu ecu;
    RatePort port(9600);
    RecordingListener listener;
    DeviceModeSelector toMan(&listener, &listener, &port, {9600}, ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_MAN,
                             nullptr, false);
    ScriptedWorker worker(toMan, simDevice(ecu), &clock);
    ASSERT_TRUE(worker.run());
    EXPECT_EQ(listener.last(), "modeSelected");
    EXPECT_EQ(listener.mode, ECUInfo::MODE_MAN);
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MAN);
    EXPECT_EQ(worker.writes()[0], bytesOf("Man."));

    RecordingListener same;
    DeviceModeSelector noop(&same, &same, &port, {9600}, ECUInfo::MODE_MAN, ECUInfo::MODE_MAN, nullptr,
                            false);
    ScriptedWorker once(noop, nullptr, &clock);
    ASSERT_TRUE(once.run());
    EXPECT_EQ(once.writes().size(), 0u);
    EXPECT_EQ(same.last(), "modeSelected");

    // A device that never leaves its mode is commanded three times, then reported as a time-out.
    RecordingListener stuck;
    DeviceModeSelector never(&stuck, &stuck, &port, {9600}, ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_MAN,
                             nullptr, false);
    ScriptedWorker stubborn(never, answerProbe(bytesOf("QUOR Tarvel k7")), &clock);
    ASSERT_TRUE(stubborn.run());
    EXPECT_EQ(stuck.last(), "timeout");
    int commands = 0;
    for (const Bytes& w : stubborn.writes())
        commands += w == bytesOf("Man.");
    EXPECT_EQ(commands, 3);

    // No row from here to there: a failure, not a stall.
    RecordingListener invalid;
    DeviceModeSelector nowhere(&invalid, &invalid, &port, {9600}, ECUInfo::MODE_MAN,
                               ECUInfo::MODE_TRIGGER_FRAME, nullptr, false);
    ScriptedWorker fails(nowhere, nullptr, &clock);
    ASSERT_TRUE(fails.run(10));
    EXPECT_EQ(invalid.last(), "timeout");
}

TEST(BaudRateSelector, RateCommandDivisors)
{
    struct Case
    {
        unsigned rate;
        const char* command;
    } cases[] = {{9600, "mcB68"},   {19200, "mcB34"},  {38400, "mcB1A"}, {57600, "mcB10"}, {115200, "mcB08"},
                 {250000, "mcB03"}, {500000, "mcB01"}, {1000000, ""},    {0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(BaudRateSelector::rateCommand(c.rate), c.command) << c.rate;
}

TEST(BaudRateSelector, ChangesTheRateOrReportsTheRateFound)
{
    FakeClock clock;
    RatePort port(19200);
    RecordingListener ok;
    BaudRateSelector inMenu(&ok, &ok, &port, {19200, 38400}, ECUInfo::MODE_MAN, 19200, 38400);
    ScriptedWorker w1(
        inMenu, [](const Bytes& w) { return w == bytesOf("mcB1A") ? bytesOf("OK\r\n") : Bytes(); }, &clock);
    ASSERT_TRUE(w1.run());
    EXPECT_EQ(ok.last(), "baudrate");
    EXPECT_EQ(ok.rate, 38400u);
    EXPECT_EQ(port.m_rate, 38400);

    // No "OK": the scan finds the device in its starting mode at 19200, and that is what is reported.
    RatePort stay(19200);
    RecordingListener found;
    BaudRateSelector ignored(&found, &found, &stay, {19200, 38400}, ECUInfo::MODE_MAN, 19200, 38400);
    ScriptedWorker w2(
        ignored,
        [&stay](const Bytes& w) {
            return w == ProbeBytes && stay.m_rate == 19200 ? bytesOf("Yes, menu and comm worx") : Bytes();
        },
        &clock);
    ASSERT_TRUE(w2.run());
    EXPECT_EQ(found.last(), "baudrate");
    EXPECT_EQ(found.rate, 19200u);

    RecordingListener refused;
    BaudRateSelector tooFast(&refused, &refused, &port, {19200}, ECUInfo::MODE_MAN, 19200, 1000000);
    ScriptedWorker w3(tooFast, nullptr, &clock);
    ASSERT_TRUE(w3.run(5));
    EXPECT_TRUE(w3.writes().empty());
    EXPECT_EQ(refused.last(), "timeout");
}

TEST(BaudRateSelector, MovesTheSimulatedEcuFromMegatuneMode)
{
    FakeClock clock;
    SimK7Ecu ecu;
    ecu.setBaudRate(19200);
    RatePort port(19200);
    RecordingListener listener;
    BaudRateSelector selector(&listener, &listener, &port, {19200, 115200}, ECUInfo::MODE_MEGATUNE, 19200,
                              115200);
    ScriptedWorker worker(selector, simDevice(ecu), &clock);
    ASSERT_TRUE(worker.run());
    EXPECT_EQ(listener.last(), "baudrate");
    EXPECT_EQ(listener.rate, 115200u);
    EXPECT_EQ(port.m_rate, 115200);
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
    int rateCommands = 0;
    for (const Bytes& w : worker.writes())
        rateCommands += w == bytesOf("mcB08");
    EXPECT_EQ(rateCommands, 1);
}

TEST(K7FirmwareVersionFetcher, ParsesTheVersionAndTimesOutEvenOnANoisyLine)
{
    struct Case
    {
        const char* answer;
        int major, minor, patch;
    } cases[] = {{"Man mode1.2.23\r\nbye\r\n", 1, 2, 23}, {"xx 1.2.3\r\n", 1, 2, 3}};
    for (const Case& c : cases)
    {
        FakeClock clock;
        RecordingListener listener;
        K7FirmwareVersionFetcher fetcher(&listener, &listener);
        ScriptedWorker worker(
            fetcher, [&c](const Bytes&) { return bytesOf(c.answer); }, &clock);
        ASSERT_TRUE(worker.run());
        EXPECT_EQ(worker.writes()[0], bytesOf("ManmdVbye."));
        ASSERT_EQ(listener.last(), "version") << c.answer;
        EXPECT_EQ(listener.version.getMajor(), c.major);
        EXPECT_EQ(listener.version.getMinor(), c.minor);
        EXPECT_EQ(listener.version.getPatch(), c.patch);
    }
    FakeClock clock;
    RecordingListener silent;
    K7FirmwareVersionFetcher quiet(&silent, &silent);
    ScriptedWorker idle(quiet, nullptr, &clock);
    ASSERT_TRUE(idle.run());
    EXPECT_EQ(silent.last(), "timeout");

    RecordingListener noisy;
    K7FirmwareVersionFetcher chatter(&noisy, &noisy);
    ScriptedWorker loud(chatter, nullptr, &clock);
    loud.setNoise(bytesOf("x"));
    ASSERT_TRUE(loud.run(5000));
    EXPECT_EQ(noisy.last(), "timeout");
}

TEST(K7FirmwareInfoFetcher, ReadsTheSimulatedEcuIdentity)
{
    FakeClock clock;
    SimK7Ecu ecu;
    RecordingListener listener;
    K7FirmwareInfoFetcher fetcher(&listener, &listener);
    ScriptedWorker worker(fetcher, simDevice(ecu), &clock);
    ASSERT_TRUE(worker.run());
    ASSERT_EQ(listener.last(), "info");
    EXPECT_EQ(listener.info.getSerialNumber(), SimK7Ecu::SerialText);
    EXPECT_EQ(listener.info.getFirmwareVersionText(), "1.1.90");
    EXPECT_EQ(listener.info.getCompilationTime(), "Dec 16 2026 1200");
    const std::vector<std::string> commands = {"Man", "mdv", "mdV", "mci", "bye", "Q", "S"};
    ASSERT_EQ(worker.writes().size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(worker.writes()[i], bytesOf(commands[i]));
}

TEST(K7FirmwareInfoFetcher, ALineEndLeftBeforeTheSerialAnswerIsNotTakenIntoTheIdentity)
{
    // -1: a clean line; a late line end of the version answer; a stray carriage return.
    for (int stray : {-1, int('\n'), int('\r')})
    {
        FakeClock clock;
        SimK7Ecu ecu;
        ecu.faults().strayBeforeSerial = stray;
        RecordingListener listener;
        K7FirmwareInfoFetcher fetcher(&listener, &listener);
        ScriptedWorker worker(fetcher, simDevice(ecu), &clock);
        ASSERT_TRUE(worker.run()) << stray;
        ASSERT_EQ(listener.last(), "info") << stray;
        EXPECT_EQ(listener.info.getSerialNumber(), SimK7Ecu::SerialText) << stray;
        EXPECT_EQ(listener.info.getSerialNumberRaw(), SimK7Ecu::SerialText) << stray;
        EXPECT_EQ(listener.info.getSignature(), "QUOR Tarvel k7 fw 1.1.90 x") << stray;
    }
}

TEST(K7FirmwareInfoFetcher, SignatureLengthRule)
{
    for (size_t length : {26u, 23u, 22u})
    {
        FakeClock clock;
        RecordingListener listener;
        K7FirmwareInfoFetcher fetcher(&listener, &listener);
        ScriptedWorker worker(
            fetcher,
            [length](const Bytes& w) {
                const std::string c(w.begin(), w.end());
                if (c == "Man")
                    return bytesOf("Man mode");
                if (c == "mdv")
                    return bytesOf("Dec 16 2026 1200");
                if (c == "mdV")
                    return bytesOf("1.1.90");
                if (c == "mci")
                    return bytesOf(SimK7Ecu::SerialText);
                if (c == "bye")
                    return bytesOf("bye\r\n");
                if (c == "Q")
                    return Bytes(length, 'q');
                return Bytes(26, 's');
            },
            &clock);
        ASSERT_TRUE(worker.run());
        EXPECT_EQ(listener.last(), length >= 23 ? "info" : "timeout") << length;
    }
}

TEST(ZeltaFirmwareInfoFetcher, ChoosesTheSerialQueryByVersionAndAppliesTheSerialRule)
{
    FakeClock clock;
    RecordingListener listener;
    ZeltaFirmwareInfoFetcher fetcher(&listener, &listener, ECUInfo::MODE_MAN);
    Bytes serial = {'r', 'Z', 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0x0D, 0x00};
    ScriptedWorker worker(
        fetcher,
        [&serial](const Bytes& w) {
            const std::string c(w.begin(), w.end());
            if (c == "bye")
                return bytesOf("bye\r\n");
            if (c == "S.")
                return bytesOf("QUOR Zelta WBO2 v1.5.0 ");
            if (w == Bytes{0x80, 0x2E})
                return serial;
            return Bytes();
        },
        &clock);
    const int64_t start = clock.now();
    ASSERT_TRUE(worker.run());
    ASSERT_EQ(listener.last(), "info");
    ASSERT_EQ(worker.writes().size(), 3u);
    EXPECT_EQ(worker.writes()[0], bytesOf("bye"));
    EXPECT_EQ(worker.writes()[1], bytesOf("S."));
    EXPECT_EQ(worker.writes()[2], (Bytes{0x80, 0x2E}));
    EXPECT_GE(clock.now() - start, 3 * 150);
    // 0x01010D00 - 16843008 = 3072.
    EXPECT_EQ(listener.info.getSerialNumber(), "rZ_3072");
    EXPECT_EQ(listener.info.getDevice(), ECUInfo::DEVICE_ZELTA);
}

class PasswordCheckerTest : public ::testing::Test
{
protected:
    PasswordCheckerTest() { DirHelper::SetPath(DH_CONFIG, m_dir.path()); }

    DirHelper::Scope m_scope;
    TempDir m_dir;
};

namespace {
/// One check on the fake clock against the simulated ECU, locked with the password of `low` or not.
struct CheckRun
{
    CheckRun(bool locked, unsigned low, int timeout) : checker(&listener)
    {
        if (locked)
            ecu.lock(low);
        checker.m_timeout = timeout;
    }
    FakeClock clock;
    SimK7Ecu ecu;
    RecordingListener listener;
    PasswordChecker checker;
};
} // namespace

TEST_F(PasswordCheckerTest, UnlocksWithAStoredPasswordOnly)
{
    const unsigned low = 0x1234;
    const std::string good = wxString::Format("%08X", PasswordScheme::passwordFor(low)).ToStdString();
    struct Case
    {
        const char* name;
        std::string file; // empty: no file
        bool locked;
        const char* report;
        bool unlocked;
    } cases[] = {
        {"not locked", "", false, "notProtected", false},
        {"no file", "", true, "protected", false},
        {"serial missing", "111111=" + good + "\n", true, "protected", false},
        {"not accepted", std::string(SimK7Ecu::SerialDigits) + "=12345678\n", true, "protected", false},
        {"accepted", std::string(SimK7Ecu::SerialDigits) + "=" + good + "\n", true, "notProtected", true},
    };
    for (const Case& c : cases)
    {
        if (c.file.empty() && wxFileExists(PasswordHelper::passwordFile()))
            wxRemoveFile(PasswordHelper::passwordFile());
        else
            m_dir.write("password.txt", c.file);
        CheckRun run(c.locked, low, 200);
        ScriptedWorker worker(run.checker, simDevice(run.ecu), &run.clock);
        ASSERT_TRUE(worker.run()) << c.name;
        EXPECT_EQ(run.listener.last(), c.report) << c.name;
        EXPECT_EQ(run.listener.serial, c.locked ? SimK7Ecu::SerialText : "") << c.name;
        EXPECT_EQ(run.ecu.isLocked(), c.locked && !c.unlocked) << c.name;
        EXPECT_EQ(worker.writes().size(), c.unlocked ? 2u : 1u) << c.name;
        if (c.unlocked)
        {
            EXPECT_EQ(worker.writes()[1], bytesOf(SimK7Ecu::unlockAnswer(low) + "."));
        }
    }
}

TEST_F(PasswordCheckerTest, ANoisyLineDoesNotHoldTheCheck)
{
    FakeClock clock;
    RecordingListener listener;
    PasswordChecker checker(&listener);
    checker.m_timeout = 200;
    ScriptedWorker worker(checker, nullptr, &clock);
    worker.setNoise(bytesOf("z"));
    ASSERT_TRUE(worker.run(5000));
    EXPECT_EQ(listener.last(), "notProtected");
}

TEST_F(PasswordCheckerTest, ALatePromptOrALateLookStillUnlocksAtTheLinksDefaultTimeout)
{
    // The link's defaults: a 10 ms answer time-out at 19200 baud. A loaded host (or a serial adapter
    // holding bytes back) delivers the prompt late, or the worker looks at the port again only long
    // after its sleep was due; neither makes a locked ECU pass for an unlocked one.
    const CommunicationConfig defaults;
    const unsigned low = 0x1357;
    m_dir.write("password.txt", std::string(SimK7Ecu::SerialDigits) + "=" +
                                    wxString::Format("%08X", PasswordScheme::passwordFor(low)).ToStdString() +
                                    "\n");
    struct Case
    {
        const char* name;
        bool locked;
        int answerDelayMs;
        int sleepOverrunMs;
    } cases[] = {
        {"prompt 150 ms late", true, 150, 0},
        {"the port looked at again 300 ms late", true, 3, 300},
        {"not locked", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        CheckRun run(c.locked, low, defaults.timeout);
        run.checker.setLine(defaults.serialBaudrate, 10);
        ScriptedWorker worker(run.checker, simDevice(run.ecu), &run.clock);
        worker.setAnswerDelayMs(c.answerDelayMs);
        if (c.sleepOverrunMs > 0)
            run.clock.overrunNextSleep(c.sleepOverrunMs);
        const int64_t start = run.clock.now();
        ASSERT_TRUE(worker.run()) << c.name;
        EXPECT_EQ(run.listener.last(), "notProtected") << c.name;
        EXPECT_FALSE(run.ecu.isLocked()) << c.name;
        EXPECT_EQ(worker.writes().size(), c.locked ? 2u : 1u) << c.name;
        // An unlocked ECU is told apart within a bounded wait.
        if (!c.locked)
        {
            EXPECT_LE(run.clock.now() - start, PasswordChecker::PromptBudgetMs + 50) << c.name;
        }
    }
}

TEST(K7FirmwareInfoFetcher, ANoisyLineEndsInATimeoutNotAWaitForever)
{
    FakeClock clock;
    RecordingListener k7;
    K7FirmwareInfoFetcher fetcher(&k7, &k7);
    ScriptedWorker loud(fetcher, nullptr, &clock);
    loud.setNoise(bytesOf("#"));
    ASSERT_TRUE(loud.run(20000));
    EXPECT_EQ(k7.last(), "timeout");
}

namespace {
/// A client that only keeps the line it is given.
class LineOnlyClient : public CommunicationControllerClient
{
public:
    void write(unsigned char*, int& length) override { length = 0; }
    void read(unsigned char*, int) override {}
    bool isFinished() override { return true; }
    void finish() override {}
};
} // namespace

TEST(CommunicationTimer, WireTimeFollowsTheLinesRateAndFrame)
{
    struct Case
    {
        int baud;
        int bits;
        int bytes;
        int ms;
    } cases[] = {
        {19200, 10, 75, 40}, // 39.06 ms, rounded up
        {115200, 10, 75, 7}, // 6.5 ms
        {9600, 11, 75, 86},  // a parity bit
        {19200, 10, 0, 0},   //
        {0, 10, 75, 0},      // a line of unknown rate (a plain TCP link)
        {-1, 10, 75, 0},     //
    };
    LineOnlyClient client;
    for (const Case& c : cases)
    {
        client.setLine(c.baud, c.bits);
        EXPECT_EQ(client.wireTimeMs(c.bytes), c.ms) << c.baud << " baud, " << c.bytes << " bytes";
    }
}

TEST(CommunicationTimer, AnAnswerWaitCountsFromTheAnswersEndAndFromItsLastByte)
{
    // Time-out 10 ms, 40 ms on the wire: times are ms after the start; -1 is no byte.
    struct Case
    {
        const char* name;
        bool answer; // startAnswer, else start(10): a plain bound
        int byteAt;
        int notYetAt;
        int expiredAt;
    } cases[] = {
        {"silence", true, -1, 49, 50},
        {"byte late in the answer", true, 45, 54, 55},
        {"byte early does not shorten", true, 5, 49, 50},
        {"plain bound ignores bytes", false, 8, 9, 10},
    };
    for (const Case& c : cases)
    {
        FakeClock clock;
        CommunicationTimer timer;
        const int64_t start = clock.now();
        if (c.answer)
            timer.startAnswer(10, 40);
        else
            timer.start(10);
        if (c.byteAt >= 0)
        {
            clock.advance(c.byteAt);
            timer.byteReceived();
        }
        clock.advance(start + c.notYetAt - clock.now());
        EXPECT_FALSE(timer.isTimedout()) << c.name;
        clock.advance(start + c.expiredAt - clock.now());
        EXPECT_TRUE(timer.isTimedout()) << c.name;
    }
}
