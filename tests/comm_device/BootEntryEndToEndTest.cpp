// From the running firmware into the bootloader and through it, against the simulated k7 ECU over one
// pty: the program switches the ECU from MegaTune mode into its bootloader, erases, uploads and
// verifies; a cable pulled during the upload leaves the ECU in its bootloader, where the boot state
// detector finds it on the next line.
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/BootStateDetector.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"

#include <gtest/gtest.h>

#include "comm/device/DeviceLinkConstants.h"

#include <chrono>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace boot_entry_tests {

namespace {
/// The link over the ECU's pty with a short answer bound: the "not at all" cases wait it out.
class EcuDeviceController : public PtyDeviceController
{
public:
    EcuDeviceController(const std::string& path, ECUInfo::EcuMode mode, wxEvtHandler* linkEvents = nullptr)
        : PtyDeviceController(path, mode, linkEvents, 300)
    {
    }
};

/// The dialog's side: every event the firmware controller posts, in order.
class EventSink : public wxEvtHandler
{
public:
    EventSink()
    {
        Bind(wxEVT_FIRMWARE_VERIFY, [this](FirmwareVerifyEvent& e) { verifies.push_back(e.GetId()); });
        Bind(wxEVT_FIRMWARE_UPLOAD, [this](FirmwareUploadEvent& e) { uploads.push_back(e.GetId()); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { communication.push_back(e.GetId()); });
    }
    bool uploadEnded() const
    {
        return !communication.empty() ||
               (!uploads.empty() && (uploads.back() == FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED ||
                                     uploads.back() == FirmwareUploadEvent::UPLOADING_PAGES_FAILED));
    }
    std::vector<int> verifies, uploads, communication;
};

/// The boot state detector's listener; its calls come from the worker.
class BootRecorder : public BootStateListener, public TimeoutListener
{
public:
    void OnBootStateDetected(const FirmwareInfo& info) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_detected.push_back(info);
    }
    void OnTimeout() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_timeouts;
    }
    std::vector<FirmwareInfo> detected() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_detected;
    }
    int timeouts() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_timeouts;
    }

private:
    mutable std::mutex m_lock;
    std::vector<FirmwareInfo> m_detected;
    int m_timeouts = 0;
};

std::unique_ptr<FirmwareData> image(const std::vector<unsigned>& pages)
{
    auto data = std::make_unique<FirmwareData>(ECUInfo::DEVICE_K7);
    for (unsigned page : pages)
    {
        std::vector<unsigned char> bytes(256);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(page * 7 + i);
        data->setPageData(page, 0, bytes.data(), 256);
    }
    return data;
}

/// An ECU in MegaTune mode at 115200 baud whose menu reboots into `boot`.
void startEcu(SimK7Ecu& ecu, SimBootloader& boot)
{
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::MEGATUNE);
    ecu.setBootloader(&boot);
    ASSERT_TRUE(ecu.startPty());
}
} // namespace

TEST(BootEntryEndToEnd, TheProgramRebootsTheEcuThenErasesUploadsAndVerifies)
{
    SimBootloader boot(SimBootloader::Options{});
    SimK7Ecu ecu;
    startEcu(ecu, boot);
    EcuDeviceController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
    EventSink sink;
    FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
    const std::vector<unsigned> pages = {4, 5, 9};
    std::unique_ptr<FirmwareData> firmware = image(pages);

    controller.upload(firmware.get());
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.uploadEnded(); }, 60000));
    EXPECT_EQ(sink.uploads.back(), FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
    EXPECT_TRUE(sink.communication.empty());
    EXPECT_EQ(ecu.mode(), SimK7Ecu::BOOT);
    // The menu's reboot reached the bootloader, which was asked who it is before anything was erased.
    const std::vector<std::string> commands = boot.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "S");
    EXPECT_EQ(boot.writtenPages(), pages);
    for (unsigned page : pages)
    {
        std::vector<unsigned char> expected(256);
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<unsigned char>(page * 7 + i);
        EXPECT_EQ(boot.page(page), expected) << "page " << page;
    }

    // The device is known to be in its bootloader now: the verify runs on the same line, no switch.
    ASSERT_TRUE(device.idle());
    device.SetDeviceMode(ECUInfo::MODE_BOOT);
    controller.verify(firmware.get());
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return !sink.communication.empty() ||
                   (!sink.verifies.empty() && sink.verifies.back() != FirmwareVerifyEvent::PAGE_VERIFIED);
        },
        60000));
    EXPECT_EQ(sink.verifies.back(), FirmwareVerifyEvent::SUCCEEDED);
    EXPECT_EQ(sink.verifies.size(), pages.size() + 1);
    EXPECT_TRUE(sink.communication.empty());
}

TEST(BootEntryEndToEnd, ACablePulledDuringTheUploadLeavesTheEcuInItsBootloader)
{
    SimBootloader::Options options;
    options.disconnectAfterPages = 2;
    SimBootloader boot(options);
    SimK7Ecu ecu;
    startEcu(ecu, boot);
    std::unique_ptr<FirmwareData> firmware = image({4, 5, 6, 7, 8});
    {
        // A pulled cable ends the worker with a port error, which it reports itself.
        EventSink sink;
        EcuDeviceController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE, &sink);
        FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
        controller.upload(firmware.get());
        ASSERT_TRUE(runEventLoopUntil([&] { return sink.uploadEnded(); }, 60000));
        EXPECT_FALSE(sink.communication.empty());
        EXPECT_TRUE(sink.uploads.empty() ||
                    sink.uploads.back() != FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
        EXPECT_EQ(boot.writtenPages(), std::vector<unsigned>({4, 5}));
        ASSERT_TRUE(device.idle());
    }
    EXPECT_EQ(ecu.mode(), SimK7Ecu::BOOT);

    ASSERT_TRUE(ecu.plugCable());
    EcuDeviceController device(ecu.slavePath(), ECUInfo::MODE_UNKNOWN);
    BootRecorder recorder;
    device.registerClient(new BootStateDetector(&recorder, &recorder, false, false),
                          OperationUnit::linksOwn());
    device.startCommControllerNow();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return !recorder.detected().empty() || recorder.timeouts() > 0; }, 20000));
    const std::vector<FirmwareInfo> detected = recorder.detected();
    ASSERT_EQ(detected.size(), 1u);
    EXPECT_EQ(detected[0].getDevice(), ECUInfo::DEVICE_K7);
    EXPECT_EQ(detected[0].getBootState(), '5');
    EXPECT_EQ(detected[0].getSerialNumber(), "v1.2_u000123");
    EXPECT_EQ(recorder.timeouts(), 0);
}

namespace {

/// The program's end of the ECU's line, raw: bytes out, and the answer that arrives within a bound.
class RawEcuLine
{
public:
    explicit RawEcuLine(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        // Taken as the program takes a port: another program's retry on a freed line's name (tests
        // in other processes) then finds this one busy instead of reading the ECU's answers.
        if (m_fd >= 0 && (::ioctl(m_fd, TIOCEXCL) != 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0))
        {
            ::close(m_fd);
            m_fd = -1;
        }
        termios tio{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &tio) == 0)
        {
            ::cfmakeraw(&tio);
            // The simulated ECU hears only a line at its own rate.
            ::cfsetspeed(&tio, B115200);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~RawEcuLine()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool send(const std::string& text)
    {
        return ::write(m_fd, text.data(), text.size()) == ssize_t(text.size());
    }
    /// Reads until `length` bytes came or `boundMs` passed.
    std::string receive(size_t length, int boundMs)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (text.size() < length && std::chrono::steady_clock::now() < end)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
            {
                char buffer[64];
                const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
                if (got > 0)
                    text.append(buffer, size_t(got));
            }
        }
        return text;
    }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

TEST(BootEntryEndToEnd, ThePageLoaderRequestAnswersFromThePageLoaderAnotherStateOrNotAtAll)
{
    struct Case
    {
        SimK7Ecu::PageLoaderAnswer answer;
        std::string banner; ///< the bootloader's answer to "S" after the request; empty: none
        SimK7Ecu::Mode mode;
    };
    const Case cases[] = {
        {SimK7Ecu::PAGE_LOADER_STARTS, std::string("AVR3") + DeviceLink::PageLoaderBootState, SimK7Ecu::BOOT},
        {SimK7Ecu::PAGE_LOADER_OTHER, "AVR35", SimK7Ecu::BOOT},
        {SimK7Ecu::PAGE_LOADER_NONE, "", SimK7Ecu::MAN},
    };
    for (const Case& c : cases)
    {
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MAN);
        ecu.setBootloader(&boot);
        ecu.setPageLoaderAnswer(c.answer);
        ASSERT_TRUE(ecu.startPty());
        RawEcuLine line(ecu.slavePath());
        ASSERT_TRUE(line.ok());
        ASSERT_TRUE(line.send(DeviceLink::MenuPageLoaderRequest));
        // The mode changes with the request's last byte; the bootloader then answers who it is.
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.mode() == c.mode; }, 10000)) << c.banner;
        ASSERT_TRUE(line.send("S"));
        if (c.banner.empty())
        {
            EXPECT_EQ("", line.receive(1, 300)) << "a menu that ignores the request answers nothing";
            continue;
        }
        // A bootloader answers every query: one that went unanswered is asked again, and what the ECU
        // saw of it is told, so that a lost byte shows which end lost it.
        std::string answer = line.receive(c.banner.size(), 5000);
        for (int again = 0; again < 2 && answer.size() < c.banner.size(); ++again)
        {
            std::string seen;
            for (const std::string& command : boot.commands())
                seen += command + " ";
            std::cerr << "no answer to \"S\" within 5 s: the ECU received " << ecu.bytesReceived()
                      << " byte(s) and sent " << ecu.bytesSent() << ", its bootloader heard [" << seen
                      << "], the line gave \"" << answer << "\"; asked again\n";
            ASSERT_TRUE(line.send("S"));
            answer += line.receive(c.banner.size() - answer.size(), 5000);
        }
        EXPECT_EQ(c.banner, answer.substr(0, c.banner.size()));
    }
}

TEST(BootEntryEndToEnd, ABootloaderWithAPageWindowRefusesPagesOutsideIt)
{
    SimBootloader::Options options;
    // The program's own bound for this device ends at page 503, so the window sits lower here.
    options.firstWritablePage = 100;
    options.lastWritablePage = 107;
    struct Case
    {
        std::vector<unsigned> pages;
        bool succeeds;
        std::vector<unsigned> written;
    };
    const Case cases[] = {
        {{100, 101, 107}, true, {100, 101, 107}},
        {{99, 100}, false, {}},
    };
    for (const Case& c : cases)
    {
        SimBootloader boot(options);
        SimK7Ecu ecu;
        startEcu(ecu, boot);
        EcuDeviceController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
        EventSink sink;
        FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
        std::unique_ptr<FirmwareData> firmware = image(c.pages);
        controller.upload(firmware.get());
        ASSERT_TRUE(runEventLoopUntil([&] { return sink.uploadEnded(); }, 60000));
        ASSERT_FALSE(sink.uploads.empty());
        // A refused page ends the run as a failure (of the upload or of the link), never as success.
        EXPECT_EQ(c.succeeds, sink.uploads.back() == FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
        EXPECT_EQ(c.succeeds, sink.communication.empty());
        EXPECT_EQ(c.written, boot.writtenPages());
        ASSERT_TRUE(device.idle());
    }
}

} // namespace boot_entry_tests
