// The boot-state query driven byte by byte as the worker drives it: new and old answer forms, the
// device characters, a cut-short answer, and the flood.
#include "comm/device/boot/BootStateDetector.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/BootTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// Copies by iterator, so zero bytes inside the text survive; the display answer below contains
// four of them.
std::vector<unsigned char> bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

/// Feeds the answer one byte per call; returns the bytes the detector wrote before and during it.
std::vector<unsigned char> drive(BootStateDetector& detector, const std::vector<unsigned char>& answer)
{
    // The first write comes before any input, because the detector sends its query unprompted.
    // After that, each byte is read and then followed by one write, so whatever that byte triggers
    // is collected in order.
    std::vector<unsigned char> sent;
    unsigned char buffer[256];
    int length = 0;
    detector.write(buffer, length);
    sent.insert(sent.end(), buffer, buffer + length);
    for (unsigned char b : answer)
    {
        // Checked before feeding, so a finished detector gets no surplus byte.
        if (detector.isFinished())
            break;
        unsigned char byte = b;
        detector.read(&byte, 1);
        // Reset before each write, so a pass that sends nothing cannot append the bytes of the
        // pass before it again.
        length = 0;
        detector.write(buffer, length);
        sent.insert(sent.end(), buffer, buffer + length);
    }
    return sent;
}

// Feeds empty reads, which let the detector notice that time has passed without new input. It
// gives up after 300 rounds of at least 10 ms, about 3 seconds, and returns either way, so callers
// must still assert isFinished().
void waitForTimeout(BootStateDetector& detector)
{
    for (int i = 0; i < 300 && !detector.isFinished(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        detector.read(nullptr, 0);
    }
}
} // namespace

TEST(BootStateDetector, NewFormAnswers)
{
    struct Case
    {
        const char* name;
        std::string answer;
        int device;
        // The state character itself, or -1 when the detector does not know it.
        int bootState;
        wxString serial;
        unsigned char deviceChar;
    };
    // After "AVR" come the device character, the boot state and the serial. In "AVR34v1.2_u000077"
    // the '3' is the device, '4' the state, and the serial starts at 'v'. In the first case 'v' is
    // the state and also the first character of the serial. In "AVRq935v1.2_u000001" the 'q' and
    // '9' are skipped before '3'. The display text needs its explicit length of 17, since a plain
    // literal would end at its first zero.
    const std::vector<Case> cases = {
        {"k7 with 'v' starting the serial", "xAVR3v1.2_u000123", ECUInfo::DEVICE_K7, 'v', "v1.2_u000123",
         '3'},
        {"k7 with boot state 4", "AVR34v1.2_u000077", ECUInfo::DEVICE_K7, '4', "v1.2_u000077", '3'},
        {"unknown boot state", "AVR3Zv1.2_u000077", ECUInfo::DEVICE_K7, -1, "v1.2_u000077", '3'},
        {"stray bytes before the device character",
         "AVRq93"
         "5v1.2_u000001",
         ECUInfo::DEVICE_K7, '5', "v1.2_u000001", '3'},
        {"display", std::string("AVR25r1.0\0\0\0\0\x01\x01\x01\x05", 17), ECUInfo::DEVICE_ZELTA, '5',
         "r1.0_5", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootRecorder recorder;
        BootStateDetector detector(&recorder, &recorder, false, false);
        // One more byte after the answer must not be needed.
        const std::vector<unsigned char> sent = drive(detector, bytes(c.answer + "!"));
        // A single "S" although write ran after each byte: without flooding the query is not
        // repeated.
        EXPECT_EQ(sent, bytes("S"));
        ASSERT_TRUE(detector.isFinished());
        EXPECT_EQ(detector.getStep(), BootStateDetector::BSD_DETECTED);
        detector.finish();
        // Must be an ASSERT, because the next line indexes the first element.
        ASSERT_EQ(recorder.detected.size(), 1u);
        const FirmwareInfo& info = recorder.detected[0];
        EXPECT_EQ(info.getDevice(), c.device);
        EXPECT_EQ(info.getBootState(), c.bootState);
        EXPECT_EQ(info.getSerialNumber(), c.serial);
        EXPECT_EQ(info.m_deviceChar, c.deviceChar);
        EXPECT_EQ(recorder.timeouts, 0);
    }
}

// The device and state characters have arrived but no serial, so the detector keeps waiting. When
// the line then stays quiet, it reports the device it already knows instead of a timeout.
TEST(BootStateDetector, ZeltaAnswerCutShortEndsWithTheDeviceKind)
{
    BootRecorder recorder;
    BootStateDetector detector(&recorder, &recorder, false, false);
    drive(detector, bytes("AVR25"));
    EXPECT_FALSE(detector.isFinished());
    waitForTimeout(detector);
    ASSERT_TRUE(detector.isFinished());
    detector.finish();
    ASSERT_EQ(recorder.detected.size(), 1u);
    EXPECT_EQ(recorder.detected[0].getDevice(), ECUInfo::DEVICE_ZELTA);
    EXPECT_EQ(recorder.detected[0].getBootType(), ECUInfo::BOOT_CHEX);
}

// Here the answer stops inside the "AVR" prefix, so no device is known and the silence counts as
// one timeout with nothing detected.
TEST(BootStateDetector, SilenceIsATimeOut)
{
    BootRecorder recorder;
    BootStateDetector detector(&recorder, &recorder, false, false);
    drive(detector, bytes("AV"));
    waitForTimeout(detector);
    ASSERT_TRUE(detector.isFinished());
    detector.finish();
    EXPECT_TRUE(recorder.detected.empty());
    EXPECT_EQ(recorder.timeouts, 1);
}

// An 'E' in the device position leads to the old form, where the boot state comes from a checksum
// the detector has to ask for. The checksum arrives after 0x0D, high byte first: 0x12345678 is fed
// as 12 34 56 78, matches neither marker and gives -1.
TEST(BootStateDetector, OldFormReadsTheMarkerPageChecksum)
{
    struct Case
    {
        uint32_t checksum;
        int bootState;
    };
    for (const Case& c : {Case{BootStateDetector::OldMarkerFromFirmware, '2'},
                          Case{BootStateDetector::OldMarkerBad, '3'}, Case{0x12345678, -1}})
    {
        BootRecorder recorder;
        BootStateDetector detector(&recorder, &recorder, false, false);
        const std::vector<unsigned char> sent = drive(
            detector, {'A', 'V', 'R', 'E', 'F', 'I', '1', 0x0D, static_cast<unsigned char>(c.checksum >> 24),
                       static_cast<unsigned char>(c.checksum >> 16),
                       static_cast<unsigned char>(c.checksum >> 8), static_cast<unsigned char>(c.checksum)});
        EXPECT_EQ(sent, std::vector<unsigned char>({'S', 'A', 0xFB, 0x80, 'D', 'l', 'l'}));
        ASSERT_TRUE(detector.isFinished());
        detector.finish();
        ASSERT_EQ(recorder.detected.size(), 1u);
        EXPECT_EQ(recorder.detected[0].getDevice(), ECUInfo::DEVICE_K7);
        EXPECT_EQ(recorder.detected[0].getBootState(), c.bootState);
    }
}

TEST(BootStateDetector, FloodSendsTheQueryEveryPassExceptTheChecksumQuery)
{
    BootRecorder recorder;
    BootStateDetector detector(&recorder, &recorder, true, false);
    // Long enough that a slow run does not time out between bytes.
    detector.setTimeout(10000);
    // Seven bytes mean eight writes: one before the input and one after each byte. The first seven
    // send 'S'; the eighth, after '1', sends the six-byte checksum query in its place.
    const std::vector<unsigned char> sent = drive(detector, bytes("AVREFI1"));
    EXPECT_EQ(sent, std::vector<unsigned char>(
                        {'S', 'S', 'S', 'S', 'S', 'S', 'S', 'A', 0xFB, 0x80, 'D', 'l', 'l'}));
}

TEST(BootStateDetector, OverAPtyAgainstTheSimulatedBootloader)
{
    struct Case
    {
        char deviceChar;
        uint32_t oldChecksum;
        int bootState;
    };
    // Only the device character and the old checksum are set here, so the '5' and the serial
    // expected for '3' come from the simulator itself.
    for (const Case& c : {Case{'3', 0, '5'}, Case{'E', BootStateDetector::OldMarkerBad, '3'}})
    {
        // Declaration order matters: locals are destroyed in reverse, so the worker goes before
        // the detector and port it was given, and the pty goes last.
        SimPty pty;
        SimBootloader::Options options;
        options.deviceChar = c.deviceChar;
        options.oldMarkerChecksum = c.oldChecksum;
        SimBootloader boot(pty, options);
        SerialConfig config;
        config.setPortName(pty.slavePath());
        config.setBaudRate(115200);
        SerialPortHandlerSFile port(&config);
        port.open();
        BootRecorder recorder;
        BootStateDetector detector(&recorder, &recorder, false, false);
        CommunicationController2 worker(nullptr, &detector, &port);
        worker.start(50);
        // The recorder's vectors are read below without its lock, so the worker must have ended
        // first.
        ASSERT_TRUE(runEventLoopUntil([&] { return worker.hasEnded(); }, 20000));
        ASSERT_EQ(recorder.detected.size(), 1u);
        EXPECT_EQ(recorder.detected[0].getDevice(), ECUInfo::DEVICE_K7);
        EXPECT_EQ(recorder.detected[0].getBootState(), c.bootState);
        if (c.deviceChar == '3')
        {
            EXPECT_EQ(recorder.detected[0].getBootType(), ECUInfo::BOOT_UHEX);
            EXPECT_EQ(recorder.detected[0].getSerialNumber(), "v1.2_u000123");
        }
        else
            EXPECT_EQ(boot.commands(), std::vector<std::string>({"S", "A FB80", "Dll"}));
    }
}
