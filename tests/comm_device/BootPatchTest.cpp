// Sensor-table patches: the patch map read from patch files, the patch check of pages 1 to 3 and the
// verifier's use of it, against the simulated bootloader over a pty.
#include "comm/device/boot/BootloaderProtocol.h"
#include "comm/device/boot/FirmwarePatchVerifier.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/BootTestSupport.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/TempDir.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>

namespace {
std::vector<unsigned char> filled(unsigned char value)
{
    return std::vector<unsigned char>(256, value);
}

/// An Intel HEX patch file filling whole pages with one value each.
std::string patchFile(const std::vector<std::pair<unsigned, unsigned char>>& pages)
{
    std::vector<unsigned> numbers;
    std::map<unsigned, unsigned char> values;
    for (const auto& page : pages)
    {
        numbers.push_back(page.first);
        values[page.first] = page.second;
    }
    return hexPages(numbers, 256, [&](unsigned page) { return filled(values[page]); });
}

uint32_t checksumOf(unsigned page, unsigned char value)
{
    FirmwareData image(ECUInfo::DEVICE_K7);
    const std::vector<unsigned char> bytes = filled(value);
    image.setPageData(page, 0, bytes.data(), 256);
    return image.getPageCheckSum(page);
}

bool runClient(SimPty& pty, CommunicationControllerClient& client)
{
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(115200);
    SerialPortHandlerSFile port(&config);
    port.open();
    client.setTimeout(300);
    CommunicationController2 worker(nullptr, &client, &port);
    worker.start(50);
    return runEventLoopUntil([&] { return worker.hasEnded(); }, 20000);
}

using Kinds = std::vector<int>;
} // namespace

TEST(BootPatch, PatchMapIndexesFilesByPageChecksum)
{
    TempDir dir;
    const wxString folder = dir.file("coolantfactor");
    wxFileName::Mkdir(folder);
    dir.write("coolantfactor/a.clt", patchFile({{1, 0x11}}));
    dir.write("coolantfactor/b.clt", patchFile({{1, 0x22}}));
    dir.write("coolantfactor/c.uclt", patchFile({{2, 0x33}, {3, 0x44}}));
    dir.write("coolantfactor/ignored.txt", patchFile({{1, 0x55}}));
    std::string broken = patchFile({{1, 0x66}});
    broken[5] = broken[5] == '0' ? '1' : '0';
    dir.write("coolantfactor/broken.clt", broken);

    NTCFinder map;
    map.loadFolder(folder, NTCFinder::COOLANT);
    EXPECT_EQ(map.getFile(checksumOf(1, 0x11)), "a");
    EXPECT_EQ(map.getFile(checksumOf(1, 0x22)), "b");
    EXPECT_EQ(map.getFile(checksumOf(2, 0x33)), "c");
    EXPECT_EQ(map.getFile(checksumOf(1, 0x55)), "");
    EXPECT_EQ(map.getFile(checksumOf(1, 0x66)), "") << "a file that does not read explains nothing";
    EXPECT_EQ(map.getPageSet("c"), std::unordered_set<int>({2, 3}));
    EXPECT_TRUE(map.getPageSet("unknown").empty());

    wxString name;
    // A checksum of c's page 2 reported for page 3 counts, as c fills page 3 too; for page 1 it does not.
    EXPECT_TRUE(map.isPatched(3, checksumOf(2, 0x33), name));
    EXPECT_EQ(name, "c");
    EXPECT_FALSE(map.isPatched(1, checksumOf(2, 0x33), name));
}

TEST(BootPatch, PatchCheckNamesThePatchOfEachPage)
{
    TempDir dir;
    wxFileName::Mkdir(dir.file("matfactor"));
    dir.write("matfactor/warm.air", patchFile({{2, 0x77}}));
    NTCFinder map;
    map.loadFolder(dir.file("matfactor"), NTCFinder::AIR);

    SimPty pty;
    SimBootloader boot(pty, {});
    boot.setPage(1, filled(0x01));
    boot.setPage(2, filled(0x77));
    BootRecorder recorder;
    FirmwarePatchVerifier check(&recorder, map);
    ASSERT_TRUE(runClient(pty, check));
    EXPECT_EQ(recorder.verifies,
              Kinds({FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED,
                     FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::SUCCEEDED}));
    EXPECT_EQ(recorder.verifyTexts[1], "warm");
    EXPECT_EQ(boot.commands(), std::vector<std::string>({"A 0001", "DCC", "A 0002", "DCC", "A 0003", "DCC"}));
}

TEST(BootPatch, VerifierTakesAKnownPatchForTheSensorPagesOnly)
{
    TempDir dir;
    wxFileName::Mkdir(dir.file("matfactor"));
    dir.write("matfactor/warm.air", patchFile({{2, 0x77}}));
    NTCFinder map;
    map.loadFolder(dir.file("matfactor"), NTCFinder::AIR);

    FirmwareData image(ECUInfo::DEVICE_K7);
    for (unsigned page : {2u, 5u})
    {
        const std::vector<unsigned char> bytes = filled(0x10);
        image.setPageData(page, 0, bytes.data(), 256);
    }
    for (const auto& devicePage5 : {filled(0x10), filled(0x77)})
    {
        SimPty pty;
        SimBootloader boot(pty, {});
        boot.setPage(2, filled(0x77));
        boot.setPage(5, devicePage5);
        BootRecorder recorder;
        FirmwareVerifier verifier(&recorder, &recorder, &image, map);
        ASSERT_TRUE(runClient(pty, verifier));
        const int last =
            devicePage5 == filled(0x10) ? FirmwareVerifyEvent::SUCCEEDED : FirmwareVerifyEvent::FAILED;
        const Kinds expected =
            last == FirmwareVerifyEvent::SUCCEEDED
                ? Kinds({FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED, FirmwareVerifyEvent::PAGE_VERIFIED,
                         FirmwareVerifyEvent::SUCCEEDED})
                : Kinds({FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED, FirmwareVerifyEvent::FAILED});
        EXPECT_EQ(recorder.verifies, expected);
        EXPECT_EQ(recorder.verifyTexts[0], "warm");
    }
}

TEST(BootPatch, VerifierWaitsForALostBootloaderAndResumes)
{
    FirmwareData image(ECUInfo::DEVICE_K7);
    const std::vector<unsigned char> bytes = filled(0x10);
    image.setPageData(7, 0, bytes.data(), 256);

    SimPty pty;
    SimBootloader boot(pty, {});
    boot.setPage(7, bytes);
    boot.setSilent(true);
    BootRecorder recorder;
    FirmwareVerifier verifier(&recorder, &recorder, &image, NTCFinder());
    // Back once the verifier has told the link lost (a few probes that nothing answered).
    std::thread wake([&] {
        for (int i = 0; i < 6000 && !recorder.toldVerify(FirmwareVerifyEvent::DISCONNECTED); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        boot.setSilent(false);
    });
    ASSERT_TRUE(runClient(pty, verifier));
    wake.join();
    EXPECT_EQ(recorder.verifies, Kinds({FirmwareVerifyEvent::DISCONNECTED, FirmwareVerifyEvent::PAGE_VERIFIED,
                                        FirmwareVerifyEvent::SUCCEEDED}));
    const std::vector<std::string> commands = boot.commands();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands[0], "A 0380");
    EXPECT_EQ(commands[1], "S");
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              std::vector<std::string>({"A 0380", "Dll"}));
}

// A bootloader that answers later than the link's time-out is there: the verifier probes it and tries the
// page again, a few times, and then ends saying that the answers came late (not that the link was lost, nor
// asking for ever); one probe answered late is no lost link, and the verify goes on to its result.
TEST(BootPatch, AVerifierOnALinkSlowerThanItsTimeOutEndsWithinBoundedProbesAndNeverCallsItLost)
{
    FirmwareData image(ECUInfo::DEVICE_K7);
    const std::vector<unsigned char> bytes = filled(0x10);
    image.setPageData(7, 0, bytes.data(), 256);
    const auto count = [](const std::vector<std::string>& commands, const std::string& command) {
        return static_cast<unsigned>(std::count(commands.begin(), commands.end(), command));
    };
    // runClient's time-out is 300 ms.
    {
        SCOPED_TRACE("every checksum answer late");
        SimPty pty;
        SimBootloader boot(pty, {});
        boot.setPage(7, bytes);
        boot.setChecksumDelayMs(450);
        BootRecorder recorder;
        FirmwareVerifier verifier(&recorder, &recorder, &image, NTCFinder());
        ASSERT_TRUE(runClient(pty, verifier))
            << "the verify never ended; probes: " << count(boot.commands(), "S");
        EXPECT_EQ(verifier.getResult(), FirmwareVerifier::RESULT_ANSWERS_LATE);
        EXPECT_EQ(count(boot.commands(), "S"), FirmwareVerifier::MaxLateTries);
        EXPECT_EQ(count(boot.commands(), "Dll"), FirmwareVerifier::MaxLateTries);
        EXPECT_EQ(recorder.verifies, Kinds()) << "no page verified, no link told lost";
        EXPECT_EQ(recorder.timeouts, 1);
        ASSERT_EQ(recorder.gaveUp.size(), 1u);
        EXPECT_EQ(recorder.gaveUp[0],
                  "the bootloader answered later than the link's time-out of 300 ms: page 1 "
                  "of 1 was asked 3 times and its checksum never came in time");
    }
    {
        SCOPED_TRACE("one checksum so late that the probe after it is answered late too");
        SimPty pty;
        SimBootloader boot(pty, {});
        boot.setPage(7, bytes);
        // The probe's answer waits behind the checksum's: it comes after the probe's own time-out.
        boot.setChecksumDelayMs(1000);
        BootRecorder recorder;
        FirmwareVerifier verifier(&recorder, &recorder, &image, NTCFinder());
        std::thread onTime([&] {
            for (int i = 0; i < 6000 && count(boot.commands(), "S") == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            boot.setChecksumDelayMs(0);
        });
        const bool ended = runClient(pty, verifier);
        onTime.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(recorder.verifies,
                  Kinds({FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::SUCCEEDED}));
        EXPECT_EQ(verifier.getResult(), FirmwareVerifier::RESULT_SUCCEEDED);
        EXPECT_EQ(recorder.timeouts, 0);
    }
}

TEST(BootPatch, AbortEndsAWaitingVerifierWithATimeOut)
{
    FirmwareData image(ECUInfo::DEVICE_K7);
    const std::vector<unsigned char> bytes = filled(0x10);
    image.setPageData(7, 0, bytes.data(), 256);
    SimPty pty;
    SimBootloader boot(pty, {});
    boot.setSilent(true);
    BootRecorder recorder;
    FirmwareVerifier verifier(&recorder, &recorder, &image, NTCFinder());
    std::thread abort([&] {
        for (int i = 0; i < 500 && boot.commands().size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        verifier.Abort();
    });
    ASSERT_TRUE(runClient(pty, verifier));
    abort.join();
    EXPECT_EQ(recorder.timeouts, 1);
    for (int kind : recorder.verifies)
        EXPECT_NE(kind, FirmwareVerifyEvent::SUCCEEDED);
}

// A patch check that fails says why in the user's words, and only what happened: a bootloader that refuses
// a page's address refused it (with its answer), one that stays silent did not answer in time (for how long,
// after which request); one that answers gives no reason.
// A bootloader that falls silent is told with the time since the request it did not answer, measured on the
// link's clock as the link drives the check (it asks for a request at every pass, also while an answer is
// awaited), and with what it did before: silent from the first request, silent after answering earlier ones,
// or silent in the middle of an answer.
TEST(BootPatch, ASilentBootloaderIsToldWithTheTimeSinceItWasAskedAndWhatItAnsweredBefore)
{
    int64_t now = 0;
    CommunicationClock::install([&now] { return now; }, [&now](unsigned ms) { now += ms; });
    const unsigned char ack = BootloaderProtocol::Ack;
    struct Case
    {
        const char* name;
        /// The bytes the bootloader answers to each request in turn; it is silent after the last.
        std::vector<std::vector<unsigned char>> answers;
        const char* start; ///< the reason up to the seconds
        const char* end;   ///< the reason after them
    };
    const Case cases[] = {
        {"silent from the first request",
         {},
         "the ECU did not answer in time (nothing came for ",
         " s after it was asked for the address of page 1)"},
        {"silent after answering page 1",
         {{ack}, {1, 2, 3, 4}},
         "the ECU stopped answering (it answered what it was asked before, then nothing came for ",
         " s after it was asked for the address of page 2)"},
        {"silent in the middle of a checksum",
         {{ack}, {1, 2}},
         "the ECU stopped answering (it sent 2 of the 4 bytes of the checksum of page 1, then nothing; ",
         " s after it was asked for it)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        now = 0;
        BootRecorder recorder;
        FirmwarePatchVerifier check(&recorder, NTCFinder());
        size_t requests = 0;
        int64_t askedAt = 0;
        for (int pass = 0; pass < 100000 && !check.isFinished(); ++pass)
        {
            // Each pass of the link takes its time on the line.
            now += 1;
            unsigned char request[CommunicationControllerClient::MaxWriteLength];
            int length = 0;
            check.write(request, length);
            std::vector<unsigned char> answer;
            if (length > 0)
            {
                askedAt = now;
                if (requests < c.answers.size())
                    answer = c.answers[requests];
                ++requests;
            }
            if (answer.empty())
                check.read(nullptr, 0);
            for (unsigned char& byte : answer)
                check.read(&byte, 1);
        }
        ASSERT_TRUE(check.isFinished());
        const double seconds = double(now - askedAt) / 1000.0;
        EXPECT_GE(seconds, 2.0);
        EXPECT_EQ(check.failReason().ToStdString(),
                  c.start + wxString::Format("%.1f", seconds).ToStdString() + c.end);
    }
    CommunicationClock::install({}, {});
}

TEST(BootPatch, AFailedPatchCheckSaysWhatTheBootloaderDid)
{
    int64_t now = 0;
    CommunicationClock::install([&now] { return now; }, [&now](unsigned ms) { now += ms; });
    struct Case
    {
        const char* name;
        int answer; ///< the byte after the page address, -1 for none
        const char* reason;
    };
    for (const Case& c :
         {Case{"a refused address", 'N', "the ECU refused the address of page 1 (it answered 0x4E)"},
          Case{"a silent bootloader", -1,
               "the ECU did not answer in time (nothing came for 2.0 s after it was asked for "
               "the address of page 1)"},
          Case{"an acknowledged address", BootloaderProtocol::Ack, ""}})
    {
        SCOPED_TRACE(c.name);
        BootRecorder recorder;
        FirmwarePatchVerifier check(&recorder, NTCFinder());
        unsigned char request[CommunicationControllerClient::MaxWriteLength];
        int length = 0;
        check.write(request, length);
        ASSERT_EQ(length, 3);
        if (c.answer >= 0)
        {
            unsigned char byte = static_cast<unsigned char>(c.answer);
            check.read(&byte, 1);
        }
        else
        {
            while (!check.isFinished())
                check.read(nullptr, 0);
        }
        EXPECT_EQ(check.failReason(), c.reason);
        EXPECT_EQ(check.isFinished(), c.answer != BootloaderProtocol::Ack);
    }
    CommunicationClock::install({}, {});
}
